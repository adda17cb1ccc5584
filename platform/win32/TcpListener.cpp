/*
 * Opens a non-blocking, non-inherited TCP listening socket on the first resolved address that
 * binds, then hands each accepted connection to a TcpSocket through Adotar. Listen must succeed
 * before Accept. Listen and Close leave at most one socket in Estado. Failures throw through
 * Falhar, with fEndereco naming the address. Port reports the bound port, so a listener started on
 * port "0" can read back the port the system chose.
 */
#include "platform/TcpListener.h"

// Winsock before windows.h, which would otherwise bring in the old Winsock 1 header.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "Soquete.h"
#include "Win32.h"
#include "platform/TcpSocket.h"

namespace platform {

struct TcpListener::Estado {
    SOCKET s = INVALID_SOCKET;
};

TcpListener::TcpListener() : fEstado(std::make_unique<Estado>()) {}

TcpListener::~TcpListener() {
    Close();
}

bool TcpListener::IsListening() const {
    return fEstado->s != INVALID_SOCKET;
}

void TcpListener::Listen(const std::string& host, const std::string& porta) {
    // Closing first means a second Listen drops the old socket instead of holding two.
    Close();
    fEndereco = host + ":" + porta;
    std::error_code erro;
    if (!win32::IniciarWinsock(erro))
        Falhar("listen on", erro);
    addrinfo pedido{};
    pedido.ai_family = AF_UNSPEC;
    pedido.ai_socktype = SOCK_STREAM;
    pedido.ai_protocol = IPPROTO_TCP;
    // With AI_PASSIVE and an empty host, passed as null below, the resolver gives wildcard
    // addresses, so the socket accepts on every interface.
    pedido.ai_flags = AI_PASSIVE;
    addrinfo* enderecos = nullptr;
    const int r = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), porta.c_str(), &pedido, &enderecos);
    if (r != 0) {
        // getaddrinfo returns its own code instead of setting the socket error, so its text is
        // appended to the address and a generic code is thrown.
        fEndereco += " (" + win32::TextoDoSistema(static_cast<DWORD>(r)) + ")";
        Falhar("listen on", std::make_error_code(std::errc::host_unreachable));
    }
    SOCKET s = INVALID_SOCKET;
    // Each address is tried until one socket both binds and listens; erro keeps the last failure
    // for the throw after the loop.
    for (addrinfo* a = enderecos; a != nullptr && s == INVALID_SOCKET; a = a->ai_next) {
        s = ::WSASocketW(a->ai_family, a->ai_socktype, a->ai_protocol, nullptr, 0,
                         WSA_FLAG_NO_HANDLE_INHERIT);
        if (s == INVALID_SOCKET) {
            erro = win32::ErroDoSocket();
            continue;
        }
        // Windows would let another program bind the same port beside us; a printer's port is its own.
        BOOL sim = TRUE;
        ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&sim), sizeof sim);
        // A failed bind or listen closes this socket, and the loop moves on to the next address.
        if (::bind(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0 || ::listen(s, 8) != 0) {
            erro = win32::ErroDoSocket();
            ::closesocket(s);
            s = INVALID_SOCKET;
        }
    }
    ::freeaddrinfo(enderecos);
    if (s == INVALID_SOCKET)
        Falhar("listen on", erro);
    // Being non-blocking, the listening socket cannot hang in accept when a client leaves after
    // Esperar reported it ready.
    u_long naoBloqueante = 1;
    ::ioctlsocket(s, FIONBIO, &naoBloqueante);
    fEstado->s = s;
}

int TcpListener::Port() const {
    sockaddr_storage a{};
    int n = sizeof a;
    // The result is 0 when nothing is listening or the bound address cannot be read.
    if (!IsListening() || ::getsockname(fEstado->s, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        return 0;
    char servico[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&a), n, nullptr, 0, servico, sizeof servico,
                      NI_NUMERICSERV) != 0)
        return 0;
    // NI_NUMERICSERV gives the port as decimal text, e.g. "9100", which becomes 9100.
    return std::stoi(servico);
}

bool TcpListener::Accept(TcpSocket& cliente, int milissegundos) {
    if (!IsListening())
        Falhar("accept on", std::make_error_code(std::errc::not_connected));
    // Waits up to milissegundos for a pending connection; Tempo means none arrived and is no
    // error.
    switch (win32::Esperar(fEstado->s, true, milissegundos)) {
    case win32::Pronto::Erro:
        Falhar("accept on", win32::ErroDoSocket());
    case win32::Pronto::Tempo:
        return false;
    case win32::Pronto::Sim:
        break;
    }
    sockaddr_storage a{};
    int n = sizeof a;
    SOCKET s = ::accept(fEstado->s, reinterpret_cast<sockaddr*>(&a), &n);
    if (s == INVALID_SOCKET) {
        // A client that gave up between the wait and the accept is no failure of ours.
        const int codigo = ::WSAGetLastError();
        if (codigo == WSAEWOULDBLOCK || codigo == WSAECONNRESET)
            return false;
        Falhar("accept on", win32::ErroDoSocket());
    }
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    u_long naoBloqueante = 1;
    ::ioctlsocket(s, FIONBIO, &naoBloqueante);
    BOOL sim = TRUE;
    // The answers to status requests are a byte or a few; they go at once.
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&sim), sizeof sim);
    char host[NI_MAXHOST], servico[NI_MAXSERV];
    // "?" stays as the origin when the peer's address cannot be turned into text.
    std::string origem = "?";
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&a), n, host, sizeof host, servico, sizeof servico,
                      NI_NUMERICHOST | NI_NUMERICSERV) == 0)
        origem = std::string(host) + ":" + servico;
    // The TcpSocket takes over the socket, and the listener keeps no reference to it.
    cliente.Adotar(static_cast<std::intptr_t>(s), origem);
    return true;
}

void TcpListener::Close() {
    if (fEstado->s != INVALID_SOCKET)
        ::closesocket(fEstado->s);
    // Reset even when already closed, so Close can be called any number of times, as the
    // destructor does.
    fEstado->s = INVALID_SOCKET;
}

} // namespace platform
