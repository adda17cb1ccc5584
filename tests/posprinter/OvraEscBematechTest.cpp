// First, alone: the header must compile by itself.
#include "posprinter/OvraEscBematech.h"

#include "DialetoDeTeste.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace testeimpressora;

// A TOvraEscBematech built straight on a printer with no model set already carries its own command
// table, and that table is checked against the plain TOvraPosComandos rather than against another
// dialect's set.
TEST(OvraEscBematechTest, CommandTableFromThePlainBase) {
    TOvraPosPrinter p;
    TOvraEscBematech b(p);
    EXPECT_EQ(b.ModeloStr, "EscBematech");
    ConferirComandos(b.Cmd, TOvraPosComandos{},
                     {{"Zera", "1B 40"},
                      {"EspacoEntreLinhasPadrao", "1B 32"},
                      {"EspacoEntreLinhas", "1B 33"},
                      {"LigaNegrito", "1B 45"},
                      {"DesligaNegrito", "1B 46"},
                      {"LigaExpandido", "1B 57 01"},
                      {"DesligaExpandido", "1B 57 00"},
                      {"LigaAlturaDupla", "1B 64 01"},
                      {"DesligaAlturaDupla", "1B 64 00"},
                      {"LigaSublinhado", "1B 2D 01"},
                      {"DesligaSublinhado", "1B 2D 00"},
                      {"LigaItalico", "1B 34"},
                      {"DesligaItalico", "1B 35"},
                      {"LigaCondensado", "1B 0F"},
                      {"DesligaCondensado", "1B 48"},
                      {"AlinhadoEsquerda", "1B 61 00"},
                      {"AlinhadoCentro", "1B 61 01"},
                      {"AlinhadoDireita", "1B 61 02"},
                      {"CorteTotal", "1B 77"},
                      {"CorteParcial", "1B 6D"},
                      {"FonteNormal", "1B 21 00 1B 48 1B 35"},
                      {"FonteA", "1B 48"},
                      {"FonteB", "1B 0F"},
                      {"Beep", "1B 28 41 04 00 01 02 01 00"}});
    // The comparison is between vectors, so the same three tags in another order would fail it.
    EXPECT_EQ(b.TagsNaoSuportadas, (std::vector<std::string>{"<msi>", "<code128c>", "<mp>"}));
    // Both ratios are exactly representable as doubles, so comparing them with exact equality is
    // sound.
    EXPECT_EQ(b.RazaoColunaFonte.Condensada, 0.75);
    EXPECT_EQ(b.RazaoColunaFonte.Expandida, 2.0);
    ConferirSondas(ppEscBematech, SondasBematech());
    // An empty entry means that page gets no selection bytes. The sixth entry, 1B 74 08, is what
    // the initialisation test below sees for pcUTF8.
    ConferirPaginas(ppEscBematech, {"", "1B 74 03", "1B 74 02", "", "1B 74 04", "1B 74 08", ""});
}

TEST(OvraEscBematechTest, DrawerPulseIsTheLongerTime) {
    struct Caso {
        std::uint8_t ligado, desligado;
        int gaveta;
        const char* bytes;
    } casos[] = {
        {50, 200, 1, "1B 76 C8"}, {50, 200, 2, "1B 80 C8"}, {250, 10, 3, "1B 80 FA"}, {0, 0, 0, "1B 76 00"}};
    for (const auto& c : casos) {
        // A fresh printer for each case keeps one case's drawer timings from carrying into the
        // next.
        TOvraPosPrinter p;
        p.SetModelo(ppEscBematech);
        p.ConfigGaveta.TempoON = c.ligado;
        p.ConfigGaveta.TempoOFF = c.desligado;
        // The single pulse byte is the larger of TempoON and TempoOFF: 50 and 200 give C8, and 250
        // and 10 give FA. Drawers 0 and 1 take 1B 76, drawers 2 and 3 take 1B 80, and zero times
        // give a 00 byte rather than an error.
        EXPECT_EQ(Hex(p.PosPrinter().ComandoGaveta(c.gaveta)), Hex(H(c.bytes))) << c.gaveta;
    }
}

TEST(OvraEscBematechTest, StatusReadOverASerialLine) {
    struct Caso {
        const char* nome;
        std::vector<Resposta> resposta;
        TOvraPosPrinterStatus status;
    } casos[] = {
        {"all well", {H("00 90 00 00 00")}, {}},
        {"printing, off line", {H("0C 90 00 00 00")}, {stImprimindo, stOffLine}},
        {"busy", {H("10 90 00 00 00")}, {stImprimindo}},
        {"paper low, drawer open", {H("00 82 00 00 00")}, {stPoucoPapel, stGavetaAberta}},
        {"out of paper, error, cover open",
         {H("00 64 00 00 00")},
         {stSemPapel, stErro, stGavetaAberta, stTampaAberta}},
        {"paper-end sensor", {H("00 B0 00 00 00")}, {stSemPapel}},
        {"one byte", {H("00")}, {stErroLeitura}},
        {"silent", {""}, {stErroLeitura}},
        {"late, within the time-out", {Atrasada(100, H("00 82 00 00 00"))}, {stPoucoPapel, stGavetaAberta}},
    };
    for (auto& c : casos) {
        // Each case scripts one exchange: the status question 1D F8 31, answered with the case's
        // bytes.
        NoTerminal t({{H("1D F8 31"), c.resposta}}, ppEscBematech);
        // A one-byte answer is treated like silence, giving stErroLeitura alone and no flags from
        // the byte that did arrive.
        EXPECT_EQ(t.p.LerStatusImpressora(), c.status) << c.nome;
        // The printer is inactive before the status read and must stay inactive after it, whatever
        // the answer.
        EXPECT_FALSE(t.p.Ativo()) << c.nome;
    }
}

// A maker's library hands over what it has: the length is checked before any byte is read.
TEST(OvraEscBematechTest, ShortAnswersThroughTheHookPort) {
    // The fixed clock stays in force for the whole test, over every hook-port case.
    testsupport::FixedClock relogio(platform::TDateTime(45000.5));
    struct Caso {
        std::string resposta;
        TOvraPosPrinterStatus status;
        std::string guilhotina;
    } casos[] = {{"", {stErroLeitura}, ""},
                 {H("00"), {stErroLeitura}, ""},
                 {H("00 10"), {stTampaAberta}, ""},
                 {H("00 90 04"), {}, "Guilhotina=0\r\n"},
                 {H("00 90 00 00 00"), {}, "Guilhotina=1\r\n"}};
    for (const auto& c : casos) {
        NoGancho g({{H("1D F8 31"), {c.resposta}}}, ppEscBematech);
        EXPECT_EQ(g.p.LerStatusImpressora(), c.status) << Hex(c.resposta);
        // Through the hook port, two bytes are enough for status flags, but the cutter line
        // appears only from three bytes on. A third byte of 04 gives Guilhotina=0, 00 gives
        // Guilhotina=1, and shorter answers give an empty info string.
        EXPECT_EQ(g.p.LerInfoImpressora(), c.guilhotina) << Hex(c.resposta);
    }
}

TEST(OvraEscBematechTest, IdentificationOverASerialLine) {
    // nul pads the seven-character model name out to the ten bytes the reader waits for, and the
    // three NULs do not show in the reported Modelo.
    const std::string nul(1, '\0');
    {
        NoTerminal t({{H("1D F9 27 00"), {"MP-2800" + nul + nul + nul}},
                      {H("1D F9 27 01"), {"4200123456"}},
                      {H("1D F9 27 03"), {"1.2"}},
                      {H("1D F8 31"), {H("00 90 00 00 00")}}},
                     ppEscBematech);
        // The keys come in question order (model, serial, firmware), then the cutter taken from
        // the status answer, each ended by CRLF.
        EXPECT_EQ(t.p.LerInfoImpressora(),
                  "Modelo=MP-2800\r\nSerial=4200123456\r\nFirmware=1.2\r\nGuilhotina=1\r\n");
        // TemGuilhotina agrees with the Guilhotina=1 line just read.
        EXPECT_EQ(t.p.TemGuilhotina(), 1);
    }
    {
        // A model name shorter than its ten bytes never arrives whole: the caller's error.
        NoTerminal t({{H("1D F9 27 00"), {"MP-4200"}}}, ppEscBematech);
        EXPECT_THROW(t.p.LerInfoImpressora(), std::exception);
        // Even when the read throws, the printer is left inactive.
        EXPECT_FALSE(t.p.Ativo());
    }
}

TEST(OvraEscBematechTest, InitialisationSelectsTheCommandSetFirst) {
    ImpressoraEmMemoria imp(ppEscBematech);
    imp.p.SetPaginaDeCodigo(pcUTF8);
    imp.p.Ativar();
    imp.p.Imprimir("x");
    // The order is fixed: command-set selection 1D F9 20 00, the default line spacing 1B 32, the
    // pcUTF8 page selection 1B 74 08, and then the text.
    EXPECT_EQ(Hex(imp.Tudo()), Hex(H("1D F9 20 00 1B 32 1B 74 08") + "x"));
}

} // namespace
