#include "platform/SerialPort.h"

#include "Win32.h"
#include "platform/ByteReceiver.h"
#include "platform/Clock.h"
#include "platform/NomesDePortas.h"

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
    ComecarALer();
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

std::size_t SerialPort::NaFilaDoSistema() {
    DWORD erros = 0;
    COMSTAT estado{};
    if (::ClearCommError(fEstado->h.get(), &erros, &estado) == 0)
        Falhar("count the input of", win32::UltimoErro());
    return estado.cbInQue;
}

std::size_t SerialPort::EscreverParte(std::string_view dados) {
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
    return escritos;
}

void SerialPort::EsvaziarFilas(bool tambemSaida) {
    const DWORD filas = PURGE_RXABORT | PURGE_RXCLEAR | (tambemSaida ? PURGE_TXABORT | PURGE_TXCLEAR : 0);
    if (::PurgeComm(fEstado->h.get(), filas) == 0)
        Falhar("purge", win32::UltimoErro());
}

std::error_code SerialPort::Liberar() {
    if (!fEstado->h.Fechar())
        return win32::UltimoErro();
    return {};
}

std::string CaminhoDaPortaCom(int numero) {
    // "COM10" and above open only through the device namespace; "COM1" does either way.
    return "\\\\.\\COM" + std::to_string(numero);
}

std::vector<std::string> ListSerialPorts() {
    // The names the serial drivers registered: UARTs, USB adapters and modems, virtual ports.
    return win32::DispositivosDos(L"COM");
}

} // namespace platform
