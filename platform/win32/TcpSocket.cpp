#include "platform/TcpSocket.h"

// SIO_TCP_INFO comes with Windows 10 (1703); on an older system the call fails and Finish falls
// back to the peer's end of the stream, so the declarations are asked for without requiring it.
#ifndef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000003
#endif

// Winsock before windows.h, which would otherwise bring in the old Winsock 1 header.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "Soquete.h"
#include "Win32.h"
#include "platform/ByteReceiver.h"
#include "platform/Clock.h"

#include <mstcpip.h>

#include <algorithm>

namespace platform {

namespace {

using win32::ErroDoSocket;
using win32::Esperar;
using win32::Leitura;
using win32::LerDisponivel;
using win32::Pronto;

// One address within the time-out: a non-blocking connect, then a wait for it to finish.
SOCKET ConectarEndereco(const addrinfo& a, int milissegundos, std::error_code& erro) {
    SOCKET s =
        ::WSASocketW(a.ai_family, a.ai_socktype, a.ai_protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        erro = ErroDoSocket();
        return INVALID_SOCKET;
    }
    u_long naoBloqueante = 1;
    ::ioctlsocket(s, FIONBIO, &naoBloqueante);
    if (::connect(s, a.ai_addr, static_cast<int>(a.ai_addrlen)) != 0) {
        if (::WSAGetLastError() != WSAEWOULDBLOCK) {
            erro = ErroDoSocket();
            ::closesocket(s);
            return INVALID_SOCKET;
        }
        Pronto pronto = Esperar(s, false, milissegundos);
        int falha = 0;
        int tamanho = sizeof falha;
        if (pronto == Pronto::Sim &&
            (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&falha), &tamanho) != 0 ||
             falha != 0))
            pronto = Pronto::Erro;
        if (pronto != Pronto::Sim) {
            erro = pronto == Pronto::Tempo ? std::make_error_code(std::errc::timed_out)
                   : falha != 0            ? win32::Codigo(static_cast<DWORD>(falha))
                                           : ErroDoSocket();
            ::closesocket(s);
            return INVALID_SOCKET;
        }
    }
    BOOL sim = TRUE;
    // Printer commands are small; waiting to fill a segment only delays the receipt.
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&sim), sizeof sim);
    erro.clear();
    return s;
}

} // namespace

struct TcpSocket::Estado {
    SOCKET s = INVALID_SOCKET;
};

TcpSocket::TcpSocket() : fEstado(std::make_unique<Estado>()) {}

TcpSocket::~TcpSocket() {
    std::error_code ignorado;
    Close(ignorado);
}

bool TcpSocket::IsConnected() const {
    return fEstado->s != INVALID_SOCKET;
}

void TcpSocket::Connect(const std::string& host, const std::string& porta, std::error_code& erro) {
    erro.clear();
    std::error_code ignorado;
    Close(ignorado);
    fDestino = host + ":" + porta;
    if (!win32::IniciarWinsock(erro))
        return;

    addrinfo pedido{};
    pedido.ai_family = AF_UNSPEC;
    pedido.ai_socktype = SOCK_STREAM;
    pedido.ai_protocol = IPPROTO_TCP;
    addrinfo* enderecos = nullptr;
    int r = ::getaddrinfo(host.c_str(), porta.c_str(), &pedido, &enderecos);
    if (r != 0) {
        // The resolver's own text is what tells a typo in the name from a dead name server.
        erro = std::make_error_code(std::errc::host_unreachable);
        fDestino += " (" + win32::TextoDoSistema(static_cast<DWORD>(r)) + ")";
        return;
    }
    SOCKET s = INVALID_SOCKET;
    for (addrinfo* a = enderecos; a != nullptr && s == INVALID_SOCKET; a = a->ai_next)
        s = ConectarEndereco(*a, fTempo, erro);
    ::freeaddrinfo(enderecos);
    if (s == INVALID_SOCKET)
        return;
    fEstado->s = s;
    ComecarALer();
}

void TcpSocket::Adotar(std::intptr_t soquete, const std::string& origem) {
    std::error_code ignorado;
    Close(ignorado);
    fDestino = origem;
    fEstado->s = static_cast<SOCKET>(soquete);
    ComecarALer();
}

std::string TcpSocket::Chegou(int milissegundos) {
    std::string dados;
    std::error_code erro;
    switch (LerDisponivel(fEstado->s, milissegundos, dados, erro)) {
    case Leitura::Dados:
        return dados;
    case Leitura::Nada:
        return {};
    case Leitura::Fechado:
        Falhar("read from", std::make_error_code(std::errc::connection_reset));
    case Leitura::Erro:
        break;
    }
    Falhar("read from", erro);
}

std::size_t TcpSocket::EnviarParte(std::string_view parte) {
    switch (Esperar(fEstado->s, false, fTempo)) {
    case Pronto::Erro:
        Falhar("send to", ErroDoSocket());
    case Pronto::Tempo:
        Falhar("send to", std::make_error_code(std::errc::timed_out));
    case Pronto::Sim:
        break;
    }
    int n =
        ::send(fEstado->s, parte.data(), static_cast<int>(std::min<std::size_t>(parte.size(), 1u << 30)), 0);
    if (n == SOCKET_ERROR) {
        if (::WSAGetLastError() == WSAEWOULDBLOCK)
            return 0;
        Falhar("send to", ErroDoSocket());
    }
    return static_cast<std::size_t>(n);
}

std::size_t TcpSocket::NaFilaDoSistema() {
    u_long naFila = 0;
    if (::ioctlsocket(fEstado->s, FIONREAD, &naFila) != 0)
        Falhar("count the input of", ErroDoSocket());
    return naFila;
}

void TcpSocket::DescartarEntrada() {
    char lixo[4096];
    // The socket does not block: this stops when nothing more is there now, when the peer closed, or
    // on an error the next read will report.
    while (::recv(fEstado->s, lixo, sizeof lixo, 0) > 0) {
    }
}

namespace {

// Reads off what the peer said, so that unread input does not turn our close into a reset; a reset
// already received shows up here. True when the peer has closed its side.
bool LerOQueVeio(SOCKET s, std::error_code& erro) {
    std::string resto;
    for (;;) {
        resto.clear();
        switch (LerDisponivel(s, 0, resto, erro)) {
        case Leitura::Dados:
            continue;
        case Leitura::Nada:
        case Leitura::Erro:
            return false;
        case Leitura::Fechado:
            return true;
        }
    }
}

// Says we are done and waits until the peer has acknowledged every byte and our end of the stream.
// The system tells how many bytes are still unacknowledged where it can (SIO_TCP_INFO); a printer
// that is slow but still taking data keeps being waited for, as the time-out runs from the last
// change. Where it cannot, the peer's own end of the stream proves delivery; a peer that keeps its
// side open is given the time-out and the data are then left to the system's graceful close.
std::error_code AguardarEntrega(SOCKET s, int milissegundos) {
    if (::shutdown(s, SD_SEND) != 0)
        return ::WSAGetLastError() == WSAENOTCONN ? std::make_error_code(std::errc::connection_reset)
                                                  : ErroDoSocket();
    auto tempo = static_cast<std::uint64_t>(milissegundos > 0 ? milissegundos : 0);
    std::uint64_t prazo = SystemClock().Ticks() + tempo;
    long long ultimoVisto = -1;
    for (;;) {
        std::error_code erro;
        const bool fechou = LerOQueVeio(s, erro);
        if (erro)
            return erro;
        DWORD versao = 0, tamanho = 0;
        TCP_INFO_v0 info{};
        const bool temInfo = ::WSAIoctl(s, SIO_TCP_INFO, &versao, sizeof versao, &info, sizeof info, &tamanho,
                                        nullptr, nullptr) == 0;
        if (temInfo) {
            if (info.BytesInFlight == 0)
                return {};
            if (info.State == TCPSTATE_CLOSED)
                return std::make_error_code(std::errc::connection_reset);
        } else if (fechou) {
            return {};
        }
        std::uint64_t agora = SystemClock().Ticks();
        const long long naFila = temInfo ? static_cast<long long>(info.BytesInFlight) : -2;
        if (naFila != ultimoVisto) {
            ultimoVisto = naFila;
            prazo = agora + tempo;
        }
        if (agora >= prazo)
            return temInfo ? std::make_error_code(std::errc::timed_out) : std::error_code();
        Esperar(s, true, static_cast<int>(std::min<std::uint64_t>(10, prazo - agora)));
    }
}

} // namespace

std::error_code TcpSocket::EntregarTudo() {
    return AguardarEntrega(fEstado->s, fTempo);
}

std::error_code TcpSocket::Liberar() {
    SOCKET s = fEstado->s;
    fEstado->s = INVALID_SOCKET;
    if (::closesocket(s) != 0)
        return ErroDoSocket();
    return {};
}

} // namespace platform
