// What a TCP connection is on every system: the error text, the paced send loop, the reads through
// the byte receiver, finishing and closing in order; the socket calls are the system's (posix/,
// win32/).

#include "platform/TcpSocket.h"

#include "platform/ByteReceiver.h"
#include "platform/Clock.h"

#include <algorithm>

namespace platform {

void TcpSocket::Falhar(const std::string& acao, std::error_code codigo) {
    throw PlatformError("cannot " + acao + " " + fDestino + ": " + TextoDoErro(codigo), codigo);
}

// The throwing form runs the error_code form and turns any failure into a PlatformError that names
// the destination, so both share one connect path.
void TcpSocket::Connect(const std::string& host, const std::string& porta) {
    std::error_code erro;
    Connect(host, porta, erro);
    if (erro)
        Falhar("connect to", erro);
}

// Each connection gets a new ByteReceiver. Its reads pull data through Chegou, and its second
// callback throws timed_out through Falhar. fTerminado is cleared so the new connection can be
// finished once.
void TcpSocket::ComecarALer() {
    fTerminado = false;
    fRecebido = std::make_unique<ByteReceiver>(
        [this](int ms) { return Chegou(ms); },
        [this](int) { Falhar("read from", std::make_error_code(std::errc::timed_out)); });
}

// Reads on an unconnected socket fail here with not_connected, before the receiver is touched.
ByteReceiver& TcpSocket::Recebido() {
    if (!IsConnected())
        Falhar("read from", std::make_error_code(std::errc::not_connected));
    return *fRecebido;
}

void TcpSocket::Send(std::string_view dados) {
    if (!IsConnected())
        Falhar("send to", std::make_error_code(std::errc::not_connected));
    // Pacing example, treating ticks as milliseconds: with fLimite 1000, after 300 bytes the next
    // part is due at inicio + 300*1000/1000 = inicio + 300 ms and holds max(1, 100) = 100 bytes.
    // With fLimite 5, each part is max(1, 0) = 1 byte, one every 200 ms.
    std::uint64_t inicio = CurrentClock().Ticks();
    std::size_t enviados = 0;
    while (enviados < dados.size()) {
        std::string_view parte = dados.substr(enviados);
        if (fLimite > 0) {
            // Hold back until the rate allows the bytes already sent, then send a tenth of a second's worth.
            std::uint64_t devido = inicio + enviados * 1000 / static_cast<std::uint64_t>(fLimite);
            std::uint64_t agora = CurrentClock().Ticks();
            if (devido > agora)
                CurrentClock().Dormir(static_cast<std::uint32_t>(devido - agora));
            parte = parte.substr(0, std::max<std::size_t>(1, static_cast<std::size_t>(fLimite) / 10));
        }
        // EnviarParte may take none of the part; the loop then asks again, ending only when every
        // byte is sent or a failure throws.
        enviados += EnviarParte(parte);
    }
}

void TcpSocket::SendByte(char byte) {
    Send(std::string_view(&byte, 1));
}

std::string TcpSocket::RecvPacket(int milissegundos) {
    return Recebido().Packet(milissegundos);
}

std::string TcpSocket::RecvExact(std::size_t n, int milissegundos) {
    return Recebido().Exact(n, milissegundos);
}

std::string TcpSocket::RecvUntil(std::string_view terminador, int milissegundos) {
    return Recebido().Until(terminador, milissegundos);
}

char TcpSocket::RecvByte(int milissegundos) {
    return Recebido().Byte(milissegundos);
}

std::size_t TcpSocket::BytesWaiting() {
    if (!IsConnected())
        return 0;
    return fRecebido->Pending() + NaFilaDoSistema();
}

void TcpSocket::PurgeInput() {
    if (!IsConnected())
        return;
    // Both layers are emptied: first the bytes the receiver holds from earlier reads, then the
    // system's queue.
    fRecebido->Clear();
    DescartarEntrada();
}

void TcpSocket::Finish() {
    std::error_code erro;
    Finish(erro);
    if (erro)
        Falhar("send to", erro);
}

void TcpSocket::Finish(std::error_code& erro) {
    erro.clear();
    if (!IsConnected() || fTerminado)
        return;
    // The flag is set before delivery, so a failed delivery is not attempted again by a later
    // Finish or Close. An unconnected socket reports no error.
    fTerminado = true;
    erro = EntregarTudo();
}

void TcpSocket::Fechar(std::error_code& entrega, std::error_code& fechamento) {
    fechamento.clear();
    Finish(entrega);
    if (!IsConnected())
        return;
    fTerminado = false;
    // The receiver is dropped before the socket is released. The close's own failure goes to
    // fechamento, kept apart from the delivery error.
    fRecebido.reset();
    fechamento = Liberar();
}

void TcpSocket::Close() {
    std::error_code entrega, fechamento;
    Fechar(entrega, fechamento);
    if (entrega)
        Falhar("send to", entrega);
    if (fechamento)
        Falhar("close", fechamento);
}

void TcpSocket::Close(std::error_code& erro) {
    std::error_code entrega, fechamento;
    Fechar(entrega, fechamento);
    // The delivery error wins over the close error, just as in the throwing Close.
    erro = entrega ? entrega : fechamento;
}

} // namespace platform
