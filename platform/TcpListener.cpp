// What a listening socket is on every system: the error text; the socket calls are the system's
// (posix/, win32/).

#include "platform/TcpListener.h"

namespace platform {

void TcpListener::Falhar(const std::string& acao, std::error_code codigo) const {
    throw PlatformError("cannot " + acao + " " + fEndereco + ": " + TextoDoErro(codigo), codigo);
}

} // namespace platform
