// What a Bluetooth serial link is on every system: the error text, the send loop, the reads through
// the byte receiver, purging and closing; the socket calls are the system's (posix/, win32/).

#include "platform/Bluetooth.h"

#include <utility>

namespace platform {

// The receiver gets two callbacks: one that fetches whatever arrives within a time through Chegou,
// and one it calls when time runs out, which throws std::errc::timed_out naming the destination.
BluetoothSocket::BluetoothSocket()
    : fRecebido([this](int ms) { return Chegou(ms); },
                [this](int) { Falhar("read from", std::make_error_code(std::errc::timed_out)); }) {}

BluetoothSocket::~BluetoothSocket() {
    Liberar();
}

// The message reads "cannot <acao> <fDestino>: <system text>", for example "cannot send to
// <fDestino>: ...", and the same code travels in the PlatformError.
void BluetoothSocket::Falhar(const std::string& acao, std::error_code codigo) {
    throw PlatformError("cannot " + acao + " " + fDestino + ": " + TextoDoErro(codigo), codigo);
}

bool BluetoothSocket::IsConnected() const {
    return fSoquete != -1;
}

void BluetoothSocket::Recomecar(const std::string& destino) {
    Liberar();
    fRecebido.Clear();
    fDestino = destino;
}

// std::exchange sets fSoquete to -1 before Fechar runs, so even a failed close leaves the object
// unconnected and the destructor never closes the same socket twice.
std::error_code BluetoothSocket::Liberar() {
    if (fSoquete == -1)
        return {};
    return Fechar(std::exchange(fSoquete, -1));
}

// Recomecar drops any earlier socket and its buffered bytes first, so nothing from an old link is
// read on the adopted one.
void BluetoothSocket::Adopt(std::intptr_t soquete, const std::string& nome) {
    Recomecar(nome);
    fSoquete = soquete;
    NaoBloquear();
}

void BluetoothSocket::Connect(const std::string& endereco) {
    std::error_code erro;
    Connect(endereco, erro);
    if (erro)
        Falhar("connect to", erro);
}

ByteReceiver& BluetoothSocket::Recebido() {
    if (!IsConnected())
        Falhar("read from", std::make_error_code(std::errc::not_connected));
    return fRecebido;
}

void BluetoothSocket::Send(std::string_view dados) {
    if (!IsConnected())
        Falhar("send to", std::make_error_code(std::errc::not_connected));
    std::size_t enviados = 0;
    // Each pass sends from the first byte not yet taken, since EnviarParte may take only part of
    // what it is given.
    while (enviados < dados.size())
        enviados += EnviarParte(dados.substr(enviados));
}

std::string BluetoothSocket::RecvPacket(int milissegundos) {
    return Recebido().Packet(milissegundos);
}

std::string BluetoothSocket::RecvExact(std::size_t n, int milissegundos) {
    return Recebido().Exact(n, milissegundos);
}

std::string BluetoothSocket::RecvUntil(std::string_view terminador, int milissegundos) {
    return Recebido().Until(terminador, milissegundos);
}

char BluetoothSocket::RecvByte(int milissegundos) {
    return Recebido().Byte(milissegundos);
}

std::size_t BluetoothSocket::BytesWaiting() {
    if (!IsConnected())
        return 0;
    // Counts both what the receiver already holds and what the system still queues.
    return fRecebido.Pending() + NaFilaDoSistema();
}

void BluetoothSocket::PurgeInput() {
    fRecebido.Clear();
    if (IsConnected())
        DescartarEntrada();
}

void BluetoothSocket::Close() {
    // Buffered bytes are dropped even when closing fails; with no socket Liberar returns an empty
    // code, so closing twice throws nothing.
    fRecebido.Clear();
    if (std::error_code erro = Liberar())
        Falhar("close", erro);
}

} // namespace platform
