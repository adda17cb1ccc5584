#pragma once

#include "platform/UsbPrinter.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

enum TOvraUSBHardwareType : int { htUnknown, htPOSPrinter, htLabelPrinter, htFiscal };

// One USB printer found on the machine, with what the id database says about it.
struct TOvraUSBDeviceInfo {
    std::string DeviceInterface; // the path that opens it
    std::string FrendlyName;     // the system's name for it
    std::string VendorID;        // four lower-case hexadecimal digits
    std::string ProductID;
    int InterfaceClass = 0;
    int InterfaceSubClass = 0;
    int InterfaceProtocol = 0;
    std::string VendorName;
    std::string Description;
    TOvraUSBHardwareType HardwareType = htUnknown;
    int PosPrinterModel = 0; // a TOvraPosPrinterModelo ordinal
    // What the operator sees and what names the port after "USB:".
    std::string DeviceName;
};

// The display name of a USB device from its ids, the database's answers and the system's name.
std::string USBDeviceDisplayName(const std::string& AVendorID, const std::string& AProductID,
                                 const std::string& AVendorName, const std::string& ADescription,
                                 const std::string& AFrendlyName);

// The USB side of the device: the database of known USB printers, the printers present, and the one
// that is open.
class TOvraWinUSBDevice {
public:
    using TLog = std::function<void(const std::string&)>;
    explicit TOvraWinUSBDevice(TLog ALog = {});

    // The database file that replaces the built-in one when it exists; beside the executable unless
    // set otherwise. Changing it reloads the database at the next look-up.
    const std::string& ArqUSBID() const { return fArqUSBID; }
    void SetArqUSBID(const std::string& AValue);

    // Raises "VendorID inválido [..]" or "ProductID inválido [..]" for an id that is not hexadecimal.
    // True when the vendor or the product is known; the rest is empty or 0 when it is not.
    bool FindDeviceByID(const std::string& AVendorID, const std::string& AProductID, std::string& AVendorName,
                        std::string& ADescription, TOvraUSBHardwareType& AHardwareType,
                        int& APosPrinterModel);

    // Lists the USB printers present now (errors of the system pass on).
    void FindUSBPrinters();
    bool Enumerado() const { return fEnumerado; }
    const std::vector<TOvraUSBDeviceInfo>& DeviceList() const { return fDevices; }

    // The device behind a port of the given kind ("COM5", "USB:Epson, TM-T20", "\\?\usb#..."), or
    // null. `ANovaPorta` gets "COM" + number when a USB port names a printer that shows its virtual
    // serial port in its name, else stays empty.
    const TOvraUSBDeviceInfo* AcharDispositivoDaPorta(const std::string& APorta, bool PortaUSB,
                                                      std::string& ANovaPorta) const;

    platform::UsbPrinter& Printer() { return fPrinter; }

private:
    void CarregarBanco();
    void Log(const std::string& s) const {
        if (fLog)
            fLog(s);
    }

    TLog fLog;
    std::string fArqUSBID;
    bool fBancoCarregado = false;
    // Section (lower case) -> key (lower case) -> value.
    std::map<std::string, std::map<std::string, std::string>> fBanco;
    bool fEnumerado = false;
    std::vector<TOvraUSBDeviceInfo> fDevices;
    platform::UsbPrinter fPrinter;
};
