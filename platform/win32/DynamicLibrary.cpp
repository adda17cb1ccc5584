#include "platform/DynamicLibrary.h"

#include "Win32.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <utility>

namespace platform {

bool DynamicLibrary::Load(const std::string& caminho, std::error_code& erro) {
    Free();
    // A library that cannot be found must fail here, with the system's text, and never stop the
    // program at a box of the loader's own ("the program can't start because...").
    const UINT modoAnterior = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // LOAD_WITH_ALTERED_SEARCH_PATH: a vendor library given by its full path finds the libraries it
    // depends on in its own folder, as it does when installed; a bare name is searched as usual.
    // That search takes only '\\' between folders.
    const bool temPasta = caminho.find_first_of("\\/") != std::string::npos;
    std::wstring largo = win32::Largo(caminho);
    std::replace(largo.begin(), largo.end(), L'/', L'\\');
    HMODULE handle = ::LoadLibraryExW(largo.c_str(), nullptr, temPasta ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
    const DWORD falha = ::GetLastError();
    ::SetErrorMode(modoAnterior);
    if (handle == nullptr) {
        fErro = caminho + ": " + win32::TextoDoSistema(falha);
        erro = win32::Codigo(falha);
        // The codes a caller branches on: the file is not there, or it is there and will not load.
        if (erro != std::errc::no_such_file_or_directory)
            erro = std::make_error_code(std::errc::executable_format_error);
        return false;
    }
    fHandle = handle;
    fCaminho = caminho;
    fErro.clear();
    erro.clear();
    return true;
}

void* DynamicLibrary::Symbol(const char* nome) const {
    if (fHandle == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(fHandle), nome));
}

void DynamicLibrary::Free() {
    if (fHandle != nullptr)
        ::FreeLibrary(static_cast<HMODULE>(fHandle));
    fHandle = nullptr;
    fCaminho.clear();
}

} // namespace platform
