/*
 * Opens a serial port by name, keeps its descriptor in a private Estado, and drives it through
 * termios and ioctl calls. Open takes an advisory flock and TIOCEXCL on a non-blocking descriptor,
 * checks that it is a terminal, and only then starts the reader. Configure, the modem-line calls,
 * queue purges and partial writes all act on that one descriptor, and Liberar gives it up. Open
 * returns its failures through the error_code and also keeps them in fUltimoErro; the other
 * methods pass theirs to Falhar. ListSerialPorts finds ports under /sys/class/tty and sorts them
 * by name prefix, then by trailing number.
 */
#include "platform/SerialPort.h"

#include "PollFd.h"
#include "SerialTermios.h"
#include "platform/ByteReceiver.h"
#include "platform/FileSystem.h"
#include "platform/NomesDePortas.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <linux/serial.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace platform {

namespace {

// True only for a generic or system error whose value is in codigos; a code from any other
// category, such as the USB one, never matches even when its number is the same.
bool ErroEntre(std::error_code c, std::initializer_list<int> codigos) {
    if (c.category() != std::generic_category() && c.category() != std::system_category())
        return false;
    return std::find(codigos.begin(), codigos.end(), c.value()) != codigos.end();
}

} // namespace

// A missing node (ENOENT) is grouped with ENODEV and ENXIO as a port that is not there.
bool SerialError::PortaInexistente() const {
    return ErroEntre(Codigo(), {ENOENT, ENODEV, ENXIO});
}

// A held flock reaches here because Open turns it into device_or_resource_busy, whose value is
// EBUSY, so a port in use elsewhere counts as denied access.
bool SerialError::AcessoNegado() const {
    return ErroEntre(Codigo(), {EACCES, EPERM, EBUSY, EWOULDBLOCK});
}

// Holds the only descriptor; -1 means closed, which is what IsOpen tests.
struct SerialPort::Estado {
    int fd = -1;
};

SerialPort::SerialPort() : fEstado(std::make_unique<Estado>()) {}

// Closes on destruction, and any close error is dropped.
SerialPort::~SerialPort() {
    std::error_code ignorado;
    Close(ignorado);
}

bool SerialPort::IsOpen() const {
    return fEstado->fd >= 0;
}

void SerialPort::Open(const std::string& nome, std::error_code& erro) {
    erro.clear();
    std::error_code ignorado;
    // An earlier descriptor is closed first, so reopening never leaks one; its close error is
    // ignored.
    Close(ignorado);
    fNome = nome;
    std::string caminho = SerialPortPath(nome);
    // O_NOCTTY keeps the port from becoming the controlling terminal; O_NONBLOCK keeps open from
    // waiting on carrier detect, and later reads and writes poll instead.
    int fd = ::open(caminho.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        erro = posix::UltimoErro();
        // Every failure is both returned and kept in fUltimoErro.
        fUltimoErro = erro;
        return;
    }
    // flock makes "in use" visible to every program that plays by the same rule; TIOCEXCL also
    // keeps out those that do not (root excepted).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held elsewhere becomes device_or_resource_busy, which AcessoNegado recognises.
        erro = errno == EWOULDBLOCK ? std::make_error_code(std::errc::device_or_resource_busy)
                                    : posix::UltimoErro();
        ::close(fd);
        fUltimoErro = erro;
        return;
    }
    termios t{};
    // On each failure path the descriptor is closed before returning, so fEstado->fd stays -1 and
    // IsOpen stays false.
    if (::tcgetattr(fd, &t) != 0) {
        erro = posix::UltimoErro(); // not a terminal, or a UART with no hardware behind it
        ::close(fd);
        fUltimoErro = erro;
        return;
    }
    ::ioctl(fd, TIOCEXCL);
    // The descriptor is stored only after every check has passed, and reading starts only after
    // that.
    fEstado->fd = fd;
    ComecarALer();
}

std::string SerialPort::Chegou(int milissegundos) {
    // Reports the wait in milliseconds first, then the byte count only when something arrived.
    Status(HR_CanRead, std::to_string(milissegundos));
    std::error_code erro;
    std::string dados = posix::Chegou(fEstado->fd, milissegundos, std::errc::io_error, erro);
    // An empty string without an error means nothing arrived within milissegundos.
    if (erro)
        Falhar("read from", erro);
    if (!dados.empty())
        Status(HR_ReadCount, std::to_string(dados.size()));
    return dados;
}

void SerialPort::Configure(const SerialConfig& config) {
    if (!IsOpen())
        Falhar("configure", std::make_error_code(std::errc::bad_file_descriptor));
    termios t{};
    if (::tcgetattr(fEstado->fd, &t) != 0)
        Falhar("configure", posix::UltimoErro());
    // BuildTermios starts from the attributes just read, not from zeroed ones.
    posix::BuildTermios(t, config);
    if (::tcsetattr(fEstado->fd, TCSANOW, &t) != 0)
        Falhar("configure", posix::UltimoErro());
    // For a rate where StandardSpeed gives B0, tcsetattr runs first and SetFreeBaud then sets the
    // rate on its own.
    if (posix::StandardSpeed(config.baud) == B0 && posix::SetFreeBaud(fEstado->fd, config.baud) != 0)
        Falhar("set the rate of", posix::UltimoErro());
}

namespace {
// ENOTTY and EINVAL come from descriptors without modem control lines; the callers below treat
// them as a no-op, not a failure.
bool SemLinhasDeModem(int erro) {
    return erro == ENOTTY || erro == EINVAL;
}
} // namespace

void SerialPort::SetRTS(bool ligado) {
    int linha = TIOCM_RTS;
    // TIOCMBIS sets and TIOCMBIC clears only the bits in linha, and the other lines keep their
    // state.
    if (::ioctl(fEstado->fd, ligado ? TIOCMBIS : TIOCMBIC, &linha) != 0 && !SemLinhasDeModem(errno))
        Falhar("set RTS on", posix::UltimoErro());
}

void SerialPort::SetDTR(bool ligado) {
    int linha = TIOCM_DTR;
    if (::ioctl(fEstado->fd, ligado ? TIOCMBIS : TIOCMBIC, &linha) != 0 && !SemLinhasDeModem(errno))
        Falhar("set DTR on", posix::UltimoErro());
}

bool SerialPort::CTS() {
    int linhas = 0;
    if (::ioctl(fEstado->fd, TIOCMGET, &linhas) != 0) {
        // Without modem lines CTS reads as asserted, so code waiting for it does not stall.
        if (SemLinhasDeModem(errno))
            return true;
        Falhar("read CTS of", posix::UltimoErro());
    }
    return (linhas & TIOCM_CTS) != 0;
}

bool SerialPort::DSR() {
    int linhas = 0;
    if (::ioctl(fEstado->fd, TIOCMGET, &linhas) != 0) {
        // Same rule as CTS: no modem lines reads as asserted.
        if (SemLinhasDeModem(errno))
            return true;
        Falhar("read DSR of", posix::UltimoErro());
    }
    return (linhas & TIOCM_DSR) != 0;
}

std::size_t SerialPort::NaFilaDoSistema() {
    int naFila = 0;
    // FIONREAD gives the bytes the driver holds unread; a negative count becomes 0.
    if (::ioctl(fEstado->fd, FIONREAD, &naFila) != 0)
        Falhar("count the input of", posix::UltimoErro());
    return static_cast<std::size_t>(naFila < 0 ? 0 : naFila);
}

std::size_t SerialPort::EscreverParte(std::string_view dados) {
    // Waits at most fTempoEscrita for room; a time-out returns 0 written and leaves the decision
    // to the caller.
    int pronto = posix::Esperar(fEstado->fd, POLLOUT, fTempoEscrita);
    if (pronto < 0)
        Falhar("write to", posix::UltimoErro());
    if (pronto == 0)
        return 0;
    ssize_t escritos = ::write(fEstado->fd, dados.data(), dados.size());
    if (escritos < 0) {
        // Because the descriptor is non-blocking, EAGAIN, EWOULDBLOCK and EINTR also count as 0
        // written.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0;
        Falhar("write to", posix::UltimoErro());
    }
    return static_cast<std::size_t>(escritos);
}

void SerialPort::EsvaziarFilas(bool tambemSaida) {
    // TCIFLUSH drops only unread input; TCIOFLUSH also drops output not yet sent.
    if (::tcflush(fEstado->fd, tambemSaida ? TCIOFLUSH : TCIFLUSH) != 0)
        Falhar("purge", posix::UltimoErro());
}

std::error_code SerialPort::Liberar() {
    int fd = fEstado->fd;
    // The descriptor is marked closed before close runs, so it is never closed twice.
    fEstado->fd = -1;
    // Linux frees the descriptor even when close reports EINTR, so it is never retried.
    if (::close(fd) != 0 && errno != EINTR)
        return posix::UltimoErro();
    return {};
}

std::string CaminhoDaPortaCom(int numero) {
    // COM1 is the first UART, as on the machines where these names come from.
    return "/dev/ttyS" + std::to_string(numero - 1);
}

namespace {

// A UART node exists for every slot the kernel reserved; only one with hardware behind it is a port.
bool UartPresente(const std::string& caminho) {
    // A successful open is not enough; TIOCGSERIAL reports the UART type, and PORT_UNKNOWN means
    // the slot has no chip.
    int fd = ::open(caminho.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY || errno == EACCES; // there, but held or forbidden: still a port
    serial_struct info{};
    bool presente = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return presente;
}

} // namespace

std::vector<std::string> ListSerialPorts() {
    namespace fs = std::filesystem;
    std::vector<std::string> portas;
    std::error_code erro;
    // If /sys/class/tty cannot be read, the list comes back empty.
    fs::directory_iterator it("/sys/class/tty", erro);
    if (erro)
        return portas;
    for (const auto& entrada : it) {
        std::string nome = entrada.path().filename().string();
        std::error_code e2;
        // Virtual terminals and pseudo-terminals have no device behind them.
        if (!fs::exists(entrada.path() / "device", e2))
            continue;
        std::string caminho = "/dev/" + nome;
        if (!fs::exists(caminho, e2))
            continue;
        // The driver name comes from the device/driver symlink. Only serial8250 ports are probed
        // for hardware; a failed read_symlink gives an empty name, and that entry is kept.
        std::string driver = fs::read_symlink(entrada.path() / "device" / "driver", e2).filename().string();
        if (driver == "serial8250" && !UartPresente(caminho))
            continue;
        portas.push_back(caminho);
    }
    // ttyS2 before ttyS10: by prefix, then by number.
    auto chave = [](const std::string& p) {
        // Splits a path into the text before its trailing digits and their value: /dev/ttyS10
        // gives (/dev/ttyS, 10), which sorts after (/dev/ttyS, 2). A path with no trailing digits
        // gets -1 and sorts first among paths with the same prefix.
        std::size_t fim = p.size();
        while (fim > 0 && p[fim - 1] >= '0' && p[fim - 1] <= '9')
            --fim;
        long numero = fim < p.size() ? std::stol(p.substr(fim)) : -1;
        return std::make_pair(p.substr(0, fim), numero);
    };
    std::sort(portas.begin(), portas.end(),
              [&](const std::string& a, const std::string& b) { return chave(a) < chave(b); });
    return portas;
}

} // namespace platform
