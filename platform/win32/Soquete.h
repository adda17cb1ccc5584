#pragma once

// Internal to the Windows build: Winsock started once, waiting on a socket and reading what arrived,
// shared by the TCP socket and the Bluetooth link.

// Winsock before windows.h, which would otherwise bring in the old Winsock 1 header.
#include <winsock2.h>

#include "Win32.h"

#include <string>
#include <system_error>

namespace platform::win32 {

inline std::error_code ErroDoSocket() {
    return win32::Codigo(static_cast<DWORD>(::WSAGetLastError()));
}

// Winsock is started once, the first time a connection is made, and left for the process's end.
inline bool IniciarWinsock(std::error_code& erro) {
    static const int resultado = [] {
        WSADATA dados{};
        return ::WSAStartup(MAKEWORD(2, 2), &dados);
    }();
    if (resultado != 0)
        erro = win32::Codigo(static_cast<DWORD>(resultado));
    return resultado == 0;
}

enum class Pronto { Sim, Tempo, Erro };

// Waits until the socket is readable (ler) or writable, for at most `milissegundos`.
inline Pronto Esperar(SOCKET s, bool ler, int milissegundos) {
    fd_set conjunto;
    FD_ZERO(&conjunto);
    FD_SET(s, &conjunto);
    fd_set excecao;
    FD_ZERO(&excecao);
    FD_SET(s, &excecao); // a connect that failed shows here
    timeval tempo{milissegundos / 1000, (milissegundos % 1000) * 1000};
    int r = ::select(0, ler ? &conjunto : nullptr, ler ? nullptr : &conjunto, &excecao,
                     milissegundos < 0 ? nullptr : &tempo);
    if (r == SOCKET_ERROR)
        return Pronto::Erro;
    return r == 0 ? Pronto::Tempo : Pronto::Sim;
}

enum class Leitura { Dados, Nada, Fechado, Erro };

inline Leitura LerDisponivel(SOCKET s, int milissegundos, std::string& dados, std::error_code& erro) {
    switch (Esperar(s, true, milissegundos)) {
    case Pronto::Tempo:
        return Leitura::Nada;
    case Pronto::Erro:
        erro = ErroDoSocket();
        return Leitura::Erro;
    case Pronto::Sim:
        break;
    }
    char bloco[4096];
    int n = ::recv(s, bloco, sizeof bloco, 0);
    if (n > 0) {
        dados.append(bloco, static_cast<std::size_t>(n));
        return Leitura::Dados;
    }
    if (n == 0)
        return Leitura::Fechado;
    if (::WSAGetLastError() == WSAEWOULDBLOCK)
        return Leitura::Nada;
    erro = ErroDoSocket();
    return Leitura::Erro;
}

} // namespace platform::win32
