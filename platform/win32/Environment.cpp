#include "platform/Environment.h"

#include "Win32.h"
#include "platform/PlatformError.h"

// after windows.h (Win32.h), which it needs
#include <shellapi.h>

#include <vector>

namespace platform {

std::optional<std::string> GetEnv(const std::string& nome) {
    const std::wstring largo = win32::Largo(nome);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        DWORD n = ::GetEnvironmentVariableW(largo.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>("");
        if (n < buffer.size())
            return win32::Utf8(std::wstring_view(buffer.data(), n));
        buffer.resize(n); // n counts the terminator when the buffer was too small
    }
}

namespace {

// The C runtime keeps its own copy of the environment (getenv reads it); both are kept in step, so
// that code of either kind, ours or a vendor library's, sees the same value. The runtime's copy
// cannot hold an empty value (it removes the variable, from the system's copy too), so the system's
// copy is set after it: GetEnv, which reads that one, sees the empty value.
bool Definir(const std::string& nome, const wchar_t* valor) {
    const std::wstring largo = win32::Largo(nome);
    std::wstring atribuicao = largo + L"=" + (valor != nullptr ? valor : L"");
    if (::_wputenv(atribuicao.c_str()) != 0)
        return false;
    return ::SetEnvironmentVariableW(largo.c_str(), valor) != 0;
}

[[noreturn]] void Falhar(const std::string& acao, const std::string& nome) {
    std::error_code codigo = win32::UltimoErro();
    throw PlatformError("cannot " + acao + " environment variable '" + nome + "': " + TextoDoErro(codigo),
                        codigo);
}

} // namespace

void SetEnv(const std::string& nome, const std::string& valor) {
    if (!Definir(nome, win32::Largo(valor).c_str()))
        Falhar("set", nome);
}

void UnsetEnv(const std::string& nome) {
    if (!Definir(nome, nullptr))
        Falhar("unset", nome);
}

bool SetUserEnv(const std::string& nome, const std::string& valor) {
    HKEY chave = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_SET_VALUE, &chave) != ERROR_SUCCESS)
        return false;
    const std::wstring largo = win32::Largo(nome);
    const std::wstring conteudo = win32::Largo(valor);
    const LSTATUS gravado =
        ::RegSetValueExW(chave, largo.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(conteudo.c_str()),
                         static_cast<DWORD>((conteudo.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(chave);
    if (gravado != ERROR_SUCCESS)
        return false;
    // Programs started from now on (the vendor's updater among them) read the new value once the
    // shell has heard of it; a program that does not answer is not waited for long.
    DWORD_PTR resultado = 0;
    ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                          SMTO_ABORTIFHUNG, 1000, &resultado);
    return Definir(nome, conteudo.c_str());
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int n = 0;
    wchar_t** largos = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    if (largos == nullptr) // no memory: the ANSI arguments are all there is
        return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    std::vector<std::string> argumentos;
    for (int i = 1; i < n; ++i)
        argumentos.push_back(win32::Utf8(largos[i]));
    ::LocalFree(largos);
    return argumentos;
}

} // namespace platform
