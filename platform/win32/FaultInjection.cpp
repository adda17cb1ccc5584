#include "platform/FaultInjectionSistema.h"

#include "Win32.h"

#include <cerrno>

namespace platform::fault::sistema {

void Registrar(const std::string& arquivo, const std::string& linha) {
    win32::Handle h(::CreateFileW(win32::Largo(arquivo).c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.Valido())
        return;
    // One write of a short line opened for appending only: a line is never split.
    DWORD escritos = 0;
    ::WriteFile(h.get(), linha.data(), static_cast<DWORD>(linha.size()), &escritos, nullptr);
}

void Morrer() {
    // No destructors, no buffers flushed, no handlers run.
    ::TerminateProcess(::GetCurrentProcess(), 9);
    for (;;) // TerminateProcess on this process does not return; the loop only tells the compiler so
        ::Sleep(INFINITE);
}

void DiscoCheio() {
    ::SetLastError(ERROR_DISK_FULL);
    errno = ENOSPC;
}

} // namespace platform::fault::sistema
