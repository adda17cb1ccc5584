#include "IdleTimer.h"

#include <chrono>

namespace platform {

// ---------------------------------------------------------------------------------------------
// OneShotTimer

OneShotTimer::OneShotTimer(std::function<void()> aoDisparar)
    : fAoDisparar(std::move(aoDisparar)), fThread([this] { Executar(); }) {}

OneShotTimer::~OneShotTimer() {
    {
        std::lock_guard trava(fMutex);
        fEncerrar = true;
    }
    fSinal.notify_all();
    fThread.join();
}

void OneShotTimer::Iniciar(std::uint32_t milissegundos) {
    {
        std::lock_guard trava(fMutex);
        fIntervalo = milissegundos;
        fAtivo = true;
        fForcar = false;
        ++fGeracao;
    }
    fSinal.notify_all();
}

void OneShotTimer::Parar() {
    {
        std::lock_guard trava(fMutex);
        fAtivo = false;
        fForcar = false;
        ++fGeracao;
    }
    fSinal.notify_all();
}

bool OneShotTimer::Ativo() const {
    std::lock_guard trava(fMutex);
    return fAtivo;
}

std::uint32_t OneShotTimer::Intervalo() const {
    std::lock_guard trava(fMutex);
    return fIntervalo;
}

void OneShotTimer::Disparar() {
    {
        std::lock_guard trava(fMutex);
        fForcar = true;
    }
    fSinal.notify_all();
}

void OneShotTimer::Executar() {
    std::unique_lock trava(fMutex);
    while (!fEncerrar) {
        if (!fAtivo) {
            fSinal.wait(trava, [this] { return fEncerrar || fAtivo; });
            continue;
        }
        const std::uint64_t geracao = fGeracao;
        const auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(fIntervalo);
        const bool interrompido =
            fSinal.wait_until(trava, prazo, [&] { return fEncerrar || fGeracao != geracao || fForcar; });
        if (interrompido && !fForcar)
            continue;
        fForcar = false;
        if (fEncerrar || !fAtivo || fGeracao != geracao)
            continue;
        // Fires once per start; a new start (or stop) makes a new generation.
        ++fGeracao;
        const std::uint64_t disparo = fGeracao;
        trava.unlock();
        fAoDisparar();
        trava.lock();
        if (fGeracao == disparo)
            fSinal.wait(trava, [&] { return fEncerrar || fGeracao != disparo; });
    }
}

// ---------------------------------------------------------------------------------------------
// IdleTimer

// One hand-off of the call to the main thread; shared by the timer's thread, the task queued on the
// main thread and the timer, any of which may be the last to let go of it.
struct IdleTimer::Entrega {
    std::mutex mutex;
    std::condition_variable sinal;
    bool feita = false;
    bool cancelada = false;
};

IdleTimer::IdleTimer(std::function<void()> tarefa)
    : fTarefa(std::move(tarefa)), fTimer([this] { Disparou(); }) {}

IdleTimer::~IdleTimer() {
    std::lock_guard trava(fMutex);
    fEncerrando = true;
    if (fEntrega) {
        std::lock_guard t(fEntrega->mutex);
        fEntrega->cancelada = true;
        fEntrega->sinal.notify_all();
    }
    // fTimer, destroyed next, joins its thread, which the cancellation has set free.
}

void IdleTimer::SetHandOff(MainThreadHandOff* handOff) {
    std::lock_guard trava(fMutex);
    fHandOff = handOff;
}

void IdleTimer::Disparou() {
    auto entrega = std::make_shared<Entrega>();
    MainThreadHandOff* handOff;
    {
        std::lock_guard trava(fMutex);
        if (fEncerrando || fHandOff == nullptr)
            return;
        handOff = fHandOff;
        fEntrega = entrega;
    }
    handOff->Despachar([this, entrega] {
        std::lock_guard trava(entrega->mutex);
        // Whatever the task does, the timer's thread is let go.
        struct Feita {
            Entrega& e;
            ~Feita() {
                e.feita = true;
                e.sinal.notify_all();
            }
        } feita{*entrega};
        if (!entrega->cancelada)
            fTarefa();
    });
    {
        std::unique_lock trava(entrega->mutex);
        entrega->sinal.wait(trava, [&] { return entrega->feita || entrega->cancelada; });
    }
    std::lock_guard trava(fMutex);
    if (fEntrega == entrega)
        fEntrega.reset();
}

} // namespace platform
