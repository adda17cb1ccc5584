/*
 * Opens a non-blocking listening TCP socket on the first resolved address that binds, and hands
 * each accepted connection to a TcpSocket through Adotar. Listen must succeed before Accept, and
 * Port reports the port actually bound, which matters when porta is "0".
 */
#include "platform/TcpListener.h"

#include "PollFd.h"
#include "platform/TcpSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

struct TcpListener::Estado {
    int fd = -1;
};

TcpListener::TcpListener() : fEstado(std::make_unique<Estado>()) {}

TcpListener::~TcpListener() {
    Close();
}

bool TcpListener::IsListening() const {
    return fEstado->fd >= 0;
}

void TcpListener::Listen(const std::string& host, const std::string& porta) {
    // Any earlier listening socket is closed first.
    Close();
    fEndereco = host + ":" + porta;
    addrinfo pedido{};
    pedido.ai_family = AF_UNSPEC;
    pedido.ai_socktype = SOCK_STREAM;
    pedido.ai_flags = AI_PASSIVE;
    addrinfo* enderecos = nullptr;
    // An empty host passes null, which together with AI_PASSIVE gives wildcard addresses covering
    // every interface.
    const int r = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), porta.c_str(), &pedido, &enderecos);
    if (r != 0) {
        // The resolver's text is added to fEndereco so the failure message names the cause.
        fEndereco += " (" + std::string(::gai_strerror(r)) + ")";
        Falhar("listen on",
               r == EAI_SYSTEM ? posix::UltimoErro() : std::make_error_code(std::errc::host_unreachable));
    }
    std::error_code erro;
    int fd = -1;
    // Addresses are tried in the resolver's order, stopping at the first socket that binds and
    // listens; erro keeps the last failure for the message.
    for (addrinfo* a = enderecos; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            erro = posix::UltimoErro();
            continue;
        }
        // A printer started again at once takes its port back although the last connections linger.
        int sim = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
        // Up to 8 connections can wait to be accepted.
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 8) != 0) {
            erro = posix::UltimoErro();
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(enderecos);
    if (fd < 0)
        Falhar("listen on", erro);
    fEstado->fd = fd;
}

int TcpListener::Port() const {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    // Returns 0 when not listening or when the bound name cannot be read.
    if (!IsListening() || ::getsockname(fEstado->fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        return 0;
    char servico[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&a), n, nullptr, 0, servico, sizeof servico,
                      NI_NUMERICSERV) != 0)
        return 0;
    return std::stoi(servico);
}

bool TcpListener::Accept(TcpSocket& cliente, int milissegundos) {
    if (!IsListening())
        Falhar("accept on", std::make_error_code(std::errc::not_connected));
    // Waits up to milissegundos for a pending connection; false means none arrived, so a caller
    // can loop and check for a stop between waits.
    const int pronto = posix::Esperar(fEstado->fd, POLLIN, milissegundos);
    if (pronto < 0)
        Falhar("accept on", posix::UltimoErro());
    if (pronto == 0)
        return false;
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    // The accepted socket is non-blocking and close-on-exec from the start.
    const int fd = ::accept4(fEstado->fd, reinterpret_cast<sockaddr*>(&a), &n, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        // A client that gave up between the wait and the accept is no failure of ours.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR)
            return false;
        Falhar("accept on", posix::UltimoErro());
    }
    int sim = 1;
    // The answers to status requests are a byte or a few; they go at once.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
    char host[NI_MAXHOST], servico[NI_MAXSERV];
    // The origin stays "?" when the peer address cannot be formatted.
    std::string origem = "?";
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&a), n, host, sizeof host, servico, sizeof servico,
                      NI_NUMERICHOST | NI_NUMERICSERV) == 0)
        origem = std::string(host) + ":" + servico;
    // Ownership of fd passes to cliente, which first closes any connection it held.
    cliente.Adotar(fd, origem);
    return true;
}

void TcpListener::Close() {
    // Does nothing when already closed except leave fd at -1.
    if (fEstado->fd >= 0)
        ::close(fEstado->fd);
    fEstado->fd = -1;
}

} // namespace platform
