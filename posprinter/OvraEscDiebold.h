#pragma once

#include "OvraEscPosEpson.h"

// Diebold: Epson's set with italics.
class TOvraEscDiebold : public TOvraEscPosEpson {
public:
    explicit TOvraEscDiebold(TOvraPosPrinter& AOwner);

    std::string LerInfo() override;
};
