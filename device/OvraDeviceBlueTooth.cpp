/*
 * Carries a paired Bluetooth printer's traffic over a socket. AcharPortasBlueTooth lists the
 * paired devices, keeps only those whose class has both imaging bits unless TodasPortas is set,
 * and records them for UltimosDispositivos. Conectar lists the paired devices again and picks the
 * one whose name follows "BTH:". It keeps that device in fsDevice, gives the socket the connect
 * time-out, and links through ConectarSocket when it is set or by address otherwise. Listing and
 * connecting both require permission from the adapter first. Sends, reads, purges and byte counts
 * all go to that one socket.
 */
#include "OvraDeviceBlueTooth.h"

#include "OvraDevice.h"

#include <algorithm>

namespace {

// Bits 9 and 10 of the class of device: both are set in the imaging major class that printers
// report (and in no other major class but the uncategorised one).
constexpr std::uint32_t kClasseImagem = (1u << 9) | (1u << 10);

} // namespace

TOvraDeviceBlueTooth::TOvraDeviceBlueTooth(TOvraDevice* AOwner) : TOvraDeviceClass(AOwner) {}

int TOvraDeviceBlueTooth::GetTimeOutMilissegundos() {
    return fsSocket.Timeout();
}

void TOvraDeviceBlueTooth::SetTimeOutMilissegundos(int AValue) {
    fsSocket.SetTimeout(AValue);
}

bool TOvraDeviceBlueTooth::PedirPermissoes() {
    fsPermitido = fsAdapter.Permitido();
    return fsPermitido;
}

void TOvraDeviceBlueTooth::ExigirPermissao() {
    if (!PedirPermissoes())
        throw EOvraDevice("Sem Permissão para acesso a Dispositivos BlueTooth");
}

void TOvraDeviceBlueTooth::AcharPortasBlueTooth(std::vector<std::string>& AStringList, bool TodasPortas) {
    GravaLog("AcharPortasBlueTooth");
    // Cleared before the permission check, so a refusal or an adapter that is off leaves an empty
    // list instead of the previous listing.
    fsUltimos.clear();
    ExigirPermissao();
    bool ligado = false;
    try {
        ligado = fsAdapter.Ligar();
    } catch (const std::exception& e) {
        // No Bluetooth service: the same as an adapter that is off.
        GravaLog(std::string("  ") + e.what());
    }
    GravaLog(ligado ? "BlueTooth Conectado!" : "BlueTooth Desconetado!");
    if (!ligado)
        return;
    for (platform::BluetoothDevice& d : fsAdapter.Dispositivos())
        if (d.pareado && (TodasPortas || (d.classe & kClasseImagem) == kClasseImagem)) {
            AStringList.push_back("BTH:" + d.nome);
            // The name is read for the port string before the device is moved into fsUltimos.
            fsUltimos.push_back(std::move(d));
        }
}

void TOvraDeviceBlueTooth::Conectar(const std::string& APorta, int ATimeOutMilissegundos) {
    TOvraDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    ExigirPermissao();
    // Drops the first four characters without checking them. "BTH:Impressora" gives "Impressora";
    // "BTH:" or anything shorter gives an empty name, which is rejected below.
    std::string nome = APorta.size() > 4 ? APorta.substr(4) : std::string();
    std::vector<platform::BluetoothDevice> dispositivos;
    try {
        // If listing fails, the list stays empty, so the failure surfaces as the not-found error
        // below.
        dispositivos = fsAdapter.Dispositivos();
    } catch (const std::exception& e) {
        GravaLog(std::string("  ") + e.what());
    }
    // An exact, case-sensitive name match; of two paired devices with the same name, the first is
    // used.
    auto d = std::find_if(dispositivos.begin(), dispositivos.end(),
                          [&](const platform::BluetoothDevice& x) { return x.pareado && x.nome == nome; });
    if (nome.empty() || d == dispositivos.end())
        throw EOvraDevice("Dispositivo [" + APorta + "] não encontrado ou não pareado");
    fsDevice = *d;
    GravaLog("  Endereco: " + fsDevice.endereco);
    // The connect time-out replaces any value set earlier through SetTimeOutMilissegundos.
    fsSocket.SetTimeout(ATimeOutMilissegundos);
    try {
        if (ConectarSocket)
            ConectarSocket(fsSocket, fsDevice);
        else
            fsSocket.Connect(fsDevice.endereco);
    } catch (const std::exception& e) {
        // The operator sees which printer failed; the system's reason stays in the log.
        GravaLog(std::string("  ") + e.what());
        throw EOvraDevice("Erro ao conectar com Dispositivo [" + fsDevice.nome + "]");
    }
}

void TOvraDeviceBlueTooth::Desconectar(bool IgnorarErros) {
    // The base only logs; the socket is closed afterwards, and its error is rethrown unless
    // IgnorarErros is set.
    TOvraDeviceClass::Desconectar(IgnorarErros);
    try {
        fsSocket.Close();
    } catch (...) {
        if (!IgnorarErros)
            throw;
    }
}

int TOvraDeviceBlueTooth::BytesParaLer() {
    // Clamped so that a very large count cannot wrap to a negative int.
    return static_cast<int>(std::min<std::size_t>(fsSocket.BytesWaiting(), INT32_MAX));
}

void TOvraDeviceBlueTooth::EnviaString(const std::string& AString) {
    GravaLog("  TOvraDeviceBlueTooth.EnviaString");
    EnviarEmPartes(AString, [this](const std::string& parte) { fsSocket.Send(parte); });
}

std::string TOvraDeviceBlueTooth::LeString(int ATimeOutMilissegundos, int NumBytes,
                                           const std::string& Terminador) {
    // A byte count wins over a terminator; with neither, whatever arrives next is returned.
    if (NumBytes >= 1)
        return fsSocket.RecvExact(static_cast<std::size_t>(NumBytes), ATimeOutMilissegundos);
    if (!Terminador.empty())
        return fsSocket.RecvUntil(Terminador, ATimeOutMilissegundos);
    return fsSocket.RecvPacket(ATimeOutMilissegundos);
}

std::uint8_t TOvraDeviceBlueTooth::LeByte(int ATimeOutMilissegundos) {
    return static_cast<std::uint8_t>(fsSocket.RecvByte(ATimeOutMilissegundos));
}

void TOvraDeviceBlueTooth::Limpar() {
    // Replaces the base's read-until-empty loop with a direct purge of the socket's input.
    fsSocket.PurgeInput();
}
