#pragma once

#include "PlatformError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

class ByteReceiver;

// A TCP client connection. Every operation but the ones taking an error_code throws PlatformError
// with the system's text; a read that finds no data in time fails with std::errc::timed_out, and
// one that finds the peer gone with std::errc::connection_reset.
class TcpSocket {
public:
    TcpSocket();
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Tries each address of the host in turn, each within the connection time-out.
    void Connect(const std::string& host, const std::string& porta);
    void Connect(const std::string& host, const std::string& porta, std::error_code& erro);
    bool IsConnected() const;

    // Sends everything; waits at most the time-out for the peer to take each part.
    void Send(std::string_view dados);
    void SendByte(char byte);

    std::string RecvPacket(int milissegundos);
    std::string RecvExact(std::size_t n, int milissegundos);
    std::string RecvUntil(std::string_view terminador, int milissegundos);
    char RecvByte(int milissegundos);

    // Received bytes not read yet, including those this object keeps from an earlier read.
    std::size_t BytesWaiting();
    // Drops received input; what was sent is not taken back.
    void PurgeInput();

    // Ends the sending side and waits, up to the time-out, until the peer has acknowledged every
    // byte sent. Fails when it has not by then (std::errc::timed_out), or when the peer reset the
    // connection: in both cases part of what was sent may never have arrived. What the peer says
    // meanwhile is read and dropped (unread input would turn the close into a reset). Nothing can
    // be sent or read afterwards but Close.
    void Finish();
    void Finish(std::error_code& erro);

    // Finishes (unless already done) and releases the connection. A failure to deliver is reported
    // as Finish reports it, before any failure of the close itself.
    void Close();
    void Close(std::error_code& erro);

    // Connection and send time-out.
    int Timeout() const { return fTempo; }
    void SetTimeout(int milissegundos) { fTempo = milissegundos; }
    // Bytes per second; 0 is unlimited.
    int MaxBandwidth() const { return fLimite; }
    void SetMaxBandwidth(int bytesPorSegundo) { fLimite = bytesPorSegundo < 0 ? 0 : bytesPorSegundo; }

private:
    friend class TcpListener;

    [[noreturn]] void Falhar(const std::string& acao, std::error_code codigo);
    void ComecarALer();
    // Takes a connection a listener accepted (the system's socket), from the peer `origem`.
    void Adotar(std::intptr_t soquete, const std::string& origem);
    ByteReceiver& Recebido();
    void Fechar(std::error_code& entrega, std::error_code& fechamento);

    // The socket's own work, written for each system.
    // What arrives within the time (empty when nothing did); throws when the peer is gone.
    std::string Chegou(int milissegundos);
    // Waits up to the time-out for the system to take bytes, and sends what it takes (maybe none).
    std::size_t EnviarParte(std::string_view parte);
    std::size_t NaFilaDoSistema();
    void DescartarEntrada();
    // Shuts the sending side and waits until the peer has acknowledged every byte (see Finish).
    std::error_code EntregarTudo();
    // Releases the socket.
    std::error_code Liberar();

    struct Estado;
    std::unique_ptr<Estado> fEstado;
    std::unique_ptr<ByteReceiver> fRecebido;
    bool fTerminado = false; // the sending side was shut down
    std::string fDestino;
    int fTempo = 3000;
    int fLimite = 0;
};

} // namespace platform
