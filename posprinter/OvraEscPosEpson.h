#pragma once

#include "OvraPosPrinter.h"

// The Epson ESC/POS command set: the reference that the ESC/POS dialects derive from.
class TOvraEscPosEpson : public TOvraPosPrinterClass {
public:
    explicit TOvraEscPosEpson(TOvraPosPrinter& AOwner);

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
};
