#pragma once

#include "OvraEscPosEpson.h"

// GPrinter: Epson's set with its own beep.
class TOvraEscGPrinter : public TOvraEscPosEpson {
public:
    explicit TOvraEscGPrinter(TOvraPosPrinter& AOwner);
};
