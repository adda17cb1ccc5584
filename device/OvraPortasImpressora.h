#pragma once

#include "OvraDevice.h"

#include <string>
#include <vector>

// A port a receipt printer was found on.
struct TOvraPortaImpressora {
    std::string Porta;     // what the configuration stores ("COM1", "USB:Epson, TM-T20", "BTH:...")
    TOvraDeviceType Tipo;  // the kind the port selects
    std::string Descricao; // where it is: the device node, the USB interface path, the Bluetooth address
};

// The printer search of the configuration screen: serial and parallel ports, USB printers, the
// spooler's printers and the paired Bluetooth printers, in that order. A kind that cannot be asked
// (no USB access, no Bluetooth service) adds nothing; the reason is in the device's log. Serial ports
// are tried up to "COM" + `UltimaPortaSerial` (AcharPortasSeriais).
std::vector<TOvraPortaImpressora> ProcurarPortasImpressora(TOvraDevice& ADevice, int UltimaPortaSerial = 64);
