#include "platform/TcpSocket.h"

#include "PollFd.h"
#include "platform/ByteReceiver.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <linux/sockios.h>

#include <algorithm>

namespace platform {

struct TcpSocket::Estado {
    int fd = -1;
};

TcpSocket::TcpSocket() : fEstado(std::make_unique<Estado>()) {}

TcpSocket::~TcpSocket() {
    std::error_code ignorado;
    Close(ignorado);
}

bool TcpSocket::IsConnected() const {
    return fEstado->fd >= 0;
}

namespace {

// One address within the time-out: a non-blocking connect, then a wait for it to finish.
int ConectarEndereco(const addrinfo& a, int milissegundos, std::error_code& erro) {
    int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) {
        erro = posix::UltimoErro();
        return -1;
    }
    if (::connect(fd, a.ai_addr, a.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            erro = posix::UltimoErro();
            ::close(fd);
            return -1;
        }
        int pronto = posix::Esperar(fd, POLLOUT, milissegundos);
        if (pronto <= 0) {
            erro = pronto == 0 ? std::make_error_code(std::errc::timed_out) : posix::UltimoErro();
            ::close(fd);
            return -1;
        }
        int falha = 0;
        socklen_t tamanho = sizeof falha;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &falha, &tamanho) != 0 || falha != 0) {
            erro = std::error_code(falha != 0 ? falha : errno, std::generic_category());
            ::close(fd);
            return -1;
        }
    }
    int sim = 1;
    // Printer commands are small; waiting to fill a segment only delays the receipt.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
    erro.clear();
    return fd;
}

} // namespace

void TcpSocket::Connect(const std::string& host, const std::string& porta, std::error_code& erro) {
    erro.clear();
    std::error_code ignorado;
    Close(ignorado);
    fDestino = host + ":" + porta;

    addrinfo pedido{};
    pedido.ai_family = AF_UNSPEC;
    pedido.ai_socktype = SOCK_STREAM;
    addrinfo* enderecos = nullptr;
    int r = ::getaddrinfo(host.c_str(), porta.c_str(), &pedido, &enderecos);
    if (r != 0) {
        // The resolver's own text is what tells a typo in the name from a dead name server.
        erro = r == EAI_SYSTEM ? posix::UltimoErro() : std::make_error_code(std::errc::host_unreachable);
        fDestino += " (" + std::string(::gai_strerror(r)) + ")";
        return;
    }
    int fd = -1;
    for (addrinfo* a = enderecos; a != nullptr && fd < 0; a = a->ai_next)
        fd = ConectarEndereco(*a, fTempo, erro);
    ::freeaddrinfo(enderecos);
    if (fd < 0)
        return;
    fEstado->fd = fd;
    ComecarALer();
}

void TcpSocket::Adotar(std::intptr_t soquete, const std::string& origem) {
    std::error_code ignorado;
    Close(ignorado);
    fDestino = origem;
    fEstado->fd = static_cast<int>(soquete);
    ComecarALer();
}

std::string TcpSocket::Chegou(int milissegundos) {
    std::error_code erro;
    std::string dados = posix::Chegou(fEstado->fd, milissegundos, std::errc::connection_reset, erro);
    if (erro)
        Falhar("read from", erro);
    return dados;
}

std::size_t TcpSocket::EnviarParte(std::string_view parte) {
    int pronto = posix::Esperar(fEstado->fd, POLLOUT, fTempo);
    if (pronto < 0)
        Falhar("send to", posix::UltimoErro());
    if (pronto == 0)
        Falhar("send to", std::make_error_code(std::errc::timed_out));
    // MSG_NOSIGNAL: a printer that drops the connection is an error to report, not a signal
    // that ends the program.
    ssize_t n = ::send(fEstado->fd, parte.data(), parte.size(), MSG_NOSIGNAL);
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        Falhar("send to", posix::UltimoErro());
    }
    return static_cast<std::size_t>(n);
}

std::size_t TcpSocket::NaFilaDoSistema() {
    int naFila = 0;
    if (::ioctl(fEstado->fd, FIONREAD, &naFila) != 0)
        Falhar("count the input of", posix::UltimoErro());
    return static_cast<std::size_t>(naFila < 0 ? 0 : naFila);
}

void TcpSocket::DescartarEntrada() {
    char lixo[4096];
    for (;;) {
        ssize_t n = ::recv(fEstado->fd, lixo, sizeof lixo, MSG_DONTWAIT);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        break; // nothing more now, the peer closed, or an error the next read will report
    }
}

namespace {

// The error the connection ended with, when it ended without us: a reset, or retransmissions given up.
std::error_code ErroPendente(int fd) {
    int falha = 0;
    socklen_t tamanho = sizeof falha;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &falha, &tamanho) == 0 && falha != 0)
        return {falha, std::generic_category()};
    return {};
}

// Reads off what the peer said, so that unread input does not turn our close into a reset; a reset
// already received shows up here.
std::error_code LerOQueVeio(int fd) {
    std::string resto;
    for (;;) {
        resto.clear();
        switch (posix::LerDisponivel(fd, 0, resto)) {
        case posix::Leitura::Dados:
            continue;
        case posix::Leitura::Nada:
        case posix::Leitura::Fechado:
            return {};
        case posix::Leitura::Erro:
            break;
        }
        return posix::UltimoErro();
    }
}

bool ConexaoEncerrada(int fd) {
    tcp_info info{};
    socklen_t tamanho = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &tamanho) == 0 && info.tcpi_state == TCP_CLOSE;
}

// Says we are done and waits until the peer has acknowledged every byte and our end of the stream.
// A printer that is slow but still taking data keeps being waited for: the time-out runs from the
// last byte it acknowledged.
std::error_code AguardarEntrega(int fd, int milissegundos) {
    if (::shutdown(fd, SHUT_WR) != 0) {
        if (errno != ENOTCONN)
            return posix::UltimoErro();
        // The connection is already gone: the peer reset it, or it timed out.
        std::error_code erro = ErroPendente(fd);
        return erro ? erro : std::make_error_code(std::errc::connection_reset);
    }
    auto tempo = static_cast<std::uint64_t>(milissegundos > 0 ? milissegundos : 0);
    std::uint64_t prazo = SystemClock().Ticks() + tempo;
    int ultimoVisto = -1;
    for (;;) {
        if (std::error_code erro = LerOQueVeio(fd))
            return erro;
        if (std::error_code erro = ErroPendente(fd))
            return erro;
        int naFila = 0;
        if (::ioctl(fd, SIOCOUTQ, &naFila) != 0)
            return posix::UltimoErro();
        if (naFila <= 0)
            return {};
        // Bytes still unacknowledged on a connection that ended will never be acknowledged.
        if (ConexaoEncerrada(fd))
            return std::make_error_code(std::errc::connection_reset);
        std::uint64_t agora = SystemClock().Ticks();
        if (naFila != ultimoVisto) {
            ultimoVisto = naFila;
            prazo = agora + tempo;
        }
        if (agora >= prazo)
            return std::make_error_code(std::errc::timed_out);
        posix::Esperar(-1, 0, static_cast<int>(std::min<std::uint64_t>(10, prazo - agora)));
    }
}

} // namespace

std::error_code TcpSocket::EntregarTudo() {
    return AguardarEntrega(fEstado->fd, fTempo);
}

std::error_code TcpSocket::Liberar() {
    int fd = fEstado->fd;
    fEstado->fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return posix::UltimoErro();
    return {};
}

} // namespace platform
