#pragma once

#include "OvraPosPrinter.h"

// Bematech's ESC/Bema set: its own table from the plain base, the GS F8 status and the GS F9
// identification.
class TOvraEscBematech : public TOvraPosPrinterClass {
public:
    explicit TOvraEscBematech(TOvraPosPrinter& AOwner);
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth,
                                               int AHeight) override;
    std::string ComandoLogo() override;
    std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoApagarLogo() override;
    std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;

    std::string ComandoPaginaCodigo(TOvraPosPaginaCodigo APagCodigo) override;
    std::string ComandoGaveta(int NumGaveta = 1) override;
    std::string ComandoInicializa() override;
    void LerStatus(TOvraPosPrinterStatus& AStatus) override;
    std::string LerInfo() override;

protected:
    // The pulse of a drawer: the longer of the two times the settings give.
    std::uint8_t TempoGaveta() const;
};
