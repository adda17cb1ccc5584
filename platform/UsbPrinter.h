#pragma once

#include "PlatformError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// One printer-class interface (USB class 7) of a device plugged in now.
struct UsbPrinterInfo {
    // What opens it again: "\\?\usb#vid_04b8&pid_0e03#" + the interface's place on the bus
    // ("1-2.4:1.0"). It names the socket the printer is plugged into, so it survives a re-plug and
    // a reboot, and it begins as the ports of a configuration written on Windows do.
    std::string caminho;
    // The maker's and the product's own names as the device reports them; empty when it reports none.
    std::string nome;
    std::uint16_t vendor = 0;
    std::uint16_t produto = 0;
    std::uint8_t classe = 0;
    std::uint8_t subclasse = 0;
    std::uint8_t protocolo = 0;
    std::uint8_t interfaceNumero = 0;
    // The kernel's printer node ("/dev/usb/lp0") when its printer driver holds the interface.
    std::string noKernel;
};

// The USB printers present, in bus order. Throws PlatformError when USB cannot be asked at all.
std::vector<UsbPrinterInfo> ListUsbPrinters();

// A USB printer opened by its interface path. Where the kernel's printer driver holds the interface
// the bytes go through its node; otherwise straight to the interface's bulk endpoints. Failures
// throw PlatformError with the system's text; a printer unplugged while in use fails with
// std::errc::no_such_device, and a write the printer did not take whole within the time-out with
// std::errc::timed_out (some bytes may be lost then, so it is never reported as success).
class UsbPrinter {
public:
    UsbPrinter();
    ~UsbPrinter();
    UsbPrinter(const UsbPrinter&) = delete;
    UsbPrinter& operator=(const UsbPrinter&) = delete;

    void Open(const std::string& caminho);
    void Open(const std::string& caminho, std::error_code& erro);
    bool IsOpen() const;
    // "node" while writing through the kernel's printer node, "bulk" through the endpoints.
    std::string Via() const;

    void Write(std::string_view dados);
    // What the printer sent within the time-out; empty when nothing came.
    std::string Receive(int milissegundos);
    // Drops what the printer sent and nobody read.
    void PurgeInput();
    void Close();

    // How long a write or an open waits.
    int Timeout() const { return fTempo; }
    void SetTimeout(int milissegundos) { fTempo = milissegundos < 0 ? 0 : milissegundos; }

private:
    [[noreturn]] void Falhar(const std::string& acao, std::error_code codigo);

    struct Estado;
    std::unique_ptr<Estado> fEstado;
    std::string fCaminho;
    int fTempo = 3000;
};

// The error category of the USB library's own codes, so its texts reach the operator.
const std::error_category& UsbCategory();

} // namespace platform
