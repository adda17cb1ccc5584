// First, alone: the header must compile by itself.
#include "posprinter/OvraEscPosStar.h"

#include "DialetoDeTeste.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace testeimpressora;

// The Star set must equal the Epson set in every command but Beep, whose expected bytes are given
// as hex; the unsupported tags are compared as a vector, so both the three entries and their order
// must match.
TEST(OvraEscPosStarTest, EpsonsSetWithStarsBeepCodePagesAndDrawer) {
    TOvraPosPrinter p;
    TOvraEscPosStar s(p);
    EXPECT_EQ(s.ModeloStr, "EscPosStar");
    ConferirComandos(s.Cmd, TOvraEscPosEpson::ComandosEpson(), {{"Beep", "1B 1D 07 01 02 05"}});
    EXPECT_EQ(s.TagsNaoSuportadas, (std::vector<std::string>{"<msi>", "<i>", "</i>"}));
    // TempoOFF 200 is 6 units of 31 ms; the drawer number is not used.
    ConferirSondas(ppEscPosStar,
                   {{"zera", H("1B 40 1B 32 1C 2E 1B 74 02")},
                    {"zera com espaco 40", H("1B 40 1B 33 28 1C 2E 1B 74 02")},
                    {"gaveta", H("10 14 01 00 06 10 14 01 00 06")},
                    {"beep", H("1B 1D 07 01 02 05")}},
                   &SondasEpson());
    // Seven code-page prefixes, all starting 1C 2E; two of them are 1C 2E alone, so those pages
    // send no ESC t code-table selection after it.
    ConferirPaginas(ppEscPosStar, {"1C 2E", "1C 2E 1B 74 00", "1C 2E 1B 74 02", "1C 2E 1B 74 12",
                                   "1C 2E 1B 74 03", "1C 2E", "1C 2E 1B 74 10"});
}

// The fifth byte is TempoOFF divided by 31 and truncated: 200 gives 6, 255 gives 8 (8.2), and 30
// gives 0; SinalInvertido turns the fourth byte from 00 to 01.
TEST(OvraEscPosStarTest, DrawerPulseFollowsTheSettings) {
    struct Caso {
        bool invertido;
        std::uint8_t tempoOff;
        const char* bytes;
    } casos[] = {
        {false, 200, "10 14 01 00 06"}, {true, 255, "10 14 01 01 08"}, {false, 30, "10 14 01 00 00"}};
    for (const auto& c : casos) {
        TOvraPosPrinter p;
        p.SetModelo(ppEscPosStar);
        p.ConfigGaveta.SinalInvertido = c.invertido;
        p.ConfigGaveta.TempoOFF = c.tempoOff;
        // The extra message casts tempoOff to int because a std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(Hex(p.PosPrinter().ComandoGaveta(2)), Hex(H(c.bytes))) << int(c.tempoOff);
    }
}

// A script for the two status requests, GS r 1 for paper and GS r 2 for the drawer, each answered
// with the replies given in order.
ImpressoraRoteirizada::Roteiro Status(std::vector<Resposta> papel, std::vector<Resposta> gaveta) {
    return {{H("1D 72 01"), std::move(papel)}, {H("1D 72 02"), std::move(gaveta)}};
}

// In the paper byte, bits 01 and 02 each mean near end and 04 and 08 each mean out of paper; a
// drawer byte of 01 or FF means open. An empty reply adds stErroLeitura while keeping what the
// other reply showed, and a reply delayed 100 is accepted while one delayed 700 is not.
TEST(OvraEscPosStarTest, StatusReadOverASerialLine) {
    struct Caso {
        const char* nome;
        ImpressoraRoteirizada::Roteiro roteiro;
        TOvraPosPrinterStatus status;
    } casos[] = {
        {"all well", Status({H("00")}, {H("00")}), {}},
        {"paper near its end", Status({H("01")}, {H("00")}), {stPoucoPapel}},
        {"near end, second sensor", Status({H("02")}, {H("00")}), {stPoucoPapel}},
        {"out of paper, drawer open", Status({H("04")}, {H("01")}), {stSemPapel, stGavetaAberta}},
        {"out of paper, second sensor", Status({H("08")}, {H("00")}), {stSemPapel}},
        {"every sensor", Status({H("0F")}, {H("FF")}), {stPoucoPapel, stSemPapel, stGavetaAberta}},
        {"silent", Status({""}, {H("00")}), {stErroLeitura}},
        {"silent about the drawer", Status({H("04")}, {""}), {stSemPapel, stErroLeitura}},
        {"late, within the time-out",
         Status({Atrasada(100, H("01"))}, {H("01")}),
         {stPoucoPapel, stGavetaAberta}},
        {"too late", Status({Atrasada(700, H("01"))}, {H("00")}), {stErroLeitura}},
    };
    // Ativar is never called here, and after the read the printer must still be inactive.
    for (auto& c : casos) {
        NoTerminal t(c.roteiro, ppEscPosStar);
        EXPECT_EQ(t.p.LerStatusImpressora(), c.status) << c.nome;
        EXPECT_FALSE(t.p.Ativo()) << c.nome;
    }
}

TEST(OvraEscPosStarTest, StatusReadOverTcp) {
    NaRede r(Status({H("04")}, {H("01")}), ppEscPosStar);
    r.p.ConfigGaveta.SinalInvertido = true; // the drawer's switch reads the other way round
    r.p.Ativar();
    // With the switch inverted, the drawer reply 01 no longer counts as open, so only the paper
    // state remains; after an explicit Ativar the read leaves the printer active.
    EXPECT_EQ(r.p.LerStatusImpressora(), TOvraPosPrinterStatus{stSemPapel});
    EXPECT_TRUE(r.p.Ativo());
}

// Each identification reply ends in a NUL byte.
const std::string kNul(1, '\0');

TEST(OvraEscPosStarTest, IdentificationStopsWhenNoFirmwareIsNamed) {
    ImpressoraRoteirizada::Roteiro completo = {{H("1D 49 41"), {"1.0" + kNul}},
                                               {H("1D 49 42"), {"STAR" + kNul}},
                                               {H("1D 49 43"), {"TSP143" + kNul}},
                                               {H("1D 49 44"), {"2580" + kNul}},
                                               {H("1D 49 32"), {H("0A")}}};
    {
        NoTerminal t(completo, ppEscPosStar);
        EXPECT_EQ(t.p.LerInfoImpressora(),
                  "Firmware=1.0\r\nFabricante=STAR\r\nModelo=TSP143\r\nSerial=2580\r\n"
                  "Guilhotina=1\r\nCheque=1\r\n MICR=1\r\n");
    }
    {
        // A garbled type byte leaves the capabilities out.
        completo.back().second = {H("FF")};
        NoTerminal t(completo, ppEscPosStar);
        EXPECT_EQ(t.p.LerInfoImpressora(),
                  "Firmware=1.0\r\nFabricante=STAR\r\nModelo=TSP143\r\nSerial=2580\r\n");
    }
    // An empty firmware, or one of "_ " only, yields an empty result, and the only request sent is
    // the firmware one even though the script also answers the maker request.
    for (std::string firmware : {kNul, "_ " + kNul}) {
        NoTerminal t({{H("1D 49 41"), {firmware}}, {H("1D 49 42"), {"STAR" + kNul}}}, ppEscPosStar);
        EXPECT_EQ(t.p.LerInfoImpressora(), "");
        // The scripted printer is stopped before its request list is read.
        t.impressora->Parar();
        EXPECT_EQ(t.impressora->Pedidos(), std::vector<std::string>{H("1D 49 41")});
    }
}

} // namespace
