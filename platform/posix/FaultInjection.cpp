#include "platform/FaultInjectionSistema.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform::fault::sistema {

void Registrar(const std::string& arquivo, const std::string& linha) {
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // One write of a short line under O_APPEND: a line is never split, and a test tool does not retry.
    [[maybe_unused]] const ssize_t escritos = ::write(fd, linha.data(), linha.size());
    ::close(fd);
}

void Morrer() {
    ::raise(SIGKILL);
    for (;;) // SIGKILL cannot be caught; the loop only tells the compiler so
        ::pause();
}

void DiscoCheio() {
    errno = ENOSPC;
}

} // namespace platform::fault::sistema
