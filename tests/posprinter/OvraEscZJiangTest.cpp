// First, alone: the header must compile by itself.
#include "posprinter/OvraEscZJiang.h"

#include "DialetoDeTeste.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace testeimpressora;
using testsupport::MensagemDoErro;

// Epson's set with a single full cut, 1D 56 01, a different beep, and the three page-mode commands
// empty.
TEST(OvraEscZJiangTest, EpsonsSetWithoutPageModeAndWithOneCut) {
    TOvraPosPrinter p;
    TOvraEscZJiang z(p);
    EXPECT_EQ(z.ModeloStr, "EscZJiang");
    ConferirComandos(z.Cmd, TOvraEscPosEpson::ComandosEpson(),
                     {{"CorteTotal", "1D 56 01"},
                      {"Beep", "1B 42 01 03"},
                      {"LigaModoPagina", ""},
                      {"DesligaModoPagina", ""},
                      {"ImprimePagina", ""}});
    // Thirteen unsupported tags, in this order: the three shared with Star plus ten page-mode
    // tags.
    EXPECT_EQ(z.TagsNaoSuportadas,
              (std::vector<std::string>{"<msi>", "<i>", "</i>", "<mp>", "</mp>", "</mp_imprimir>",
                                        "<mp_direcao>", "<mp_esquerda>", "<mp_topo>", "<mp_largura>",
                                        "<mp_altura>", "<mp_espaco>", "</mp_configurar>"}));
    // Both cuts are the one the cutter makes; the page-mode settings print their numbers.
    ConferirSondas(ppEscZJiang,
                   {{"corte total", H("1D 56 01")},
                    {"beep", H("1B 42 01 03")},
                    {"modo pagina", "x"},
                    {"regiao do modo pagina", kNumerosDaRegiao + H("1B 24 05 00 1D 24 06 00")}},
                   &SondasEpson());
}

TEST(OvraEscZJiangTest, LogoKeyCodesAreFixed) {
    TOvraPosPrinter p;
    TOvraEscZJiang z(p);
    // With the default logo settings the check already throws, before any key code is set.
    EXPECT_EQ(MensagemDoErro([&] { z.VerificarKeyCodes(); }),
              "EscZJiang apenas aceitas KeyCode1=1, KeyCode2=0");
    p.ConfigLogo.KeyCode1 = 1;
    p.ConfigLogo.KeyCode2 = 0;
    EXPECT_NO_THROW(z.VerificarKeyCodes());
    // Only KeyCode1=1 together with KeyCode2=0 passes; changing KeyCode2 alone makes it throw
    // again.
    p.ConfigLogo.KeyCode2 = 1;
    EXPECT_EQ(MensagemDoErro([&] { z.VerificarKeyCodes(); }),
              "EscZJiang apenas aceitas KeyCode1=1, KeyCode2=0");
}

} // namespace
