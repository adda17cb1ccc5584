// First, alone: the header must compile by itself.
#include "posprinter/OvraEscEpsonP2.h"

#include "DialetoDeTeste.h"

#include <gtest/gtest.h>

namespace {

using namespace testeimpressora;

TEST(OvraEscEpsonP2Test, CommandTableFromThePlainBase) {
    TOvraPosPrinter p;
    TOvraEscEpsonP2 e(p);
    EXPECT_EQ(e.ModeloStr, "EscEpsonP2");
    // The base is a default-constructed TOvraPosComandos, so every field not listed must keep its
    // default value. FonteNormal, FonteB and LigaCondensado all share 0F, and FonteA shares 12
    // with DesligaCondensado.
    ConferirComandos(e.Cmd, TOvraPosComandos{},
                     {{"Zera", "1B 40 0F"},
                      {"EspacoEntreLinhasPadrao", "1B 32"},
                      {"EspacoEntreLinhas", "1B 30"},
                      {"LigaNegrito", "1B 47"},
                      {"DesligaNegrito", "1B 48"},
                      {"LigaExpandido", "1B 57 31"},
                      {"DesligaExpandido", "1B 57 30"},
                      {"LigaSublinhado", "1B 2D 01"},
                      {"DesligaSublinhado", "1B 2D 00"},
                      {"LigaItalico", "1B 34"},
                      {"DesligaItalico", "1B 35"},
                      {"LigaCondensado", "0F"},
                      {"DesligaCondensado", "12"},
                      {"FonteNormal", "0F"},
                      {"FonteA", "12"},
                      {"FonteB", "0F"}});
    // Every bar-code and QR tag, the alignment blocks, reverse, page mode, cuts, drawer and beep
    // are unsupported here. The next test shows that their content is printed as text and the tags
    // are dropped.
    EXPECT_EQ(e.TagsNaoSuportadas, (std::vector<std::string>{"<ean8>",         "<ean13>",
                                                             "<std>",          "<inter>",
                                                             "<code11>",       "<code39>",
                                                             "<code93>",       "<code128>",
                                                             "<upca>",         "<upce>",
                                                             "<codabar>",      "<msi>",
                                                             "<code128a>",     "<code128b>",
                                                             "<code128c>",     "<qrcode>",
                                                             "<ad>",           "<ae>",
                                                             "<ce>",           "<in>",
                                                             "</in>",          "</corte_parcial>",
                                                             "</corte_total>", "<logo_imprimir>",
                                                             "</abre_gaveta>", "<abre_gaveta>",
                                                             "</beep>",        "<mp>"}));
    // All seven page-code entries are expected to send nothing on this model.
    ConferirPaginas(ppEscEpsonP2, {"", "", "", "", "", "", ""});
}

// Unsupported blocks print their content as text; the drawer tag prints its number.
TEST(OvraEscEpsonP2Test, TheSameTagText) {
    // No base rows are passed, so this list is the whole expected set. "zera" ends in the default
    // spacing 1B 32, while spacing 40 turns it into 1B 30 with no parameter. "pula linha" is a
    // space followed by a line feed.
    ConferirSondas(ppEscEpsonP2, {
                                     {"negrito", H("1B 47") + "x" + H("1B 48")},
                                     {"expandido", H("1B 57 31") + "x" + H("1B 57 30")},
                                     {"altura dupla", "x"},
                                     {"expandido e altura dupla", H("1B 57 31") + "x" + H("1B 57 30")},
                                     {"sublinhado", H("1B 2D 01") + "x" + H("1B 2D 00")},
                                     {"invertido", "x"},
                                     {"condensado", H("0F") + "x" + H("12")},
                                     {"fonte B", H("0F") + "x" + H("12")},
                                     {"italico", H("1B 34") + "x" + H("1B 35")},
                                     {"fonte normal", H("1B 47 1B 34") + "x" + H("0F")},
                                     {"alinhamentos", "xy"},
                                     {"bloco centralizado", "x"},
                                     {"zera", H("1B 40 0F 1B 32")},
                                     {"zera com espaco 40", H("1B 40 0F 1B 30")},
                                     {"corte total", ""},
                                     {"corte parcial", ""},
                                     {"gaveta", "2"},
                                     {"beep", ""},
                                     {"modo pagina", "x"},
                                     {"regiao do modo pagina", ""},
                                     {"pula linha", H("20 0A")},
                                     {"codigo de barras", "ABC"},
                                 });
    ImpressoraEmMemoria imp(ppEscEpsonP2);
    // Both tags are unsupported, so the URL and the amount are printed as plain text with nothing
    // added between them.
    EXPECT_EQ(imp.Imprimir("<qrcode>https://x</qrcode><ad>R$ 1,00</ad>"), "https://xR$ 1,00");
}

// Mended: ESC 0 takes no parameter on these printers, so no spacing byte follows it to be printed
// (or read as a command: 27 would start one).
TEST(OvraEscEpsonP2Test, LineSpacingNeverSendsAStrayByte) {
    TOvraPosPrinter p;
    TOvraEscEpsonP2 e(p);
    // A spacing of 0 selects the default command.
    EXPECT_EQ(Hex(e.ComandoEspacoEntreLinhas(0)), Hex(H("1B 32")));
    // Any nonzero spacing, 27 and 255 included, gives the bare ESC 0 with no value byte after it.
    EXPECT_EQ(Hex(e.ComandoEspacoEntreLinhas(27)), Hex(H("1B 30")));
    EXPECT_EQ(Hex(e.ComandoEspacoEntreLinhas(255)), Hex(H("1B 30")));
}

// Nothing to ask the printer: no status and no identification, even where the port can answer.
TEST(OvraEscEpsonP2Test, NoDialogueWithThePrinter) {
    // The script is empty, so any request the component wrote would show up in Pedidos after
    // Parar.
    NoTerminal t({}, ppEscEpsonP2);
    // The status is the empty set rather than stErroLeitura, because nothing was asked and so
    // nothing failed.
    EXPECT_EQ(t.p.LerStatusImpressora(), TOvraPosPrinterStatus{});
    EXPECT_EQ(t.p.LerInfoImpressora(), "");
    t.impressora->Parar();
    EXPECT_TRUE(t.impressora->Pedidos().empty());
}

} // namespace
