#include "OvraEscGPrinter.h"

TOvraEscGPrinter::TOvraEscGPrinter(TOvraPosPrinter& AOwner) : TOvraEscPosEpson(AOwner) {
    ModeloStr = "EscGPrinter";
    Cmd.Beep = Bytes({0x1B, 0x42, 0x01, 0x03}); // everything else as Epson
}
