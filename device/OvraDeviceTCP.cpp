/*
 * Drives a network printer over a TCP socket. Conectar parses and checks the "TCP:" address,
 * stores host and service port, and connects with the given timeout. Sending goes through the base
 * class's EnviarEmPartes, reading picks exact count, terminator or packet, and Desconectar first
 * lets the socket finish its pending output.
 */
#include "OvraDeviceTCP.h"

#include "OvraDevice.h"
#include "platform/Text.h"

#include <algorithm>

TOvraDeviceTCP::TOvraDeviceTCP(TOvraDevice* AOwner) : TOvraDeviceClass(AOwner) {}

int TOvraDeviceTCP::GetMaxSendBandwidth() {
    return fsSocket.MaxBandwidth();
}

// The socket has a single timeout, shared by this getter and the setter below.
int TOvraDeviceTCP::GetTimeOutMilissegundos() {
    return fsSocket.Timeout();
}

void TOvraDeviceTCP::SetMaxSendBandwidth(int AValue) {
    fsSocket.SetMaxBandwidth(AValue);
}

void TOvraDeviceTCP::SetTimeOutMilissegundos(int AValue) {
    fsSocket.SetTimeout(AValue);
}

namespace {

// Accepts at most five digits whose value lies from 1 to 65535: "00080" passes as 80, while
// "65536" and "123456" fail.
bool PortaValida(const std::string& porta) {
    if (porta.size() > 5 || !platform::AllDigits(porta))
        return false;
    int numero = std::stoi(porta);
    return numero >= 1 && numero <= 65535;
}

} // namespace

TOvraEnderecoTCP SepararEnderecoTCP(const std::string& APorta) {
    std::string resto = APorta.size() > 4 ? APorta.substr(4) : std::string();
    TOvraEnderecoTCP e;
    std::size_t separador;
    if (!resto.empty() && resto[0] == '[') {
        // An IPv6 address holds colons of its own, so it comes in brackets.
        std::size_t fecha = resto.find(']');
        e.Host = fecha == std::string::npos ? std::string() : resto.substr(1, fecha - 1);
        separador = fecha == std::string::npos ? std::string::npos : resto.find(':', fecha);
    } else {
        separador = resto.find(':');
        e.Host = resto.substr(0, separador);
    }
    e.Porta = separador == std::string::npos ? std::string("9100") : resto.substr(separador + 1);
    return e;
}

void TOvraDeviceTCP::Conectar(const std::string& APorta, int ATimeOutMilissegundos) {
    // The address is checked before the old socket is closed, so an invalid one throws with the
    // socket untouched.
    TOvraDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    const TOvraEnderecoTCP endereco = SepararEnderecoTCP(APorta);
    const std::string& host = endereco.Host;
    const std::string& porta = endereco.Porta;
    // A service port longer than five digits or with letters would otherwise be cut or looked up
    // as a name, and the receipt would go somewhere else.
    if (host.empty() || !PortaValida(porta))
        throw EOvraDevice("Endereço TCP inválido [" + APorta + "]");
    fsIP = host;
    fsPorta = porta;
    std::error_code ignorado;
    fsSocket.Close(ignorado);
    GravaLog("  IP:" + fsIP + ", Porta:" + fsPorta + ")");
    fsSocket.SetTimeout(ATimeOutMilissegundos);
    // Input left over is purged right after connecting, so the first read sees only the answer to
    // what is sent next.
    fsSocket.Connect(fsIP, fsPorta);
    fsSocket.PurgeInput();
}

void TOvraDeviceTCP::Desconectar(bool IgnorarErros) {
    TOvraDeviceClass::Desconectar(IgnorarErros);
    // Bytes the printer never acknowledged are a receipt not printed: that is reported whatever
    // the caller asked to ignore about closing.
    try {
        fsSocket.Finish();
    } catch (...) {
        std::error_code ignorado;
        fsSocket.Close(ignorado);
        throw;
    }
    if (IgnorarErros) {
        std::error_code ignorado;
        fsSocket.Close(ignorado);
    } else {
        fsSocket.Close();
    }
}

int TOvraDeviceTCP::BytesParaLer() {
    return static_cast<int>(std::min<std::size_t>(fsSocket.BytesWaiting(), INT32_MAX));
}

void TOvraDeviceTCP::EnviaString(const std::string& AString) {
    GravaLog("  TOvraDeviceTCP.EnviaString");
    // EnviarEmPartes of the base class decides the pieces; each Send writes one of them.
    EnviarEmPartes(AString, [this](const std::string& parte) { fsSocket.Send(parte); });
}

void TOvraDeviceTCP::EnviaByte(std::uint8_t AByte) {
    fsSocket.SendByte(static_cast<char>(AByte));
}

std::string TOvraDeviceTCP::LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) {
    if (NumBytes >= 1)
        return fsSocket.RecvExact(static_cast<std::size_t>(NumBytes), ATimeOutMilissegundos);
    if (!Terminador.empty())
        return fsSocket.RecvUntil(Terminador, ATimeOutMilissegundos);
    return fsSocket.RecvPacket(ATimeOutMilissegundos);
}

std::uint8_t TOvraDeviceTCP::LeByte(int ATimeOutMilissegundos) {
    return static_cast<std::uint8_t>(fsSocket.RecvByte(ATimeOutMilissegundos));
}

void TOvraDeviceTCP::Limpar() {
    fsSocket.PurgeInput();
}
