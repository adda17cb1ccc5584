#pragma once

#include "OvraEscPosEpson.h"

// Star in its ESC/POS emulation: Epson's set with Star's beep, code-page prefix, drawer pulse,
// status and identification.
class TOvraEscPosStar : public TOvraEscPosEpson {
public:
    explicit TOvraEscPosStar(TOvraPosPrinter& AOwner);
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth,
                                               int AHeight) override;

    std::string ComandoPaginaCodigo(TOvraPosPaginaCodigo APagCodigo) override;
    std::string ComandoGaveta(int NumGaveta = 1) override;
    void LerStatus(TOvraPosPrinterStatus& AStatus) override;
    std::string LerInfo() override;
};
