/*
 * Helpers shared by the Win32 code convert between UTF-8 and UTF-16, give text for system codes,
 * map Win32 and Winsock codes onto std::errc, and list DOS device names. Codigo turns a code into
 * a portable error_code where a generic condition exists; otherwise it keeps the number in the
 * win32 category, whose messages come from TextoDoSistema. The conversions work as a pair: Largo
 * prepares strings for the wide Windows calls, and Utf8 turns their results back.
 */
#include "Win32.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace platform::win32 {

std::wstring Largo(std::string_view utf8) {
    // An empty view returns at once, since MultiByteToWideChar treats a zero length as an error.
    if (utf8.empty())
        return {};
    // The first call only measures the UTF-16 length and the second fills a buffer of that size;
    // input it cannot convert gives 0 and an empty result.
    int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring saida(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), saida.data(), n);
    return saida;
}

std::string Utf8(std::wstring_view largo) {
    if (largo.empty())
        return {};
    // The same two-pass scheme as Largo: measure, then convert into a string of exactly that size.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, largo.data(), static_cast<int>(largo.size()), nullptr, 0,
                                  nullptr, nullptr);
    std::string saida(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, largo.data(), static_cast<int>(largo.size()), saida.data(), n,
                              nullptr, nullptr);
    return saida;
}

std::string TextoDoSistema(DWORD codigo) {
    wchar_t* texto = nullptr;
    // FormatMessageW allocates the text itself, and LocalFree below releases it whether or not the
    // call succeeded.
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, codigo, 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
    std::string resultado;
    if (n > 0 && texto != nullptr)
        resultado = Utf8(std::wstring_view(texto, n));
    ::LocalFree(texto);
    // Trailing newlines, spaces and periods are stripped, so the text can sit inside a longer
    // message such as "host:port (text)".
    while (!resultado.empty() && (resultado.back() == '\n' || resultado.back() == '\r' ||
                                  resultado.back() == ' ' || resultado.back() == '.'))
        resultado.pop_back();
    // A code with no system text still gets a message, e.g. "system error 1234".
    if (resultado.empty())
        resultado = "system error " + std::to_string(codigo);
    return resultado;
}

namespace {

// Error category for codes that Codigo cannot map; it keeps the raw number and reads its text from
// the system on demand.
class CategoriaWin32 final : public std::error_category {
public:
    const char* name() const noexcept override { return "win32"; }
    std::string message(int codigo) const override { return TextoDoSistema(static_cast<DWORD>(codigo)); }
};

} // namespace

const std::error_category& Categoria() {
    static const CategoriaWin32 categoria;
    return categoria;
}

std::error_code Codigo(DWORD codigo) {
    auto generico = [](std::errc e) { return std::make_error_code(e); };
    switch (codigo) {
    case ERROR_SUCCESS:
        return {};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_MOD_NOT_FOUND:
        return generico(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return generico(std::errc::permission_denied);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
        return generico(std::errc::device_or_resource_busy);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return generico(std::errc::no_space_on_device);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return generico(std::errc::file_exists);
    case ERROR_DIRECTORY:
        return generico(std::errc::not_a_directory);
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_DLL_INIT_FAILED:
    case ERROR_PROC_NOT_FOUND:
        return generico(std::errc::executable_format_error);
    // Time-outs reported as wait results and as error codes both map to timed_out.
    case ERROR_TIMEOUT:
    case WAIT_TIMEOUT:
    case ERROR_SEM_TIMEOUT:
        return generico(std::errc::timed_out);
    case ERROR_INVALID_HANDLE:
        return generico(std::errc::bad_file_descriptor);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return generico(std::errc::not_enough_memory);
    case ERROR_FILE_TOO_LARGE:
        return generico(std::errc::file_too_large);
    case ERROR_NOT_SUPPORTED:
        return generico(std::errc::not_supported);
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
        return generico(std::errc::invalid_argument);
    // Winsock codes share the DWORD space with system codes, so values from WSAGetLastError map
    // here too.
    case WSAECONNRESET:
    case WSAESHUTDOWN:
        return generico(std::errc::connection_reset);
    case WSAECONNABORTED:
        return generico(std::errc::connection_aborted);
    case WSAECONNREFUSED:
        return generico(std::errc::connection_refused);
    case WSAETIMEDOUT:
        return generico(std::errc::timed_out);
    case WSAEHOSTUNREACH:
        return generico(std::errc::host_unreachable);
    case WSAENETUNREACH:
        return generico(std::errc::network_unreachable);
    case WSAENOTCONN:
        return generico(std::errc::not_connected);
    case WSAEADDRINUSE:
        return generico(std::errc::address_in_use);
    case ERROR_DEV_NOT_EXIST:
        return generico(std::errc::no_such_device);
    default:
        // Any other code keeps its number in the win32 category, so comparing it against a
        // std::errc never matches.
        return {static_cast<int>(codigo), Categoria()};
    }
}

std::vector<std::string> DispositivosDos(const std::wstring& prefixo) {
    // The list gets 65536 wide characters; a larger one makes the call fail, and n of 0 yields an
    // empty result.
    std::vector<wchar_t> lista(65536);
    DWORD n = ::QueryDosDeviceW(nullptr, lista.data(), static_cast<DWORD>(lista.size()));
    std::vector<std::pair<long, std::string>> achados;
    // The buffer holds null-terminated names one after another, ending at an empty name.
    for (DWORD i = 0; i < n && lista[i] != L'\0';) {
        std::wstring nome(&lista[i]);
        i += static_cast<DWORD>(nome.size()) + 1;
        // Capping the digits at six keeps the number well inside the range of stol.
        if (nome.size() > prefixo.size() && nome.size() <= prefixo.size() + 6 &&
            nome.compare(0, prefixo.size(), prefixo) == 0 &&
            nome.find_first_not_of(L"0123456789", prefixo.size()) == std::wstring::npos)
            achados.emplace_back(std::stol(nome.substr(prefixo.size())), "\\\\.\\" + win32::Utf8(nome));
    }
    // Pairs sort by number first, so the path only breaks ties.
    std::sort(achados.begin(), achados.end());
    std::vector<std::string> nomes;
    for (auto& [numero, nome] : achados)
        nomes.push_back(std::move(nome));
    return nomes;
}

} // namespace platform::win32
