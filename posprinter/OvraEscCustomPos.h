#pragma once

#include "OvraEscPosEpson.h"

// Custom: Epson's set with ESC i / ESC m cuts, italics in ESC !, no page mode and no beep.
class TOvraEscCustomPos : public TOvraEscPosEpson {
public:
    explicit TOvraEscCustomPos(TOvraPosPrinter& AOwner);
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth,
                                               int AHeight) override;
    std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoApagarLogo() override;
    std::string ComandoQrCode(const std::string& ACodigo) override;

    std::string ComandoFonte(TOvraPosTipoFonte TipoFonte, bool Ligar) override;
    std::string ComandoConfiguraModoPagina() override;
    std::string LerInfo() override;
    void VerificarKeyCodes() override;
};
