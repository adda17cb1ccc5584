#pragma once

#include "OvraPosPrinter.h"

#include <optional>
#include <string>

// The Epson ESC/POS command set: the reference that the ESC/POS dialects derive from.
class TOvraEscPosEpson : public TOvraPosPrinterClass {
public:
    explicit TOvraEscPosEpson(TOvraPosPrinter& AOwner);
    std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth,
                                               int AHeight) override;
    std::string ComandoLogo() override;
    std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoApagarLogo() override;

    // The Epson table, written once; a dialect starts from it.
    static TOvraPosComandos ComandosEpson();

    std::string ComandoFonte(TOvraPosTipoFonte TipoFonte, bool Ligar) override;
    std::string ComandoFonteNormal() override;
    std::string ComandoPaginaCodigo(TOvraPosPaginaCodigo APagCodigo) override;
    std::string ComandoGaveta(int NumGaveta = 1) override;
    std::string ComandoConfiguraModoPagina() override;
    std::string ComandoPosicionaModoPagina(int X, int Y) override;
    void LerStatus(TOvraPosPrinterStatus& AStatus) override;
    std::string LerInfo() override;
    // Logos stored in the printer are named by two printable key codes.
    virtual void VerificarKeyCodes();

protected:
    // The font status once a font tag has acted on it.
    TOvraPosFonte FonteResultante(TOvraPosTipoFonte TipoFonte, bool Ligar) const;
    // The ESC ! bits every ESC/POS printer reads alike: condensed, bold, double height, expanded,
    // underline. A dialect adds the bits of its own.
    static unsigned char ModoImpressao(TOvraPosFonte AFonte);
    // GS I 2: the printer-type byte, when the answer is one.
    std::optional<unsigned char> LerTipoImpressora();
    // GS I "A", "B", "C" and "D", each up to its NUL, firmware first: a printer that names no
    // firmware is not asked the rest (false).
    bool LerNomesFirmwarePrimeiro();
    // Printers that keep one logo in a fixed place take only the key codes 1 and 0.
    void ExigirKeyCodesFixos(const std::string& AQuem) const;
};
