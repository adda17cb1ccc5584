// What a loaded library is on every system: its lifetime, moves, and the throwing load; the
// loading itself is the system's (posix/, win32/).

#include "platform/DynamicLibrary.h"

#include "platform/PlatformError.h"

#include <utility>

namespace platform {

DynamicLibrary::~DynamicLibrary() {
    Free();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& outra) noexcept
    : fHandle(std::exchange(outra.fHandle, nullptr)), fCaminho(std::move(outra.fCaminho)),
      fErro(std::move(outra.fErro)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& outra) noexcept {
    if (this != &outra) {
        Free();
        fHandle = std::exchange(outra.fHandle, nullptr);
        fCaminho = std::move(outra.fCaminho);
        fErro = std::move(outra.fErro);
    }
    return *this;
}

void DynamicLibrary::Load(const std::string& caminho) {
    std::error_code erro;
    if (!Load(caminho, erro))
        throw PlatformError(fErro, erro);
}

} // namespace platform
