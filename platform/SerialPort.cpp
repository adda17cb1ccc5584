// What a serial port is on every system: the error text, the status calls, paced writes, the reads
// through the byte receiver, purging and closing in order; the port's own calls
// are the system's (posix/, win32/).

#include "platform/SerialPort.h"

#include "platform/ByteReceiver.h"
#include "platform/Clock.h"

#include <algorithm>

namespace platform {

// Records the code before throwing, so LastError still reports the failure after the exception is
// caught.
void SerialPort::Falhar(const std::string& acao, std::error_code codigo) {
    fUltimoErro = codigo;
    throw SerialError("cannot " + acao + " serial port '" + fNome + "': " + TextoDoErro(codigo), codigo);
}

void SerialPort::Status(THookSerialReason motivo, const std::string& valor) {
    if (OnStatus)
        OnStatus(*this, motivo, valor);
}

void SerialPort::Open(const std::string& nome) {
    std::error_code erro;
    Open(nome, erro);
    if (erro)
        Falhar("open", erro);
}

void SerialPort::ComecarALer() {
    // The receiver pulls data through Chegou and calls back on a time-out, which throws
    // SerialError with std::errc::timed_out. A fresh receiver for each opening drops bytes kept
    // from an earlier connection.
    fRecebido = std::make_unique<ByteReceiver>(
        [this](int ms) { return Chegou(ms); },
        [this](int) { Falhar("read from", std::make_error_code(std::errc::timed_out)); });
    fUltimoErro.clear();
    Status(HR_Connect, fNome);
}

// Reads on a closed port fail with bad_file_descriptor before the receiver is used.
ByteReceiver& SerialPort::Recebido() {
    if (!IsOpen())
        Falhar("read from", std::make_error_code(std::errc::bad_file_descriptor));
    return *fRecebido;
}

std::size_t SerialPort::BytesWaiting() {
    if (!IsOpen())
        return 0;
    // Counts the bytes the receiver already holds plus those still in the system's queue.
    return fRecebido->Pending() + NaFilaDoSistema();
}

int SerialPort::SendBuffer(std::string_view dados) {
    if (!IsOpen())
        Falhar("write to", std::make_error_code(std::errc::bad_file_descriptor));
    if (dados.empty())
        return 0;
    if (fLimite > 0) {
        // At most a tenth of a second's worth per call, then the pause that keeps the rate.
        std::size_t porVez = std::max<std::size_t>(1, static_cast<std::size_t>(fLimite) / 10);
        dados = dados.substr(0, porVez);
    }
    Status(HR_CanWrite, std::to_string(fTempoEscrita));
    const std::size_t escritos = EscreverParte(dados);
    // When the port took nothing in time, no count or pause is reported and the caller sees 0.
    if (escritos == 0)
        return 0;
    Status(HR_WriteCount, std::to_string(escritos));
    if (fLimite > 0) {
        // The pause is in milliseconds for the bytes actually written: 960 bytes at 9600 per
        // second gives 100 ms, and 1 byte at 5 per second gives 200 ms.
        auto pausa = static_cast<std::uint32_t>(escritos * 1000 / static_cast<std::size_t>(fLimite));
        Status(HR_Wait, std::to_string(pausa));
        CurrentClock().Dormir(pausa);
    }
    return static_cast<int>(escritos);
}

void SerialPort::SendByte(char byte) {
    if (SendBuffer(std::string_view(&byte, 1)) != 1)
        Falhar("write to", std::make_error_code(std::errc::timed_out));
}

std::string SerialPort::RecvPacket(int milissegundos) {
    return Recebido().Packet(milissegundos);
}

std::string SerialPort::RecvExact(std::size_t n, int milissegundos) {
    return Recebido().Exact(n, milissegundos);
}

std::string SerialPort::RecvUntil(std::string_view terminador, int milissegundos) {
    return Recebido().Until(terminador, milissegundos);
}

char SerialPort::RecvByte(int milissegundos) {
    return Recebido().Byte(milissegundos);
}

void SerialPort::PurgeInput() {
    if (!IsOpen())
        return;
    fRecebido->Clear();
    EsvaziarFilas(false);
}

void SerialPort::Purge() {
    if (!IsOpen())
        return;
    fRecebido->Clear();
    EsvaziarFilas(true);
}

void SerialPort::Close() {
    std::error_code erro;
    Close(erro);
    if (erro)
        Falhar("close", erro);
}

void SerialPort::Close(std::error_code& erro) {
    erro.clear();
    if (!IsOpen())
        return;
    // The receiver goes first, as its callbacks reach into this port. The close is reported even
    // when releasing failed, and that error stays in LastError.
    fRecebido.reset();
    erro = Liberar();
    if (erro)
        fUltimoErro = erro;
    Status(HR_SerialClose, fNome);
}

} // namespace platform
