/*
 * The Epson ESC/POS command set, with only the beep command replaced for this printer.
 */
#include "OvraEscGPrinter.h"
#include "OvraEscPosBytes.h"

using namespace escpos::controle;

TOvraEscGPrinter::TOvraEscGPrinter(TOvraPosPrinter& AOwner) : TOvraEscPosEpson(AOwner) {
    ModeloStr = "EscGPrinter";
    Cmd.Beep = Bytes({ESC, 0x42, 0x01, 0x03}); // everything else as Epson
}
