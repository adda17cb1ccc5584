// First, alone: the header must compile by itself.
#include "platform/IdleTimer.h"

#include "tests/support/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Counts the timer's calls; a test waits for the count it expects (no time involved).
class Contador {
public:
    void Somar() {
        std::lock_guard trava(fMutex);
        ++fValor;
        fSinal.notify_all();
    }
    void AguardarAte(int valor) {
        std::unique_lock trava(fMutex);
        fSinal.wait(trava, [&] { return fValor >= valor; });
    }
    int Valor() {
        std::lock_guard trava(fMutex);
        return fValor;
    }

private:
    std::mutex fMutex;
    std::condition_variable fSinal;
    int fValor = 0;
};

TEST(OneShotTimerTest, StopsAndJoinsWhileWaiting) {
    Contador disparos;
    {
        platform::OneShotTimer timer([&] { disparos.Somar(); });
        timer.Iniciar(300000);
        EXPECT_TRUE(timer.Ativo());
        EXPECT_EQ(timer.Intervalo(), 300000u);
    }
    EXPECT_EQ(disparos.Valor(), 0);
}

TEST(OneShotTimerTest, FiresOncePerStartAndStaysEnabled) {
    Contador disparos;
    platform::OneShotTimer timer([&] { disparos.Somar(); });
    timer.Iniciar(300000);
    timer.Disparar();
    disparos.AguardarAte(1);
    EXPECT_TRUE(timer.Ativo());

    timer.Iniciar(300000);
    timer.Disparar();
    disparos.AguardarAte(2);
    timer.Parar();
    EXPECT_FALSE(timer.Ativo());
    EXPECT_EQ(disparos.Valor(), 2);
}

TEST(IdleTimerTest, TheCallRunsOnTheMainThread) {
    testsupport::MainThreadQueue fila;
    std::thread::id onde;
    platform::IdleTimer timer([&] { onde = std::this_thread::get_id(); });
    timer.SetHandOff(&fila);
    timer.Iniciar(300000);
    timer.Disparar();
    fila.ExecutarUma();
    EXPECT_EQ(onde, std::this_thread::get_id());
    EXPECT_EQ(fila.Pendentes(), 0u);
}

TEST(IdleTimerTest, ACallThatThrowsLetsTheTimerFireAgain) {
    testsupport::MainThreadQueue fila;
    int chamadas = 0;
    platform::IdleTimer timer([&] {
        if (++chamadas == 1)
            throw std::runtime_error("falhou");
    });
    timer.SetHandOff(&fila);
    timer.Iniciar(300000);
    timer.Disparar();
    EXPECT_THROW(fila.ExecutarUma(), std::runtime_error);

    // A timer's thread still waiting for the first call would never hand over the second.
    timer.Iniciar(300000);
    timer.Disparar();
    fila.ExecutarUma();
    EXPECT_EQ(chamadas, 2);
}

TEST(IdleTimerTest, DestroyingTheTimerDuringAHandOffDoesNotHang) {
    testsupport::MainThreadQueue fila;
    int chamadas = 0;
    {
        platform::IdleTimer timer([&] { ++chamadas; });
        timer.SetHandOff(&fila);
        timer.Iniciar(300000);
        timer.Disparar();
        // The main thread never gets round to the task before the timer goes.
        while (fila.Pendentes() == 0)
            std::this_thread::yield();
    }
    // The task still queued finds the timer gone and does nothing.
    fila.ExecutarUma();
    EXPECT_EQ(chamadas, 0);
}

} // namespace
