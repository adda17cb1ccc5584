#pragma once

// A TCP listener on 127.0.0.1 and a free port, standing in for a network printer.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace testsupport {

// The few calls whose names or flags differ between BSD sockets and Winsock.
namespace soquete {
#ifdef _WIN32
using Socket = SOCKET;
inline constexpr Socket Nenhum = INVALID_SOCKET;
inline constexpr int SemSinal = 0;
inline constexpr int AoExecutar = 0;
inline void Fechar(Socket s) {
    ::closesocket(s);
}
inline int Esperar(Socket s, int milissegundos) {
    WSAPOLLFD p{s, POLLIN, 0};
    return ::WSAPoll(&p, 1, milissegundos);
}
// Winsock is started for each listener and stopped with it; the calls nest.
struct Winsock {
    Winsock() {
        WSADATA dados{};
        ::WSAStartup(MAKEWORD(2, 2), &dados);
    }
    ~Winsock() { ::WSACleanup(); }
};
#else
using Socket = int;
inline constexpr Socket Nenhum = -1;
inline constexpr int SemSinal = MSG_NOSIGNAL;
inline constexpr int AoExecutar = SOCK_CLOEXEC;
inline void Fechar(Socket s) {
    ::close(s);
}
inline int Esperar(Socket s, int milissegundos) {
    pollfd p{s, POLLIN, 0};
    return ::poll(&p, 1, milissegundos);
}
struct Winsock {};
#endif
// A connection request to 127.0.0.1:porta that does not wait to be accepted.
inline Socket ConectarSemEsperar(int porta) {
    Socket s = ::socket(AF_INET, SOCK_STREAM, 0);
#ifdef _WIN32
    u_long naoBloqueante = 1;
    ::ioctlsocket(s, FIONBIO, &naoBloqueante);
#else
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
#endif
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(porta));
    ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return s;
}
} // namespace soquete

class Loopback {
public:
    explicit Loopback(int fila = 8) {
        fOuvinte = ::socket(AF_INET, SOCK_STREAM | soquete::AoExecutar, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(fOuvinte, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fOuvinte, fila) != 0 ||
            ::getsockname(fOuvinte, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            throw std::runtime_error("no loopback listener");
        fPorta = ntohs(a.sin_port);
    }
    ~Loopback() {
        Fechar();
        soquete::Fechar(fOuvinte);
    }
    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;

    int Porta() const { return fPorta; }
    std::string PortaTexto() const { return std::to_string(fPorta); }

    // Takes the client that connected.
    void Aceitar() {
        if (soquete::Esperar(fOuvinte, 5000) <= 0)
            throw std::runtime_error("no client came");
        fCliente = ::accept(fOuvinte, nullptr, nullptr);
    }
    void Escrever(const std::string& s) {
        if (::send(fCliente, s.data(), static_cast<int>(s.size()), soquete::SemSinal) !=
            static_cast<int>(s.size()))
            throw std::runtime_error("send failed");
    }
    // Up to `quanto` bytes, or until the client closes (quanto 0: until it closes).
    std::string Ler(std::size_t quanto = 0) {
        std::string s;
        while (quanto == 0 || s.size() < quanto) {
            if (soquete::Esperar(fCliente, 5000) <= 0)
                break;
            char b[65536];
            const auto n =
                ::recv(fCliente, b,
                       static_cast<int>(quanto == 0 ? sizeof b : std::min(sizeof b, quanto - s.size())), 0);
            if (n <= 0)
                break;
            s.append(b, static_cast<std::size_t>(n));
        }
        return s;
    }
    void Fechar() {
        if (fCliente != soquete::Nenhum)
            soquete::Fechar(fCliente);
        fCliente = soquete::Nenhum;
    }
    soquete::Socket Ouvinte() const { return fOuvinte; }

    // A printer that fails a receipt: its receive buffer made as small as the system allows (a few
    // kB), so that once it stops reading it cannot absorb a large receipt; for clients not taken yet.
    void EncolherRecepcao() {
        int pouco = 1;
        ::setsockopt(fOuvinte, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&pouco), sizeof pouco);
    }
    // Drops the client with a reset, whatever it had not read yet.
    void Resetar() {
        linger abortar{1, 0};
        ::setsockopt(fCliente, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortar),
                     sizeof abortar);
        Fechar();
    }

private:
    [[maybe_unused]] soquete::Winsock fWinsock; // empty on POSIX
    soquete::Socket fOuvinte = soquete::Nenhum;
    soquete::Socket fCliente = soquete::Nenhum;
    int fPorta = 0;
};

// A port on 127.0.0.1 where nobody listens: taken from the system, then given back.
inline int PortaRecusada() {
    [[maybe_unused]] soquete::Winsock winsock;
    soquete::Socket fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    soquete::Fechar(fd);
    return ntohs(a.sin_port);
}

} // namespace testsupport
