#pragma once

// Internal to the Windows build: UTF-8 and the wide strings of the Win32 API, the system's error
// text and codes, and a handle that closes itself.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::win32 {

// The program's strings are UTF-8; the API's are UTF-16. Invalid UTF-8 becomes U+FFFD.
std::wstring Largo(std::string_view utf8);
std::string Utf8(std::wstring_view largo);

// The system's own text for an error number, without the line break it ends with.
std::string TextoDoSistema(DWORD codigo);

// An error number as the callers compare it: the failures they tell apart (missing, denied, busy,
// full, timed out...) as std::errc; any other as the system's code, whose message is its own text.
std::error_code Codigo(DWORD codigo);
inline std::error_code UltimoErro() {
    return Codigo(::GetLastError());
}

// The error category whose message() is the system's text (the runtime's own may lack it).
const std::error_category& Categoria();

// The DOS device names the system knows that are `prefixo` and a number ("COM3", "LPT1"), as paths
// in the device namespace ("\\\\.\\COM3"), in number order.
std::vector<std::string> DispositivosDos(const std::wstring& prefixo);

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : fH(h) {}
    ~Handle() { Fechar(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& outro) noexcept : fH(outro.Soltar()) {}
    Handle& operator=(Handle&& outro) noexcept {
        if (this != &outro) {
            Fechar();
            fH = outro.Soltar();
        }
        return *this;
    }

    HANDLE get() const { return fH; }
    bool Valido() const { return fH != nullptr && fH != INVALID_HANDLE_VALUE; }
    HANDLE Soltar() {
        HANDLE h = fH;
        fH = INVALID_HANDLE_VALUE;
        return h;
    }
    bool Fechar() {
        if (!Valido())
            return true;
        HANDLE h = Soltar();
        return ::CloseHandle(h) != 0;
    }

private:
    HANDLE fH = INVALID_HANDLE_VALUE;
};

} // namespace platform::win32
