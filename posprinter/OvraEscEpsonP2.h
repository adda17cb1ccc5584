#pragma once

#include "OvraPosPrinter.h"

// Epson dot-matrix printers in ESC/P2: text, fonts and line spacing only.
class TOvraEscEpsonP2 : public TOvraPosPrinterClass {
public:
    explicit TOvraEscEpsonP2(TOvraPosPrinter& AOwner);

    std::string ComandoEspacoEntreLinhas(std::uint8_t Espacos) override;
};
