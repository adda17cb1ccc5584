/*
 * Drives a USB printer through TOvraWinUSBDevice, which finds the printers and owns the open
 * device. Received bytes pass through the ByteReceiver fsRecebido, which pulls data from the
 * printer on demand and throws a timed-out PlatformError when a read runs out of time. Every read
 * method and BytesParaLer go through that buffer, and Conectar, Desconectar and Limpar clear it.
 */
#include "OvraDeviceWinUSB.h"

#include "OvraDevice.h"
#include "platform/Text.h"

#include <algorithm>

// fsWinUSB's log callback goes to GravaLog; the receiver's first callback reads from the printer
// with a timeout in milliseconds, and its second is called when a read runs out of time.
TOvraDeviceWinUSB::TOvraDeviceWinUSB(TOvraDevice* AOwner)
    : TOvraDeviceClass(AOwner), fsWinUSB([this](const std::string& s) { GravaLog(s); }),
      fsRecebido([this](int ms) { return fsWinUSB.Printer().Receive(ms); },
                 [this](int) {
                     throw platform::PlatformError(
                         "cannot read from USB printer " + fpPorta + ": " +
                             platform::TextoDoErro(std::make_error_code(std::errc::timed_out)),
                         std::make_error_code(std::errc::timed_out));
                 }) {}

int TOvraDeviceWinUSB::GetTimeOutMilissegundos() {
    return fsWinUSB.Printer().Timeout();
}

void TOvraDeviceWinUSB::SetTimeOutMilissegundos(int AValue) {
    fsWinUSB.Printer().SetTimeout(AValue);
}

void TOvraDeviceWinUSB::AcharPortasUSB(std::vector<std::string>& AStringList) {
    fsWinUSB.FindUSBPrinters();
    for (const auto& d : fsWinUSB.DeviceList())
        AStringList.push_back("USB:" + d.DeviceName);
}

void TOvraDeviceWinUSB::Conectar(const std::string& APorta, int ATimeOutMilissegundos) {
    TOvraDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    // A name not starting with "USB", in any case, is used whole. "USB" or "USB:" alone selects
    // the first printer found, a name starting with "\\" is taken as an interface path without
    // searching, and anything else must equal a display name exactly, so "USB:Maker, Model" looks
    // for "Maker, Model".
    std::string resto = APorta;
    if (platform::UpperAscii(APorta.substr(0, 3)) == "USB")
        resto = APorta.size() > 4 ? APorta.substr(4) : std::string();
    std::string caminho;
    if (resto.empty()) {
        fsWinUSB.FindUSBPrinters();
        if (fsWinUSB.DeviceList().empty())
            throw EOvraDevice("Nenhum dispositivo USB encontrado");
        caminho = fsWinUSB.DeviceList().front().DeviceInterface;
    } else if (resto.rfind("\\\\", 0) == 0) {
        caminho = resto;
    } else {
        fsWinUSB.FindUSBPrinters();
        const auto& lista = fsWinUSB.DeviceList();
        auto d = std::find_if(lista.begin(), lista.end(),
                              [&](const TOvraUSBDeviceInfo& x) { return x.DeviceName == resto; });
        if (d == lista.end())
            throw EOvraDevice("Erro, dispositivo [" + resto + "] não encontrado");
        caminho = d->DeviceInterface;
    }
    GravaLog("  DeviceInterface: " + caminho);
    // Bytes buffered from a previous connection are dropped before the new device is opened.
    fsRecebido.Clear();
    fsWinUSB.Printer().SetTimeout(ATimeOutMilissegundos);
    std::error_code erro;
    fsWinUSB.Printer().Open(caminho, erro);
    if (erro)
        throw EOvraDevice("Erro " + platform::TextoDoErro(erro) + " ao abrir o Porta USB " + APorta);
    GravaLog("  Via: " + fsWinUSB.Printer().Via());
}

void TOvraDeviceWinUSB::Desconectar(bool IgnorarErros) {
    TOvraDeviceClass::Desconectar(IgnorarErros);
    // The buffer is cleared even when the close then fails; a close error reaches the caller only
    // when IgnorarErros is false.
    fsRecebido.Clear();
    try {
        fsWinUSB.Printer().Close();
    } catch (...) {
        if (!IgnorarErros)
            throw;
    }
}

int TOvraDeviceWinUSB::BytesParaLer() {
    // Counts only what the receiver has already buffered, not what the device may still hold.
    return static_cast<int>(std::min<std::size_t>(fsRecebido.Pending(), INT32_MAX));
}

void TOvraDeviceWinUSB::EnviaString(const std::string& AString) {
    GravaLog("  TOvraDeviceWinUSB.EnviaString");
    EnviarEmPartes(AString, [this](const std::string& parte) { fsWinUSB.Printer().Write(parte); });
}

std::string TOvraDeviceWinUSB::LeString(int ATimeOutMilissegundos, int NumBytes,
                                        const std::string& Terminador) {
    if (NumBytes >= 1)
        return fsRecebido.Exact(static_cast<std::size_t>(NumBytes), ATimeOutMilissegundos);
    if (!Terminador.empty())
        return fsRecebido.Until(Terminador, ATimeOutMilissegundos);
    return fsRecebido.Packet(ATimeOutMilissegundos);
}

std::uint8_t TOvraDeviceWinUSB::LeByte(int ATimeOutMilissegundos) {
    return static_cast<std::uint8_t>(fsRecebido.Byte(ATimeOutMilissegundos));
}

// Both layers are emptied: the bytes already taken into fsRecebido and the device's own input.
void TOvraDeviceWinUSB::Limpar() {
    fsRecebido.Clear();
    fsWinUSB.Printer().PurgeInput();
}
