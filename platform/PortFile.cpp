// What a port file is on every system: closing at the end, the error text and the throwing open
// and close; opening, writing and closing are the system's (posix/, win32/).

#include "platform/PortFile.h"

#include "platform/PlatformError.h"

namespace platform {

PortFile::~PortFile() {
    std::error_code ignorado;
    Close(ignorado);
}

void PortFile::Falhar(const std::string& acao, std::error_code codigo) {
    throw PlatformError("cannot " + acao + " '" + fCaminho + "': " + TextoDoErro(codigo), codigo);
}

void PortFile::Close() {
    std::error_code erro;
    Close(erro);
    if (erro)
        Falhar("close", erro);
}

void PortFile::Open(const std::string& caminho, Modo modo, bool exclusivo) {
    std::error_code erro;
    Open(caminho, modo, exclusivo, erro);
    if (erro)
        Falhar("open", erro);
}

} // namespace platform
