#pragma once

#include "OvraEscPosEpson.h"

// Datecs: Epson's set with a bell for a beep and its own identification.
class TOvraEscDatecs : public TOvraEscPosEpson {
public:
    explicit TOvraEscDatecs(TOvraPosPrinter& AOwner);
    std::string ComandoQrCode(const std::string& ACodigo) override;

    std::string LerInfo() override;
    void VerificarKeyCodes() override;
};
