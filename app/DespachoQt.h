#pragma once

// How a worker thread (the PayGo Web library's idle timer) reaches the main thread: the task is
// posted to the application's event loop and runs there.

#include "platform/IdleTimer.h"

#include <QCoreApplication>
#include <QMetaObject>

class TDespachoQt : public platform::MainThreadHandOff {
public:
    void Despachar(std::function<void()> tarefa) override {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [t = std::move(tarefa)] { t(); }, Qt::QueuedConnection);
    }
};
