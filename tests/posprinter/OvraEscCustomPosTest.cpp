// First, alone: the header must compile by itself.
#include "posprinter/OvraEscCustomPos.h"

#include "DialetoDeTeste.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace testeimpressora;
using testsupport::MensagemDoErro;

TEST(OvraEscCustomPosTest, EpsonsSetWithItsCutsAndWithoutPageMode) {
    TOvraPosPrinter p;
    TOvraEscCustomPos c(p);
    EXPECT_EQ(c.ModeloStr, "EscCustomPos");
    // Italics are empty as in Epson's table: they go in ESC ! here.
    ConferirComandos(c.Cmd, TOvraEscPosEpson::ComandosEpson(),
                     {{"CorteTotal", "1B 69"},
                      {"CorteParcial", "1B 6D"},
                      {"Beep", ""},
                      {"ImprimePagina", ""},
                      {"LigaModoPagina", ""},
                      {"DesligaModoPagina", ""},
                      {"LigaCondensado", ""},
                      {"DesligaCondensado", ""}});
    EXPECT_EQ(c.TagsNaoSuportadas,
              (std::vector<std::string>{"<msi>", "</beep>", "<mp>", "</mp>", "</mp_imprimir>", "<mp_direcao>",
                                        "<mp_esquerda>", "<mp_topo>", "<mp_largura>", "<mp_altura>",
                                        "<mp_espaco>", "</mp_configurar>"}));
    EXPECT_EQ(c.ComandoConfiguraModoPagina(), "");
    ConferirSondas(ppCustomPos,
                   {{"italico", H("1B 21 40") + "x" + H("1B 21 00")},
                    {"fonte normal", H("1B 21 08 1D 42 01 1B 21 48 1D 42 01") + "x" + H("1B 21 00 1D 42 00")},
                    {"corte total", H("1B 69")},
                    {"corte parcial", H("1B 6D")},
                    {"beep", ""},
                    {"modo pagina", "x"},
                    {"regiao do modo pagina", kNumerosDaRegiao + H("1B 24 05 00 1D 24 06 00")}},
                   &SondasEpson());
}

TEST(OvraEscCustomPosTest, ItalicIsABitOfThePrintMode) {
    ImpressoraEmMemoria imp(ppCustomPos);
    EXPECT_EQ(Hex(imp.Imprimir("<i><a><n></i></a>")), Hex(H("1B 21 40 1B 21 50 1B 21 58 1B 21 18 1B 21 08")));
}

TEST(OvraEscCustomPosTest, LogoKeyCodesAreFixed) {
    TOvraPosPrinter p;
    TOvraEscCustomPos c(p);
    EXPECT_EQ(MensagemDoErro([&] { c.VerificarKeyCodes(); }), "Custom apenas aceitas KeyCode1=1, KeyCode2=0");
    p.ConfigLogo.KeyCode1 = 1;
    p.ConfigLogo.KeyCode2 = 0;
    EXPECT_NO_THROW(c.VerificarKeyCodes());
}

// GS I 1 names a family; the families answering 8E/FF or "_"/"e" are told apart by a second
// question, and anything else is shown as it came.
TEST(OvraEscCustomPosTest, ModelComesFromTheDecisionTree) {
    struct Caso {
        std::string familia;
        std::string segunda; // the answer to GS I FF or GS I 5
        const char* modelo;
    } casos[] = {
        {H("8E"), H("02 0A"), "K3"},
        {H("FF"), H("02 29"), "Q3X"},
        {H("8E"), H("02 4F"), "Q3X ETH"},
        {H("8E"), H("02 00"), "[STX][NUL]"},
        {"_", H("BC"), "KUBE II"},
        {"e", H("A6"), "KUBE II ETH"},
        {"e", "A", "A"},
        {H("93"), "", "[147]"},
        {"T", "", "T"},
    };
    for (const auto& c : casos) {
        NoTerminal t({{H("1D 49 03"), {"1.23"}},
                      {H("1D 49 01"), {c.familia}},
                      {H("1D 49 FF"), {c.segunda}},
                      {H("1D 49 05"), {c.segunda}},
                      {H("1D 49 02"), {H("02")}}},
                     ppCustomPos);
        EXPECT_EQ(t.p.LerInfoImpressora(), std::string("Fabricante=CUSTOM\r\nFirmware=1.23\r\nModelo=") +
                                               c.modelo + "\r\nGuilhotina=1\r\n")
            << c.modelo;
    }
    // No cutter, a firmware of control bytes: the key is left out rather than written garbled.
    NoTerminal t({{H("1D 49 03"), {H("01 02 03 04")}}, {H("1D 49 01"), {"T"}}, {H("1D 49 02"), {H("00")}}},
                 ppCustomPos);
    EXPECT_EQ(t.p.LerInfoImpressora(), "Fabricante=CUSTOM\r\nModelo=T\r\nGuilhotina=0\r\n");
    EXPECT_EQ(t.p.TemGuilhotina(), 0);
}

} // namespace
