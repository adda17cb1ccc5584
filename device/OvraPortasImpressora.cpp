/*
 * Builds the list for the printer search by asking the device for each kind of port in turn and
 * tagging each name with its type. USB and Bluetooth entries get a Descricao by matching the name
 * against the device lists those searches just filled, while serial, parallel and spooler entries
 * leave it empty.
 */
#include "OvraPortasImpressora.h"

#include "OvraDeviceBlueTooth.h"
#include "OvraDeviceWinUSB.h"

namespace {

void Acrescentar(std::vector<TOvraPortaImpressora>& lista, const std::vector<std::string>& portas,
                 TOvraDeviceType tipo) {
    for (const std::string& p : portas)
        lista.push_back({p, tipo, {}});
}

} // namespace

std::vector<TOvraPortaImpressora> ProcurarPortasImpressora(TOvraDevice& ADevice, int UltimaPortaSerial) {
    std::vector<TOvraPortaImpressora> lista;
    std::vector<std::string> portas;
    ADevice.AcharPortasSeriais(portas, UltimaPortaSerial);
    Acrescentar(lista, portas, dtSerial);
    portas.clear();
    ADevice.AcharPortasParalelas(portas);
    Acrescentar(lista, portas, dtParallel);

    portas.clear();
    ADevice.AcharPortasUSB(portas);
    for (const std::string& p : portas) {
        TOvraPortaImpressora porta{p, dtUSB, {}};
        // When two devices give the same name, the last match sets the description.
        for (const TOvraUSBDeviceInfo& d : ADevice.WinUSB().DeviceList())
            if ("USB:" + d.DeviceName == p)
                porta.Descricao = d.DeviceInterface;
        lista.push_back(std::move(porta));
    }

    portas.clear();
    ADevice.AcharPortasRAW(portas);
    Acrescentar(lista, portas, dtRawPrinter);

    portas.clear();
    ADevice.AcharPortasBlueTooth(portas, false);
    for (const std::string& p : portas) {
        TOvraPortaImpressora porta{p, dtBlueTooth, {}};
        for (const platform::BluetoothDevice& d : ADevice.DeviceBlueTooth().UltimosDispositivos())
            if ("BTH:" + d.nome == p)
                porta.Descricao = d.endereco;
        lista.push_back(std::move(porta));
    }
    return lista;
}
