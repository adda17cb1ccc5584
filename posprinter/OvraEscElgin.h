#pragma once

#include "OvraEscBematech.h"

// Elgin (model ppEscVox): Bematech's set with its own drawer pulse and an ENQ status.
class TOvraEscElgin : public TOvraEscBematech {
public:
    explicit TOvraEscElgin(TOvraPosPrinter& AOwner);
    std::string ComandoQrCode(const std::string& ACodigo) override;

    std::string ComandoGaveta(int NumGaveta = 1) override;
    void LerStatus(TOvraPosPrinterStatus& AStatus) override;
};
