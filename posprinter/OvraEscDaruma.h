#pragma once

#include "OvraPosPrinter.h"

#include <string>

// Daruma's set, from the plain base. The printer is told its print mode once per activation, where
// it can answer which model it is.
class TOvraEscDaruma : public TOvraPosPrinterClass {
public:
    explicit TOvraEscDaruma(TOvraPosPrinter& AOwner);
    std::string ComandoLogo() override;
    std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;

    // The configuration command for mode byte `c`: ESC C6, 30 "X", c, 9 "X".
    static std::string ComandoConfiguracao(char c);

    void Configurar() override;
    std::string ComandoInicializa() override;
    std::string ComandoGaveta(int NumGaveta = 1) override;
    void LerStatus(TOvraPosPrinterStatus& AStatus) override;
    std::string LerInfo() override;

    // True once the configuration command went to the printer in this activation.
    bool Configurado = false;
};
