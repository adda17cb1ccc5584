// First, alone: the header must compile by itself.
#include "posprinter/OvraEscElgin.h"

#include "DialetoDeTeste.h"

#include <gtest/gtest.h>

namespace {

using namespace testeimpressora;

// Every Elgin command must equal the Bematech object's, since the override list is empty. The
// probes run on ppEscVox against Bematech's rows, and only the drawer row differs: its pulse goes
// out twice.
TEST(OvraEscElginTest, BematechsSetWithItsOwnDrawerPulse) {
    TOvraPosPrinter p;
    TOvraEscElgin e(p);
    TOvraEscBematech bematech(p);
    EXPECT_EQ(e.ModeloStr, "EscElgin");
    ConferirComandos(e.Cmd, bematech.Cmd, {});
    EXPECT_EQ(e.TagsNaoSuportadas, bematech.TagsNaoSuportadas);
    ConferirSondas(ppEscVox, {{"gaveta", H("1B 76 6E C8 1B 76 6E C8")}}, &SondasBematech());
    ConferirPaginas(ppEscVox, {"", "1B 74 03", "1B 74 02", "", "1B 74 04", "1B 74 08", ""});
    // The last byte of the drawer command follows ConfigGaveta.TempoON: 250 comes out as FA.
    p.ConfigGaveta.TempoON = 250;
    EXPECT_EQ(Hex(e.ComandoGaveta(2)), Hex(H("1B 76 6E FA")));
}

// Each case scripts the reply to the single status request 05, and one reply byte decides the
// whole status set.
TEST(OvraEscElginTest, StatusReadOverASerialLine) {
    struct Caso {
        const char* nome;
        std::vector<Resposta> enq;
        TOvraPosPrinterStatus status;
    } casos[] = {
        {"all well", {H("09")}, {}},
        {"off line, cover open", {H("00")}, {stOffLine, stTampaAberta}},
        {"out of paper, drawer open, paper low", {H("1F")}, {stSemPapel, stGavetaAberta, stPoucoPapel}},
        {"silent", {""}, {stErroLeitura}},
        {"too late", {Atrasada(700, H("09"))}, {stErroLeitura}},
    };
    for (auto& c : casos) {
        // An empty reply, or one delayed by 700, is taken as no answer and gives stErroLeitura.
        NoTerminal t({{H("05"), c.enq}}, ppEscVox);
        EXPECT_EQ(t.p.LerStatusImpressora(), c.status) << c.nome;
    }
}

} // namespace
