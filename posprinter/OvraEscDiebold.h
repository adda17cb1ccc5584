/*
 * Declares the Diebold driver, which keeps Epson's set but overrides the logo, bar code, QR code
 * and identification commands.
 */
#pragma once

#include "OvraEscPosEpson.h"

// Diebold: Epson's set with italics.
class TOvraEscDiebold : public TOvraEscPosEpson {
public:
    explicit TOvraEscDiebold(TOvraPosPrinter& AOwner);
    std::string ComandoLogo() override;
    std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;

    std::string LerInfo() override;
};
