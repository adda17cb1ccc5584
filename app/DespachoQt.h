#pragma once

// How a worker thread (the PayGo Web library's idle timer) reaches the main thread: the task is
// posted to the application's event loop and runs there.

#include "platform/IdleTimer.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>
#include <functional>

class TDespachoQt : public platform::MainThreadHandOff {
public:
    // Where an error of a task goes (the program's error handler); no error crosses the event loop.
    std::function<void(const std::exception_ptr&)> AoFalhar;

    void Despachar(std::function<void()> tarefa) override {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, t = std::move(tarefa)] {
                try {
                    t();
                } catch (...) {
                    if (AoFalhar)
                        AoFalhar(std::current_exception());
                }
            },
            Qt::QueuedConnection);
    }
};
