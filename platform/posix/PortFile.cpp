#include "platform/PortFile.h"

#include "PollFd.h"
#include "platform/NomesDePortas.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace platform {

void PortFile::Open(const std::string& caminho, Modo modo, bool exclusivo, std::error_code& erro) {
    erro.clear();
    std::error_code ignorado;
    Close(ignorado);
    fCaminho = caminho;
    // Non-blocking, so that a device that stops taking data (a printer out of paper, a pipe nobody
    // reads) never holds a write that has been asked to give up.
    int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC;
    if (modo == Anexar)
        flags |= O_CREAT | O_APPEND;
    else if (modo == Criar)
        flags |= O_CREAT | O_TRUNC;
    // A missing device must stay missing: creating a plain file in its place would swallow receipts.
    int fd = ::open(caminho.c_str(), flags, 0666);
    if (fd < 0) {
        erro = posix::UltimoErro();
        return;
    }
    if (exclusivo && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        erro = errno == EWOULDBLOCK ? std::make_error_code(std::errc::device_or_resource_busy)
                                    : posix::UltimoErro();
        ::close(fd);
        return;
    }
    fFd = fd;
}

std::size_t PortFile::Write(std::string_view dados, const std::atomic<bool>* parar) {
    if (fFd < 0)
        Falhar("write to", std::make_error_code(std::errc::bad_file_descriptor));
    std::size_t escritos = 0;
    std::size_t visto = SIZE_MAX;
    std::uint64_t prazo = 0;
    while (escritos < dados.size()) {
        if (parar != nullptr && parar->load())
            return escritos;
        ssize_t n = ::write(fFd, dados.data() + escritos, dados.size() - escritos);
        if (n > 0) {
            escritos += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            Falhar("write to", posix::UltimoErro());
        // The device is full: wait in short rounds, so that a request to stop is seen soon. The
        // time-out runs from the last byte it took.
        std::uint64_t agora = SystemClock().Ticks();
        if (escritos != visto) {
            visto = escritos;
            prazo = agora + static_cast<std::uint64_t>(fTempo < 0 ? 0 : fTempo);
        }
        if (fTempo >= 0 && agora >= prazo)
            Falhar("write to", std::make_error_code(std::errc::timed_out));
        int espera = fTempo < 0 ? 20 : static_cast<int>(std::min<std::uint64_t>(20, prazo - agora));
        if (posix::Esperar(fFd, POLLOUT, espera) < 0)
            Falhar("write to", posix::UltimoErro());
    }
    return escritos;
}

void PortFile::Close(std::error_code& erro) {
    erro.clear();
    if (fFd < 0)
        return;
    int fd = fFd;
    fFd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        erro = posix::UltimoErro();
}

PortPathKind InspectPortPath(const std::string& caminho) {
    struct stat info {};
    if (::stat(caminho.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return PortPathKind::Other;
        // A file is never made in the device folder: a regular file there would take the place of
        // the printer's node and swallow every receipt.
        return caminho.rfind("/dev/", 0) == 0 ? PortPathKind::MissingDevice : PortPathKind::Missing;
    }
    if (S_ISREG(info.st_mode))
        return PortPathKind::RegularFile;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        return PortPathKind::Device;
    return PortPathKind::Other;
}

std::string CaminhoDaPortaLpt(int numero) {
    return "/dev/lp" + std::to_string(numero - 1);
}

std::vector<std::string> ListParallelPorts() {
    std::vector<std::string> portas;
    for (const char* padrao : {"/dev/lp[0-9]*", "/dev/usb/lp[0-9]*"}) {
        glob_t achados{};
        if (::glob(padrao, 0, nullptr, &achados) == 0)
            for (std::size_t i = 0; i < achados.gl_pathc; ++i)
                portas.emplace_back(achados.gl_pathv[i]);
        ::globfree(&achados);
    }
    return portas;
}

} // namespace platform
