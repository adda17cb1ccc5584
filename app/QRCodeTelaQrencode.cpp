#include "QRCodeTela.h"

#include <qrencode.h>

#include <cerrno>
#include <memory>
#include <system_error>

// The same symbol as QRCodeTela.cpp draws with zxing-cpp, for builds that have libqrencode
// instead (the Windows cross build: Debian's archive serves no source of zxing-cpp for it). The
// mask may differ between the two encoders; the modules read back as the same text.
TMatrizQRCode GerarMatrizQRCode(const std::string& texto) {
    const std::string bytes = "\xEF\xBB\xBF" + texto;
    // Version 0: the smallest that holds the bytes; 8-bit data is byte mode.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeData(static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), 0, QR_ECLEVEL_L),
        &QRcode_free);
    if (!qr)
        throw std::system_error(errno, std::generic_category(), "QR code");
    constexpr int kMargem = 2;
    TMatrizQRCode r;
    r.Largura = qr->width + 2 * kMargem;
    r.Modulos.assign(static_cast<std::size_t>(r.Largura) * static_cast<std::size_t>(r.Largura), 0);
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x)
            // Bit 0 of each byte is the module's colour; the other bits say what it belongs to.
            r.Modulos[static_cast<std::size_t>((y + kMargem) * r.Largura + x + kMargem)] =
                qr->data[y * qr->width + x] & 1;
    return r;
}
