#pragma once

#include "OvraDeviceClass.h"
#include "platform/Bluetooth.h"

#include <functional>
#include <string>
#include <vector>

// A printer paired over Bluetooth, reached through its serial port service: "BTH:" + the name the
// system shows for it.
class TOvraDeviceBlueTooth : public TOvraDeviceClass {
public:
    // Makes the link to the chosen device within the socket's time-out.
    using TConectarSocket = std::function<void(platform::BluetoothSocket&, const platform::BluetoothDevice&)>;

    explicit TOvraDeviceBlueTooth(TOvraDevice* AOwner);

    std::string ClassName() const override { return "TOvraDeviceBlueTooth"; }

    int GetTimeOutMilissegundos() override;
    void SetTimeOutMilissegundos(int AValue) override;
    bool PedirPermissoes() override;
    void Conectar(const std::string& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    int BytesParaLer() override;
    void EnviaString(const std::string& AString) override;
    std::string LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) override;
    std::uint8_t LeByte(int ATimeOutMilissegundos) override;
    void Limpar() override;

    // "BTH:" + the name of each paired device; only printers (the imaging class bits) unless
    // `TodasPortas`.
    void AcharPortasBlueTooth(std::vector<std::string>& AStringList, bool TodasPortas);

    // The paired devices the last listing found.
    const std::vector<platform::BluetoothDevice>& UltimosDispositivos() const { return fsUltimos; }

    platform::BluetoothAdapter& Adapter() { return fsAdapter; }
    platform::BluetoothSocket& Socket() { return fsSocket; }
    const platform::BluetoothDevice& Dispositivo() const { return fsDevice; }
    bool Permitido() const { return fsPermitido; }

    // How the link is made: the device's serial port service over RFCOMM unless replaced.
    TConectarSocket ConectarSocket;

private:
    void ExigirPermissao();

    platform::BluetoothAdapter fsAdapter;
    platform::BluetoothSocket fsSocket;
    platform::BluetoothDevice fsDevice;
    std::vector<platform::BluetoothDevice> fsUltimos;
    bool fsPermitido = false;
};
