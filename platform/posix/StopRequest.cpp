/*
 * Records SIGINT or SIGTERM in a lock-free atomic flag set by the handler, so the program keeps
 * running and polls StopRequested instead of being ended.
 */
#include "platform/StopRequest.h"

#include <atomic>
#include <csignal>

namespace platform {

namespace {

std::atomic<bool> gPedido{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void AoPedirParada(int) {
    gPedido.store(true);
}

} // namespace

void CatchStopRequests() {
    struct sigaction acao {};
    acao.sa_handler = AoPedirParada;
    sigemptyset(&acao.sa_mask);
    ::sigaction(SIGINT, &acao, nullptr);
    ::sigaction(SIGTERM, &acao, nullptr);
}

bool StopRequested() {
    return gPedido.load();
}

} // namespace platform
