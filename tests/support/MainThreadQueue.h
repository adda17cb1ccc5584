#pragma once

// The main thread's queue, as the application's event loop would keep it: tasks handed over from
// other threads wait here until the test runs them, on its own thread.

#include "platform/IdleTimer.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace testsupport {

class MainThreadQueue : public platform::MainThreadHandOff {
public:
    void Despachar(std::function<void()> tarefa) override {
        std::lock_guard trava(fMutex);
        fTarefas.push_back(std::move(tarefa));
        fSinal.notify_all();
    }
    // Waits for a task to be queued (no time involved: another thread queues it) and runs it.
    void ExecutarUma() {
        std::function<void()> tarefa;
        {
            std::unique_lock trava(fMutex);
            fSinal.wait(trava, [&] { return !fTarefas.empty(); });
            tarefa = std::move(fTarefas.front());
            fTarefas.pop_front();
        }
        tarefa();
    }
    std::size_t Pendentes() {
        std::lock_guard trava(fMutex);
        return fTarefas.size();
    }

private:
    std::mutex fMutex;
    std::condition_variable fSinal;
    std::deque<std::function<void()>> fTarefas;
};

} // namespace testsupport
