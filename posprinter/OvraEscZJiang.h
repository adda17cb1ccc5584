#pragma once

#include "OvraEscPosEpson.h"

// ZJiang: Epson's set without page mode, one cut, its own beep.
class TOvraEscZJiang : public TOvraEscPosEpson {
public:
    explicit TOvraEscZJiang(TOvraPosPrinter& AOwner);

    void VerificarKeyCodes() override;
};
