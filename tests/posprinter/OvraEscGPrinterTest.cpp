// First, alone: the header must compile by itself.
#include "posprinter/OvraEscGPrinter.h"

#include "DialetoDeTeste.h"

#include <gtest/gtest.h>

namespace {

using namespace testeimpressora;

TEST(OvraEscGPrinterTest, EpsonsSetWithItsOwnBeep) {
    TOvraPosPrinter p;
    TOvraEscGPrinter g(p);
    EXPECT_EQ(g.ModeloStr, "EscGPrinter");
    // Only Beep differs from Epson's table. The probes take Epson's rows with just the beep row
    // replaced, and the unsupported tags are Epson's own: MSI and italics.
    ConferirComandos(g.Cmd, TOvraEscPosEpson::ComandosEpson(), {{"Beep", "1B 42 01 03"}});
    EXPECT_EQ(g.TagsNaoSuportadas, (std::vector<std::string>{"<msi>", "<i>", "</i>"}));
    ConferirSondas(ppEscGPrinter, {{"beep", H("1B 42 01 03")}}, &SondasEpson());
}

} // namespace
