/*
 * Declares the Sunmi variant of the Epson command generator, overriding the font, code page, QR
 * code, raster image, logo and printer-information commands.
 */
#pragma once

#include "OvraEscPosEpson.h"

// Sunmi: Epson's set where every font attribute, font B included, goes in one ESC !.
class TOvraEscSunmi : public TOvraEscPosEpson {
public:
    explicit TOvraEscSunmi(TOvraPosPrinter& AOwner);
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth,
                                               int AHeight) override;
    // The three logo commands return empty strings, so nothing is sent for logos.
    std::string ComandoLogo() override;
    std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoApagarLogo() override;
    std::string ComandoQrCode(const std::string& ACodigo) override;

    std::string ComandoFonte(TOvraPosTipoFonte TipoFonte, bool Ligar) override;
    std::string ComandoPaginaCodigo(TOvraPosPaginaCodigo APagCodigo) override;
    std::string LerInfo() override;
};
