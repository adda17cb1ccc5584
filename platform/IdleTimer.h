#pragma once

// Work a client library wants done while the program is idle: a timer that waits on a thread of its
// own and hands its call to the program's main thread, where the library may be called.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// How a worker thread reaches the program's main thread: the application posts the task to its
// event loop, a test runs it where it likes. Despachar must return at once; the task is run later,
// once, on the main thread.
class MainThreadHandOff {
public:
    virtual ~MainThreadHandOff() = default;
    virtual void Despachar(std::function<void()> tarefa) = 0;
};

// A one-shot timer on a thread of its own that only waits. The function given is called on that
// thread when the interval has passed and the timer is still enabled; the timer then stays enabled
// until stopped or started again, but does not fire again by itself.
class OneShotTimer {
public:
    explicit OneShotTimer(std::function<void()> aoDisparar);
    ~OneShotTimer();
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    void Iniciar(std::uint32_t milissegundos);
    void Parar();
    bool Ativo() const;
    std::uint32_t Intervalo() const;
    // Ends the current wait as if the interval had passed (for whoever cannot wait for it).
    void Disparar();

private:
    void Executar();

    std::function<void()> fAoDisparar;
    mutable std::mutex fMutex;
    std::condition_variable fSinal;
    bool fAtivo = false;
    bool fEncerrar = false;
    bool fForcar = false;
    std::uint32_t fIntervalo = 300000;
    std::uint64_t fGeracao = 0;
    std::thread fThread;
};

// A one-shot timer whose call runs on the main thread. When it fires, its task is handed to the main
// thread and the timer's thread waits until the task has run; without a hand-off the firing does
// nothing (the owner calls the task itself at its next chance). Destroying the timer while a
// hand-off waits cancels it: the task still queued finds it cancelled and does nothing.
class IdleTimer {
public:
    explicit IdleTimer(std::function<void()> tarefa);
    ~IdleTimer();
    IdleTimer(const IdleTimer&) = delete;
    IdleTimer& operator=(const IdleTimer&) = delete;

    // The caller keeps the hand-off, and it must outlive the timer.
    void SetHandOff(MainThreadHandOff* handOff);

    void Iniciar(std::uint32_t milissegundos) { fTimer.Iniciar(milissegundos); }
    void Parar() { fTimer.Parar(); }
    bool Ativo() const { return fTimer.Ativo(); }
    std::uint32_t Intervalo() const { return fTimer.Intervalo(); }
    void Disparar() { fTimer.Disparar(); }

private:
    struct Entrega;

    // Runs on the timer's thread.
    void Disparou();

    std::function<void()> fTarefa;
    std::mutex fMutex;
    MainThreadHandOff* fHandOff = nullptr;
    std::shared_ptr<Entrega> fEntrega;
    bool fEncerrando = false;
    // Last: its thread stops before anything it reaches is gone.
    OneShotTimer fTimer;
};

} // namespace platform
