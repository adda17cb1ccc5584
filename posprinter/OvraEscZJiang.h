#pragma once

#include "OvraEscPosEpson.h"

// ZJiang: Epson's set without page mode, one cut, its own beep.
class TOvraEscZJiang : public TOvraEscPosEpson {
public:
    explicit TOvraEscZJiang(TOvraPosPrinter& AOwner);
    std::string ComandoQrCode(const std::string& ACodigo) override;

    void VerificarKeyCodes() override;
};
