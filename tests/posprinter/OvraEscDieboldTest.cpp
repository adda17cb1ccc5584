// First, alone: the header must compile by itself.
#include "posprinter/OvraEscDiebold.h"

#include "DialetoDeTeste.h"

#include <gtest/gtest.h>

namespace {

using namespace testeimpressora;

TEST(OvraEscDieboldTest, EpsonsSetWithItalics) {
    TOvraPosPrinter p;
    TOvraEscDiebold d(p);
    EXPECT_EQ(d.ModeloStr, "EscDiebold");
    ConferirComandos(
        d.Cmd, TOvraEscPosEpson::ComandosEpson(),
        {{"DesligaExpandido", "1B 21 00"}, {"LigaItalico", "1B 34"}, {"DesligaItalico", "1B 35"}});
    EXPECT_EQ(d.TagsNaoSuportadas, (std::vector<std::string>{"<msi>", "<code128c>"}));
    // Italic rides along every ESC ! while it is on, and "</fn>" turns it off with the rest.
    ConferirSondas(ppEscDiebold,
                   {{"italico", H("1B 34") + "x" + H("1B 35")},
                    {"fonte normal", H("1B 21 08 1D 42 01 1B 34") + "x" + H("1B 21 00 1D 42 00 1B 35")}},
                   &SondasEpson());
    ImpressoraEmMemoria imp(ppEscDiebold);
    EXPECT_EQ(Hex(imp.Imprimir("<i><n>x</n>")), Hex(H("1B 34 1B 21 08 1B 34") + "x" + H("1B 21 00 1B 34")));
}

TEST(OvraEscDieboldTest, IdentifiesItselfWithoutAsking) {
    NoTerminal t({}, ppEscDiebold);
    EXPECT_EQ(t.p.LerInfoImpressora(), "Fabricante=Diebold\r\n");
    EXPECT_EQ(t.p.TemGuilhotina(), 0);
    t.impressora->Parar();
    EXPECT_TRUE(t.impressora->Pedidos().empty());
}

} // namespace
