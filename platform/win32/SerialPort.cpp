#include "platform/SerialPort.h"

#include "Win32.h"
#include "platform/ByteReceiver.h"
#include "platform/Clock.h"

#include <algorithm>

namespace platform {

namespace {

bool ErroEntre(std::error_code c, std::initializer_list<std::errc> codigos) {
    return std::any_of(codigos.begin(), codigos.end(), [&](std::errc e) { return c == e; });
}

} // namespace

bool SerialError::PortaInexistente() const {
    return ErroEntre(Codigo(), {std::errc::no_such_file_or_directory, std::errc::no_such_device});
}

bool SerialError::AcessoNegado() const {
    return ErroEntre(Codigo(), {std::errc::permission_denied, std::errc::device_or_resource_busy});
}

struct SerialPort::Estado {
    win32::Handle h;
    std::unique_ptr<ByteReceiver> recebido;
    DWORD tempoLeitura = MAXDWORD - 1; // the read time-out in force, so it is set only when it changes
};

SerialPort::SerialPort() : fEstado(std::make_unique<Estado>()) {}

SerialPort::~SerialPort() {
    std::error_code ignorado;
    Close(ignorado);
}

bool SerialPort::IsOpen() const {
    return fEstado->h.Valido();
}

void SerialPort::Falhar(const std::string& acao, std::error_code codigo) {
    fUltimoErro = codigo;
    throw SerialError("cannot " + acao + " serial port '" + fNome + "': " + codigo.message(), codigo);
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

void SerialPort::Open(const std::string& nome, std::error_code& erro) {
    erro.clear();
    std::error_code ignorado;
    Close(ignorado);
    fNome = nome;
    // Share mode 0: the port is ours alone; a second open, ours or another program's, is refused.
    win32::Handle h(::CreateFileW(win32::Largo(SerialPortPath(nome)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h.Valido()) {
        erro = win32::UltimoErro();
        fUltimoErro = erro;
        return;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (::GetCommState(h.get(), &dcb) == 0) {
        erro = win32::UltimoErro(); // a file, not a port
        fUltimoErro = erro;
        return;
    }
    fEstado->h = std::move(h);
    fEstado->tempoLeitura = MAXDWORD - 1;
    fEstado->recebido = std::make_unique<ByteReceiver>(
        [this](int ms) { return Chegou(ms); },
        [this](int) { Falhar("read from", std::make_error_code(std::errc::timed_out)); });
    fUltimoErro.clear();
    Status(HR_Connect, nome);
}

namespace {

// A read returns at once with whatever is there; when nothing is, it waits up to `milissegundos`
// for the first byte and returns with what came.
COMMTIMEOUTS Tempos(DWORD milissegundos, DWORD escrita) {
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    if (milissegundos > 0) {
        t.ReadTotalTimeoutMultiplier = MAXDWORD;
        t.ReadTotalTimeoutConstant = std::min<DWORD>(milissegundos, MAXDWORD - 1);
    }
    t.WriteTotalTimeoutConstant = escrita;
    return t;
}

} // namespace

std::string SerialPort::Chegou(int milissegundos) {
    Status(HR_CanRead, std::to_string(milissegundos));
    const DWORD tempo = static_cast<DWORD>(milissegundos < 0 ? 0 : milissegundos);
    if (tempo != fEstado->tempoLeitura) {
        COMMTIMEOUTS t = Tempos(tempo, static_cast<DWORD>(fTempoEscrita < 0 ? 0 : fTempoEscrita));
        if (::SetCommTimeouts(fEstado->h.get(), &t) == 0)
            Falhar("read from", win32::UltimoErro());
        fEstado->tempoLeitura = tempo;
    }
    char bloco[4096];
    DWORD lidos = 0;
    if (::ReadFile(fEstado->h.get(), bloco, sizeof bloco, &lidos, nullptr) == 0)
        Falhar("read from", win32::UltimoErro());
    if (lidos == 0)
        return {};
    Status(HR_ReadCount, std::to_string(lidos));
    return std::string(bloco, lidos);
}

void SerialPort::Configure(const SerialConfig& config) {
    if (!IsOpen())
        Falhar("configure", std::make_error_code(std::errc::bad_file_descriptor));
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (::GetCommState(fEstado->h.get(), &dcb) == 0)
        Falhar("configure", win32::UltimoErro());
    // Any rate the driver takes, not only the standard ones.
    dcb.BaudRate = static_cast<DWORD>(config.baud);
    dcb.fBinary = TRUE;
    dcb.ByteSize = static_cast<BYTE>(config.dataBits >= 5 && config.dataBits <= 8 ? config.dataBits : 8);
    switch (config.parity) {
    case 'O':
        dcb.Parity = ODDPARITY;
        break;
    case 'E':
        dcb.Parity = EVENPARITY;
        break;
    case 'M':
        dcb.Parity = MARKPARITY;
        break;
    case 'S':
        dcb.Parity = SPACEPARITY;
        break;
    default:
        dcb.Parity = NOPARITY;
        break;
    }
    dcb.fParity = dcb.Parity != NOPARITY;
    // One and a half stop bits exist only with five data bits; with more, two is the nearest that a
    // printer set to 1.5 still reads.
    if (config.stop == 1)
        dcb.StopBits = dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
    else
        dcb.StopBits = config.stop == 2 ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fOutxCtsFlow = config.hardFlow;
    dcb.fRtsControl = config.hardFlow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fOutX = config.softFlow;
    dcb.fInX = config.softFlow;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (::SetCommState(fEstado->h.get(), &dcb) == 0)
        Falhar("configure", win32::UltimoErro());
}

namespace {
// A port without modem lines (some adapters, a virtual port) answers the line functions with these.
bool SemLinhasDeModem(DWORD erro) {
    return erro == ERROR_INVALID_FUNCTION || erro == ERROR_NOT_SUPPORTED || erro == ERROR_INVALID_PARAMETER;
}
} // namespace

void SerialPort::SetRTS(bool ligado) {
    if (::EscapeCommFunction(fEstado->h.get(), ligado ? SETRTS : CLRRTS) == 0 &&
        !SemLinhasDeModem(::GetLastError()))
        Falhar("set RTS on", win32::UltimoErro());
}

void SerialPort::SetDTR(bool ligado) {
    if (::EscapeCommFunction(fEstado->h.get(), ligado ? SETDTR : CLRDTR) == 0 &&
        !SemLinhasDeModem(::GetLastError()))
        Falhar("set DTR on", win32::UltimoErro());
}

bool SerialPort::CTS() {
    DWORD linhas = 0;
    if (::GetCommModemStatus(fEstado->h.get(), &linhas) == 0) {
        if (SemLinhasDeModem(::GetLastError()))
            return true;
        Falhar("read CTS of", win32::UltimoErro());
    }
    return (linhas & MS_CTS_ON) != 0;
}

bool SerialPort::DSR() {
    DWORD linhas = 0;
    if (::GetCommModemStatus(fEstado->h.get(), &linhas) == 0) {
        if (SemLinhasDeModem(::GetLastError()))
            return true;
        Falhar("read DSR of", win32::UltimoErro());
    }
    return (linhas & MS_DSR_ON) != 0;
}

std::size_t SerialPort::BytesWaiting() {
    if (!IsOpen())
        return 0;
    DWORD erros = 0;
    COMSTAT estado{};
    if (::ClearCommError(fEstado->h.get(), &erros, &estado) == 0)
        Falhar("count the input of", win32::UltimoErro());
    return fEstado->recebido->Pending() + estado.cbInQue;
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
    // The write time-out is part of the port's time-outs; the read side keeps its own.
    COMMTIMEOUTS t = Tempos(fEstado->tempoLeitura == MAXDWORD - 1 ? 0 : fEstado->tempoLeitura,
                            static_cast<DWORD>(fTempoEscrita < 0 ? 0 : fTempoEscrita));
    if (::SetCommTimeouts(fEstado->h.get(), &t) == 0)
        Falhar("write to", win32::UltimoErro());
    DWORD escritos = 0;
    if (::WriteFile(fEstado->h.get(), dados.data(), static_cast<DWORD>(dados.size()), &escritos, nullptr) ==
            0 &&
        ::GetLastError() != ERROR_TIMEOUT)
        Falhar("write to", win32::UltimoErro());
    if (escritos == 0)
        return 0;
    Status(HR_WriteCount, std::to_string(escritos));
    if (fLimite > 0) {
        auto pausa = static_cast<std::uint32_t>(escritos * 1000 / static_cast<DWORD>(fLimite));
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
    if (!IsOpen())
        Falhar("read from", std::make_error_code(std::errc::bad_file_descriptor));
    return fEstado->recebido->Packet(milissegundos);
}

std::string SerialPort::RecvExact(std::size_t n, int milissegundos) {
    if (!IsOpen())
        Falhar("read from", std::make_error_code(std::errc::bad_file_descriptor));
    return fEstado->recebido->Exact(n, milissegundos);
}

std::string SerialPort::RecvUntil(std::string_view terminador, int milissegundos) {
    if (!IsOpen())
        Falhar("read from", std::make_error_code(std::errc::bad_file_descriptor));
    return fEstado->recebido->Until(terminador, milissegundos);
}

char SerialPort::RecvByte(int milissegundos) {
    if (!IsOpen())
        Falhar("read from", std::make_error_code(std::errc::bad_file_descriptor));
    return fEstado->recebido->Byte(milissegundos);
}

void SerialPort::PurgeInput() {
    if (!IsOpen())
        return;
    fEstado->recebido->Clear();
    if (::PurgeComm(fEstado->h.get(), PURGE_RXABORT | PURGE_RXCLEAR) == 0)
        Falhar("purge", win32::UltimoErro());
}

void SerialPort::Purge() {
    if (!IsOpen())
        return;
    fEstado->recebido->Clear();
    if (::PurgeComm(fEstado->h.get(), PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR) == 0)
        Falhar("purge", win32::UltimoErro());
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
    fEstado->recebido.reset();
    if (!fEstado->h.Fechar()) {
        erro = win32::UltimoErro();
        fUltimoErro = erro;
    }
    Status(HR_SerialClose, fNome);
}

std::string SerialPortPath(const std::string& nome) {
    // "COM10" and above open only through the device namespace; "COM1" does either way.
    if (nome.size() > 3 && (nome[0] == 'C' || nome[0] == 'c') && (nome[1] == 'O' || nome[1] == 'o') &&
        (nome[2] == 'M' || nome[2] == 'm')) {
        int numero = 0;
        bool soDigitos = true;
        for (std::size_t i = 3; i < nome.size() && soDigitos; ++i) {
            if (nome[i] < '0' || nome[i] > '9' || numero > 9999)
                soDigitos = false;
            else
                numero = numero * 10 + (nome[i] - '0');
        }
        if (soDigitos && numero >= 1)
            return "\\\\.\\COM" + std::to_string(numero);
    }
    return nome;
}

std::vector<std::string> ListSerialPorts() {
    // The names the serial drivers registered: UARTs, USB adapters and modems, virtual ports.
    return win32::DispositivosDos(L"COM");
}

} // namespace platform
