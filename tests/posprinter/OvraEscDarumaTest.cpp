// First, alone: the header must compile by itself.
#include "posprinter/OvraEscDaruma.h"

#include "DialetoDeTeste.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace testeimpressora;

// ESC C6, thirty "X", the mode byte, nine "X".
std::string Configuracao(char modo) {
    // The result is 2 + 30 + 1 + 9 = 42 bytes, with the mode byte at index 32. Only that byte
    // differs between the expected configurations.
    return H("1B C6") + std::string(30, 'X') + modo + std::string(9, 'X');
}

// A dynamic_cast on a reference throws std::bad_cast when the printer's dialect is not a
// TOvraEscDaruma, so the test fails instead of reading the wrong object.
TOvraEscDaruma& Daruma(TOvraPosPrinter& p) {
    return dynamic_cast<TOvraEscDaruma&>(p.PosPrinter());
}

TEST(OvraEscDarumaTest, CommandTableFromThePlainBase) {
    TOvraPosPrinter p;
    TOvraEscDaruma d(p);
    EXPECT_EQ(d.ModeloStr, "EscDaruma");
    // CorteTotal and CorteParcial share 1B 6D, so this dialect has one cut for both.
    ConferirComandos(d.Cmd, TOvraPosComandos{},
                     {{"Zera", "1B 40"},
                      {"EspacoEntreLinhasPadrao", "1B 32"},
                      {"EspacoEntreLinhas", "1B 33"},
                      {"FonteNormal", "1B 21 00 12"},
                      {"FonteA", "14"},
                      {"FonteB", "1B 0F"},
                      {"LigaNegrito", "1B 45"},
                      {"DesligaNegrito", "1B 46"},
                      {"LigaExpandido", "1B 57 01"},
                      {"DesligaExpandido", "1B 57 00"},
                      {"LigaAlturaDupla", "1B 77 01"},
                      {"DesligaAlturaDupla", "1B 77 00"},
                      {"LigaSublinhado", "1B 2D 01"},
                      {"DesligaSublinhado", "1B 2D 00"},
                      {"LigaItalico", "1B 34 01"},
                      {"DesligaItalico", "1B 34 00"},
                      {"LigaCondensado", "1B 0F"},
                      {"DesligaCondensado", "12"},
                      {"AlinhadoEsquerda", "1B 6A 00"},
                      {"AlinhadoCentro", "1B 6A 01"},
                      {"AlinhadoDireita", "1B 6A 02"},
                      {"CorteTotal", "1B 6D"},
                      {"CorteParcial", "1B 6D"},
                      {"Beep", "07"}});
    EXPECT_EQ(d.TagsNaoSuportadas, (std::vector<std::string>{"<code128c>", "<mp>"}));
    // 48 normal columns over 0.8421 give about 57 condensed ones, the figure an unconfigured
    // printer shows below.
    EXPECT_EQ(d.RazaoColunaFonte.Condensada, 0.8421);
    // A newly built dialect starts unconfigured. Activation on a port that answers sets
    // Configurado, as the tests below show.
    EXPECT_FALSE(d.Configurado);
    // The static builder must match the test's own layout byte for byte.
    EXPECT_EQ(Hex(TOvraEscDaruma::ComandoConfiguracao('1')), Hex(Configuracao('1')));
    EXPECT_EQ(Configuracao('1').size(), 42u);
    // No page entry carries a selection command.
    ConferirPaginas(ppEscDaruma, {"", "", "", "", "", "", ""});
}

// On a port that cannot answer the printer is never configured, so every initialisation carries
// the configuration for the older models.
TEST(OvraEscDarumaTest, TheSameTagText) {
    // Three expectations are worth noting. zera sends the reset, the mode '1' configuration and
    // then the line spacing. Inverted text sends no commands. The centred block pads x with 23
    // spaces before and 24 after, 48 columns in all.
    ConferirSondas(ppEscDaruma,
                   {
                       {"negrito", H("1B 45") + "x" + H("1B 46")},
                       {"expandido", H("1B 57 01") + "x" + H("1B 57 00")},
                       {"altura dupla", H("1B 77 01") + "x" + H("1B 77 00")},
                       {"expandido e altura dupla", H("1B 57 01 1B 77 01") + "x" + H("1B 77 00 1B 57 00")},
                       {"sublinhado", H("1B 2D 01") + "x" + H("1B 2D 00")},
                       {"invertido", "x"},
                       {"condensado", H("1B 0F") + "x" + H("12")},
                       {"fonte B", H("1B 0F") + "x" + H("14")},
                       {"italico", H("1B 34 01") + "x" + H("1B 34 00")},
                       {"fonte normal", H("1B 45 1B 34 01") + "x" + H("1B 21 00 12")},
                       {"alinhamentos", H("1B 6A 02") + "x" + H("1B 6A 01") + "y" + H("1B 6A 00")},
                       {"bloco centralizado", std::string(23, ' ') + "x" + std::string(24, ' ')},
                       {"zera", H("1B 40") + Configuracao('1') + H("1B 32")},
                       {"zera com espaco 40", H("1B 40") + Configuracao('1') + H("1B 33 28")},
                       {"corte total", H("1B 6D")},
                       {"corte parcial", H("1B 6D")},
                       {"gaveta", H("1B 70 1B 70")},
                       {"beep", H("07")},
                       {"modo pagina", "x"},
                       {"regiao do modo pagina", ""},
                       {"pula linha", H("20 0A")},
                       {"codigo de barras", H("1B 62 06 02 32 00") + "ABC" + H("00")},
                   });
}

// ESC E5: the cutter in the 9th byte, the width in the 12th, the code page in the 40th.
std::string Ajustes(char guilhotina, char largura, char pagina) {
    // Starting from forty '0' characters means every byte not set reads as zero. The three writes
    // use zero-based indices 8, 11 and 39.
    std::string r(40, '0');
    r[8] = guilhotina;
    r[11] = largura;
    r[39] = pagina;
    return r;
}

ImpressoraRoteirizada::Roteiro Identificacao(const std::string& modelo, const std::string& ajustes) {
    // Each answer ends in the carriage return the reader stops at. Firmware, model and settings
    // come from three separate questions, asked in this order.
    return {{H("1B C7"), {"1.05\r"}}, {H("1B C3"), {modelo + "\r"}}, {H("1B E5"), {ajustes + "\r"}}};
}

TEST(OvraEscDarumaTest, IdentificationReadsUpToTheCarriageReturn) {
    struct Caso {
        const char* nome;
        std::string ajustes;
        std::string info;
    } casos[] = {
        {"whole", Ajustes('1', '2', '3'),
         "Fabricante=Daruma\r\nFirmware=1.05\r\nModelo=20001\r\nGuilhotina=1\r\nColunas=34\r\nCodPage=3\r\n"},
        {"52 columns", Ajustes('0', '1', '3'),
         "Fabricante=Daruma\r\nFirmware=1.05\r\nModelo=20001\r\nGuilhotina=0\r\nColunas=52\r\nCodPage=3\r\n"},
        {"other widths are 48", Ajustes('0', '7', '3'),
         "Fabricante=Daruma\r\nFirmware=1.05\r\nModelo=20001\r\nGuilhotina=0\r\nColunas=48\r\nCodPage=3\r\n"},
        {"short of the code page", Ajustes('1', '1', '3').substr(0, 39),
         "Fabricante=Daruma\r\nFirmware=1.05\r\nModelo=20001\r\nGuilhotina=1\r\nColunas=52\r\n"},
        {"short of the width", "00000000111",
         "Fabricante=Daruma\r\nFirmware=1.05\r\nModelo=20001\r\nGuilhotina=1\r\n"},
        {"short of everything", "0000000", "Fabricante=Daruma\r\nFirmware=1.05\r\nModelo=20001\r\n"},
        {"empty", "", "Fabricante=Daruma\r\nFirmware=1.05\r\nModelo=20001\r\n"},
    };
    // Each key needs its byte to be present. At 39 bytes the code page at index 39 is missing. At
    // 11 bytes the cutter at index 8 is there but the width at 11 is not. At 7 bytes even the
    // cutter is missing. Missing keys are dropped. Width '2' gives 34 columns, '1' gives 52, and
    // '7' falls back to 48.
    for (const auto& c : casos) {
        NoTerminal t(Identificacao("20001", c.ajustes), ppEscDaruma);
        EXPECT_EQ(t.p.LerInfoImpressora(), c.info) << c.nome;
    }
}

// Where the printer can answer, each activation asks which model it is and configures it; the
// initialisation then leaves the configuration out.
TEST(OvraEscDarumaTest, ConfiguredAtActivationOnPortsThatAnswer) {
    // Mode '0' goes to the models scripted as 20001 and 30000, and mode '1' to the other two. The
    // condensed counts equal normal columns over 0.75 for mode '0' (48 to 64, 52 to 69 rounded
    // down) and over 0.8421 for mode '1' (48 to 57, 34 to 40).
    struct Caso {
        const char* modelo;
        char largura;
        int colunas;
        char modo;
        int condensadas;
    } casos[] = {
        {"20001", '0', 48, '0', 64},
        {"30000", '1', 52, '0', 69},
        {"20000", '0', 48, '1', 57},
        {"DR700", '2', 34, '1', 40},
    };
    for (const auto& c : casos) {
        auto roteiro = Identificacao(c.modelo, Ajustes('1', c.largura, '2'));
        // The configuration request is scripted with an empty answer, after the three
        // identification questions.
        roteiro.push_back({Configuracao(c.modo), {""}});
        NoTerminal t(roteiro, ppEscDaruma);
        t.p.Ativar();
        EXPECT_TRUE(Daruma(t.p).Configurado) << c.modelo;
        EXPECT_EQ(t.p.ColunasFonteNormal(), c.colunas) << c.modelo;
        EXPECT_EQ(t.p.ColunasFonteCondensada(), c.condensadas) << c.modelo;
        // Once the printer is configured, initialisation is the line spacing alone, without the
        // configuration block.
        EXPECT_EQ(Hex(t.p.PosPrinter().ComandoInicializa()), Hex(H("1B 32"))) << c.modelo;
        t.p.Desativar();
        // The scripted printer is stopped before Pedidos is read. The list must then hold exactly
        // the three questions followed by the chosen configuration.
        t.impressora->Parar();
        EXPECT_EQ(t.impressora->Pedidos(),
                  (std::vector<std::string>{H("1B C7"), H("1B C3"), H("1B E5"), Configuracao(c.modo)}))
            << c.modelo;
    }
}

TEST(OvraEscDarumaTest, ConfiguredOverTcpAndTheHookPortButNotOnAFile) {
    // Width '0' gives 48 columns, and the 20001 model takes mode '0', hence 64 condensed columns
    // on both ports that answer.
    auto roteiro = Identificacao("20001", Ajustes('1', '0', '2'));
    roteiro.push_back({Configuracao('0'), {""}});
    {
        NaRede r(roteiro, ppEscDaruma);
        r.p.Ativar();
        EXPECT_TRUE(Daruma(r.p).Configurado);
        EXPECT_EQ(r.p.ColunasFonteCondensada(), 64);
    }
    {
        testsupport::FixedClock relogio(platform::TDateTime(45000.5));
        NoGancho g(roteiro, ppEscDaruma);
        g.p.Ativar();
        EXPECT_TRUE(Daruma(g.p).Configurado);
        // The hook port records its requests in pedidos directly, with no scripted printer to stop
        // first.
        EXPECT_EQ(g.pedidos,
                  (std::vector<std::string>{H("1B C7"), H("1B C3"), H("1B E5"), Configuracao('0')}));
    }
    {
        testsupport::TempDir dir;
        TOvraPosPrinter p;
        p.SetModelo(ppEscDaruma);
        p.SetPorta("FILE:" + dir.file("recibo.prn"));
        // A file cannot answer. The dialect stays unconfigured, keeps the 0.8421 ratio (57
        // condensed columns from 48), and puts the mode '1' configuration before each
        // initialisation.
        p.Ativar();
        EXPECT_FALSE(Daruma(p).Configurado);
        EXPECT_EQ(p.ColunasFonteCondensada(), 57);
        EXPECT_EQ(Hex(p.PosPrinter().ComandoInicializa()), Hex(Configuracao('1') + H("1B 32")));
    }
}

// The configuration's errors reach the caller; the printer stays active and unconfigured, so the
// next initialisation carries the configuration.
TEST(OvraEscDarumaTest, AFailedConfigurationIsSentWithTheNextInitialisation) {
    // The script answers only the configuration joined to the line spacing, sent as a single
    // request.
    NoTerminal t({{Configuracao('1') + H("1B 32"), {""}}}, ppEscDaruma);
    EXPECT_THROW(t.p.Ativar(), std::exception);
    EXPECT_TRUE(t.p.Ativo());
    EXPECT_FALSE(Daruma(t.p).Configurado);
    // Printing after the failed activation sends the initialisation with the configuration in
    // front of it.
    t.p.Imprimir("x");
    t.p.Desativar();
    t.impressora->Parar();
    // The configuration and line spacing arrive together as one write.
    EXPECT_EQ(t.impressora->Pedidos(), std::vector<std::string>{Configuracao('1') + H("1B 32")});
}

ImpressoraRoteirizada::Roteiro ComStatus(std::vector<Resposta> enq, std::vector<Resposta> gsEnq) {
    // Every status script also carries the three identification answers, and the status questions
    // follow them.
    auto r = Identificacao("20001", Ajustes('1', '0', '2'));
    // GS ENQ ends in ENQ: it is listed first, so it is told apart.
    r.push_back({H("1D 05"), std::move(gsEnq)});
    r.push_back({H("05"), std::move(enq)});
    return r;
}

TEST(OvraEscDarumaTest, StatusReadOverASerialLine) {
    struct Caso {
        const char* nome;
        ImpressoraRoteirizada::Roteiro roteiro;
        TOvraPosPrinterStatus status;
    } casos[] = {
        {"all well", ComStatus({H("10")}, {H("10")}), {}},
        {"printing, error, out of paper, cover open, off line",
         ComStatus({H("A9")}, {H("10")}),
         {stImprimindo, stErro, stSemPapel, stTampaAberta, stOffLine}},
        {"the second byte",
         ComStatus({H("10")}, {H("CB")}),
         {stPoucoPapel, stSemPapel, stOffLine, stTampaAberta, stErro, stGavetaAberta}},
        {"silent", ComStatus({""}, {H("10")}), {stErroLeitura}},
        {"silent about the second", ComStatus({H("30")}, {""}), {stSemPapel, stErroLeitura}},
        {"too late", ComStatus({Atrasada(700, H("10"))}, {H("10")}), {stErroLeitura}},
    };
    // Flags from the ENQ byte are kept when GS ENQ is silent, so 30 still yields stSemPapel beside
    // stErroLeitura. A delay of 700 is past the wait, so even a good byte then counts as a read
    // error.
    for (auto& c : casos) {
        NoTerminal t(c.roteiro, ppEscDaruma);
        EXPECT_EQ(t.p.LerStatusImpressora(), c.status) << c.nome;
        // The printer is inactive after every case, including the silent and late ones.
        EXPECT_FALSE(t.p.Ativo()) << c.nome;
    }
}

} // namespace
