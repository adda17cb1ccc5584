/*
 * A console control handler sets a shared atomic flag on Ctrl+C, Ctrl+Break or console close, and
 * StopRequested polls that flag once CatchStopRequests has installed the handler.
 */
#include "platform/StopRequest.h"

#include "Win32.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> gPedido{false};

BOOL WINAPI AoPedirParada(DWORD evento) {
    switch (evento) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        gPedido.store(true);
        return TRUE;
    // Other events go on to the next handler in the chain.
    default:
        return FALSE;
    }
}

} // namespace

void CatchStopRequests() {
    ::SetConsoleCtrlHandler(AoPedirParada, TRUE);
}

bool StopRequested() {
    return gPedido.load();
}

} // namespace platform
