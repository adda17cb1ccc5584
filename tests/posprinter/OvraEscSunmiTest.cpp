// First, alone: the header must compile by itself.
#include "posprinter/OvraEscSunmi.h"

#include "DialetoDeTeste.h"

#include <gtest/gtest.h>

namespace {

using namespace testeimpressora;

// Zera gains 1B 4D 00, which is also FonteA, so a reset leaves font A chosen; the condensed
// commands are empty, and condensed print goes through ESC ! instead.
TEST(OvraEscSunmiTest, EpsonsSetWithEveryFontInOneCommand) {
    TOvraPosPrinter p;
    TOvraEscSunmi s(p);
    EXPECT_EQ(s.ModeloStr, "EscSunmi");
    ConferirComandos(s.Cmd, TOvraEscPosEpson::ComandosEpson(),
                     {{"Zera", "1B 40 1B 4D 00"},
                      {"Beep", "1B 1D 07 31 02 05"},
                      {"LigaCondensado", ""},
                      {"DesligaCondensado", ""}});
    EXPECT_EQ(s.Cmd.FonteA, H("1B 4D 00"));
    // Eight unsupported tags, in this order, five of them logo tags.
    EXPECT_EQ(s.TagsNaoSuportadas,
              (std::vector<std::string>{"<msi>", "<i>", "</i>", "</logo>", "<logo_kc1>", "<logo_kc2>",
                                        "<logo_fatorx>", "<logo_fatory>"}));
    // Font B is switched by ESC ! with bit 0 and released with ESC ! 00, not by ESC M.
    ConferirSondas(ppEscSunmi,
                   {{"fonte B", H("1B 21 01") + "x" + H("1B 21 00")},
                    {"zera", H("1B 40 1B 4D 00 1B 32 1C 2E 1B 74 02")},
                    {"zera com espaco 40", H("1B 40 1B 4D 00 1B 33 28 1C 2E 1B 74 02")},
                    {"beep", H("1B 1D 07 31 02 05")}},
                   &SondasEpson());
    // The same seven code-page prefixes as the Star dialect, in the same order.
    ConferirPaginas(ppEscSunmi, {"1C 2E", "1C 2E 1B 74 00", "1C 2E 1B 74 02", "1C 2E 1B 74 12",
                                 "1C 2E 1B 74 03", "1C 2E", "1C 2E 1B 74 10"});
}

// Font B and condensed print share bit 0: one of them off keeps the bit while the other is on.
TEST(OvraEscSunmiTest, FontCommandsCarryTheWholeState) {
    struct Caso {
        const char* texto;
        std::string bytes;
    } casos[] = {
        {"</fb><c></fa>", H("1B 21 01 1B 21 01 1B 21 01")},
        {"</fb><c></fa></c>", H("1B 21 01 1B 21 01 1B 21 01 1B 21 00")},
        {"<in></fb><n><s><a><e>",
         H("1D 42 01 1B 21 01 1D 42 01 1B 21 09 1D 42 01 1B 21 89 1D 42 01 1B 21 99 1D 42 01 "
           "1B 21 B9 1D 42 01")},
        {"<n></in>", H("1B 21 08 1D 42 00")},
    };
    // Every font tag resends ESC ! with the whole accumulated byte: in the third case it grows 01,
    // 09, 89, 99, B9 as 08, 80, 10 and 20 are added, and while 1D 42 01 is on, it is sent again
    // after each ESC !.
    for (const auto& c : casos) {
        ImpressoraEmMemoria imp(ppEscSunmi);
        EXPECT_EQ(Hex(imp.Imprimir(c.texto)), Hex(c.bytes)) << c.texto;
    }
}

const std::string kNul(1, '\0');

// Only the four name requests are answered and no type-byte request is scripted, so the cutter
// line must come from the maker and model names.
ImpressoraRoteirizada::Roteiro Identificacao(const std::string& fabricante, const std::string& modelo) {
    return {{H("1D 49 41"), {"1.1.0" + kNul}},
            {H("1D 49 42"), {fabricante + kNul}},
            {H("1D 49 43"), {modelo + kNul}},
            {H("1D 49 44"), {"N411" + kNul}}};
}

// The maker matches in any letter case and the model too ("nt212"); V2 from the same maker, or
// NT311 from another maker, gives Guilhotina=0.
TEST(OvraEscSunmiTest, CutterIsKnownByName) {
    struct Caso {
        std::string fabricante, modelo;
        const char* guilhotina;
    } casos[] = {
        {"SUNMI", "NT311", "1"}, {"Sunmi", "nt212", "1"}, {"SUNMI", "V2", "0"}, {"Other", "NT311", "0"}};
    for (const auto& c : casos) {
        NoTerminal t(Identificacao(c.fabricante, c.modelo), ppEscSunmi);
        EXPECT_EQ(t.p.LerInfoImpressora(), "Firmware=1.1.0\r\nFabricante=" + c.fabricante +
                                               "\r\nModelo=" + c.modelo +
                                               "\r\nSerial=N411\r\nGuilhotina=" + c.guilhotina + "\r\n");
    }
    // Silent about its firmware: nothing else is asked.
    NoTerminal t({{H("1D 49 41"), {kNul}}, {H("1D 49 42"), {"SUNMI" + kNul}}}, ppEscSunmi);
    EXPECT_EQ(t.p.LerInfoImpressora(), "");
    EXPECT_EQ(t.p.TemGuilhotina(), 0);
    t.impressora->Parar();
    // Two firmware requests and nothing more: LerInfoImpressora and TemGuilhotina each ask for the
    // firmware once, and each stops at the empty reply.
    EXPECT_EQ(t.impressora->Pedidos(), (std::vector<std::string>{H("1D 49 41"), H("1D 49 41")}));
}

} // namespace
