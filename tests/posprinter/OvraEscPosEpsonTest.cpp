// First, alone: the header must compile by itself.
#include "posprinter/OvraEscPosEpson.h"

#include "DialetoDeTeste.h"
#include "ImpressoraDeTeste.h"
#include "tests/support/Loopback.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using testeimpressora::H;
using testeimpressora::Hex;
using testeimpressora::ImpressoraEmMemoria;
using testeimpressora::ImpressoraRoteirizada;
using testeimpressora::NoTerminal;
using testeimpressora::Resposta;
using testsupport::MensagemDoErro;

TEST(OvraEscPosEpsonTest, CommandTableIsEpsons) {
    // One expected byte string for each command field. An empty string means the model has no such
    // command, as with italics on Epson.
    const std::map<std::string, std::string> esperado = {
        {"Zera", "1B 40"},
        {"PuloDeLinha", "0A"},
        {"PuloDePagina", "0C"},
        {"EspacoEntreLinhasPadrao", "1B 32"},
        {"EspacoEntreLinhas", "1B 33"},
        {"FonteNormal", "1B 21 00"},
        {"FonteA", "1B 4D 00"},
        {"FonteB", "1B 4D 01"},
        {"LigaNegrito", "1B 45 01"},
        {"DesligaNegrito", "1B 45 00"},
        {"LigaExpandido", "1D 21 10"},
        {"DesligaExpandido", "1D 21 00"},
        {"LigaAlturaDupla", "1D 21 01"},
        {"DesligaAlturaDupla", "1D 21 00"},
        {"LigaSublinhado", "1B 2D 01"},
        {"DesligaSublinhado", "1B 2D 00"},
        {"LigaInvertido", "1D 42 01"},
        {"DesligaInvertido", "1D 42 00"},
        {"LigaCondensado", "0F"},
        {"DesligaCondensado", "12"},
        {"LigaItalico", ""},
        {"DesligaItalico", ""},
        {"AlinhadoEsquerda", "1B 61 00"},
        {"AlinhadoCentro", "1B 61 01"},
        {"AlinhadoDireita", "1B 61 02"},
        {"CorteTotal", "1D 56 00"},
        {"CorteParcial", "1D 56 01"},
        {"Beep", "1B 28 41 05 00 61 64 01 32 32"},
        {"LigaModoPagina", "1B 4C"},
        {"DesligaModoPagina", "1B 53"},
        {"ImprimePagina", "1B 0C"},
    };
    TOvraPosPrinter p;
    TOvraEscPosEpson epson(p);
    EXPECT_EQ(epson.ModeloStr, "EscPosEpson");
    EXPECT_EQ(epson.TagsNaoSuportadas, (std::vector<std::string>{"<msi>", "<i>", "</i>"}));
    // The sizes must match so that a field added to the table without a row here fails at once. A
    // row whose name differs makes esperado.at throw out of the test.
    ASSERT_EQ(TOvraPosComandos::Campos().size(), esperado.size());
    // Campos yields name and pointer-to-member pairs, and .* reads each field of the command
    // table.
    for (const auto& [nome, campo] : TOvraPosComandos::Campos())
        EXPECT_EQ(Hex(epson.Cmd.*campo), Hex(H(esperado.at(nome)))) << nome;

    // Clear empties every field except the two feeds, which become plain "\n" and "\f".
    TOvraPosComandos limpo = epson.Cmd;
    limpo.Clear();
    for (const auto& [nome, campo] : TOvraPosComandos::Campos())
        EXPECT_EQ(limpo.*campo, std::string(nome) == "PuloDeLinha"    ? "\n"
                                : std::string(nome) == "PuloDePagina" ? "\f"
                                                                      : "")
            << nome;
}

// The text attributes are folded into one ESC ! byte: <a> gives 10, adding <n> gives 18, and
// closing </a> leaves 08. <e> gives 20 and <s> adds 80, giving A0. Reverse is resent after each
// ESC ! while it is on. Italic and MSI tags are unsupported in any case, so only their text
// remains.
TEST(OvraEscPosEpsonTest, TagsBecomeEpsonBytes) {
    struct Caso {
        const char* texto;
        std::string bytes;
    } casos[] = {
        {"<a><n>", H("1B 21 10 1B 21 18")},
        {"<a><n></a>", H("1B 21 10 1B 21 18 1B 21 08")},
        {"<c>", H("1B 21 01")},
        {"</fb></fa></fn>", H("1B 4D 01 1B 4D 00 1B 21 00")},
        {"<e><s>x</e>", H("1B 21 20 1B 21 A0") + "x" + H("1B 21 80")},
        {"<in><n>", H("1D 42 01 1B 21 08 1D 42 01")},
        {"<i>x</i>", "x"},
        {"<I>x</I><msi>123</msi>", "x123"},
        {"</ae></ce></ad>", H("1B 61 00 1B 61 01 1B 61 02")},
        {"</abre_gaveta><abre_gaveta>2</abre_gaveta><abre_gaveta>x</abre_gaveta>",
         H("1B 70 00 32 C8 1B 70 01 32 C8 1B 70 00 32 C8")},
        {"</lf>", H("20 0A")},
        {"</cr>", H("0D")},
        {"</beep>", H("1B 28 41 05 00 61 64 01 32 32")},
        {"</zera>", H("1B 40 1B 32 1B 74 02")},
        {"</reset>", H("1B 40")},
        {"<mp></mp_imprimir></mp>", H("1B 4C 1B 0C 1B 0C 1B 53")},
        {"<mp_direcao>1</mp_direcao><mp_esquerda>10</mp_esquerda><mp_topo>-5</mp_topo>"
         "<mp_largura>70000</mp_largura><mp_altura>300</mp_altura><mp_espaco>40</mp_espaco></mp_configurar>",
         H("1B 54 03 1B 33 28 1B 57 0A 00 00 00 FF FF 2C 01")},
        {"<mp_pos>10,300</mp_pos><mp_pos>7</mp_pos><mp_pos>a,-1</mp_pos>",
         H("1B 24 0A 00 1D 24 2C 01 1B 24 07 00 1D 24 00 00 1B 24 00 00 1D 24 00 00")},
        {"<ean13>789</ean13><qrcode>abc</qrcode>",
         H("1D 77 02 1D 68 32 1D 48 00 1D 6B 43 0C") + "000000000789" + H("1D 28 6B 04 00 31 41 32 00") +
             H("1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 1D 28 6B 06 00 31 50 30") + "abc" +
             H("1D 28 6B 03 00 31 51 30")},
    };
    // Each case starts from a fresh default printer, so no attribute carries over from one case to
    // the next. Drawer tags choose drawer 0 when empty, 01 for "2" and 00 for "x". Page-mode
    // values are clamped: top -5 becomes 0, width 70000 becomes FF FF, and height 300 is sent low
    // byte first as 2C 01. Positions read "x,y": a lone value is x with y 0, and text or negatives
    // give 0.
    for (const auto& c : casos) {
        ImpressoraEmMemoria imp;
        EXPECT_EQ(Hex(imp.Imprimir(c.texto)), Hex(c.bytes)) << c.texto;
    }
}

// The tag text every model prints; the dialects state where they differ from these rows.
TEST(OvraEscPosEpsonTest, TheTagTextEveryModelPrints) {
    // These are the rows every dialect test passes as its base, naming only the rows where that
    // dialect differs.
    testeimpressora::ConferirSondas(ppEscPosEpson, testeimpressora::SondasEpson());
}

// The feed before a cut is sent as a space and a line feed for each line. </corte> cuts only when
// corta is set, and uses tipo. The explicit cut tags choose their own cut type, and </corte_total>
// still feeds when corta is off. A negative line count feeds nothing.
TEST(OvraEscPosEpsonTest, FeedsAndCutsFollowTheSettings) {
    struct Caso {
        int linhas;
        bool corta;
        TOvraPosTipoCorte tipo;
        const char* texto;
        std::string bytes;
    } casos[] = {
        {3, true, ctTotal, "</pular_linhas>", H("20 0A 20 0A 20 0A")},
        {0, false, ctTotal, "</corte>", ""},
        {1, false, ctTotal, "</corte_total>", H("20 0A")},
        {0, true, ctTotal, "</corte>", H("1D 56 00")},
        {0, true, ctParcial, "</corte>", H("1D 56 01")},
        {2, true, ctTotal, "</corte_parcial>", H("20 0A 20 0A 1D 56 01")},
        {-4, true, ctTotal, "</pular_linhas></corte_total>", H("1D 56 00")},
    };
    for (const auto& c : casos) {
        ImpressoraEmMemoria imp;
        imp.p.SetLinhasEntreCupons(c.linhas);
        imp.p.SetCortaPapel(c.corta);
        imp.p.SetTipoCorte(c.tipo);
        EXPECT_EQ(Hex(imp.Imprimir(c.texto)), Hex(c.bytes)) << c.texto << " " << c.linhas;
    }
}

TEST(OvraEscPosEpsonTest, StatusFollowsTheTagsInOrder) {
    ImpressoraEmMemoria imp;
    TOvraPosPrinter& p = imp.p;
    // One transmission sets every attribute. FonteStatus is compared as a set, so the order of the
    // tags does not matter.
    imp.Imprimir("<c><e><n><s><in><i></fb><a></ce><mp>");
    EXPECT_EQ(p.FonteStatus(), (TOvraPosFonte{ftNormal, ftCondensado, ftExpandido, ftNegrito, ftSublinhado,
                                              ftInvertido, ftFonteB, ftAlturaDupla}));
    EXPECT_EQ(p.Alinhamento(), alCentro);
    EXPECT_TRUE(p.ModoPagina());
    // </zera> clears the text attributes but keeps ftFonteB, which was set by </fb>, and marks the
    // printer initialised.
    imp.Imprimir("</zera>");
    EXPECT_EQ(p.FonteStatus(), (TOvraPosFonte{ftNormal, ftFonteB}));
    EXPECT_TRUE(p.Inicializada());
    // The reset leaves the printer uninitialised, so its own transmission carries the
    // initialisation in front.
    EXPECT_EQ(Hex(imp.Imprimir("<n></reset>")), Hex(H("1B 32 1B 74 02 1B 21 08 1B 40")));
    EXPECT_EQ(p.FonteStatus(), (TOvraPosFonte{ftNormal, ftFonteB}));
    // </fn> clears everything, font B included. </ad> right-aligns and </mp> leaves page mode.
    imp.Imprimir("<n></fn></ad></mp>");
    EXPECT_EQ(p.FonteStatus(), TOvraPosFonte{ftNormal});
    EXPECT_EQ(p.Alinhamento(), alDireita);
    EXPECT_FALSE(p.ModoPagina());
}

// Mended: ESC ! 0 leaves reverse printing on, so "</fn>" also turns it off when it is on.
TEST(OvraEscPosEpsonTest, FonteNormalLeavesNoAttributeOn) {
    ImpressoraEmMemoria imp;
    // With nothing reversed, </fn> sends only ESC ! 0, with no reverse-off after it.
    EXPECT_EQ(Hex(imp.Imprimir("</fn>")), Hex(H("1B 21 00")));
    EXPECT_EQ(Hex(imp.Imprimir("<in><n>x</fn>y")),
              Hex(H("1D 42 01 1B 21 08 1D 42 01") + "x" + H("1B 21 00 1D 42 00") + "y"));
    EXPECT_EQ(imp.p.FonteStatus(), TOvraPosFonte{ftNormal});
    // After </fn> the tracked reverse state is off, so <n> sends only the ESC ! byte.
    EXPECT_EQ(Hex(imp.Imprimir("<n>")), Hex(H("1B 21 08"))); // nothing inverted is sent again
}

// Mended: an alignment block measures the text only; commands inside it are kept whole and in
// place, so a cut line still turns bold off.
TEST(OvraEscPosEpsonTest, AlignmentBlocksNeverCutACommand) {
    // Each case sets the width to 10 columns. "ab" centred gets 4 spaces on each side, and
    // right-aligned gets 8 in front. Text beyond column 10 is dropped, but closing commands that
    // follow are still sent. The drawer content "2" is not counted as text: "R$ 1,00" is 7
    // characters, so 3 spaces lead. An unknown tag such as <abc> counts as 5 characters of text.
    // In nested blocks the inner right alignment places "x" after 9 spaces.
    struct Caso {
        const char* texto;
        std::string bytes;
    } casos[] = {
        {"<ce><n>ab</n></ce>", "    " + H("1B 21 08") + "ab" + H("1B 21 00") + "    "},
        {"<ad><n>ab</n></ad>", std::string(8, ' ') + H("1B 21 08") + "ab" + H("1B 21 00")},
        {"<ae><n>0123456789AB</n></ae>", H("1B 21 08") + "0123456789" + H("1B 21 00")},
        {"<ae>01234<s>56789AB</s>CD</ae>", "01234" + H("1B 21 80") + "56789" + H("1B 21 00")},
        {"<ad>R$ <abre_gaveta>2</abre_gaveta>1,00</ad>", "   R$ " + H("1B 70 01 32 C8") + "1,00"},
        {"<ce><abc></ce>", "  <abc>   "},
        {"<ce><ad><n>x</ad></ce>", std::string(9, ' ') + H("1B 21 08") + "x"},
    };
    for (const auto& c : casos) {
        ImpressoraEmMemoria imp;
        imp.p.SetColunasFonteNormal(10);
        EXPECT_EQ(Hex(imp.Imprimir(c.texto)), Hex(c.bytes)) << c.texto;
    }
}

TEST(OvraEscPosEpsonTest, CodePageAndSpacingCommands) {
    TOvraPosPrinter p;
    TOvraEscPosEpson epson(p);
    struct Caso {
        TOvraPosPaginaCodigo pagina;
        const char* bytes;
    } casos[] = {{pcNone, ""},        {pc437, "1B 74 00"}, {pc850, "1B 74 02"}, {pc852, "1B 74 12"},
                 {pc860, "1B 74 03"}, {pcUTF8, ""},        {pc1252, "1B 74 10"}};
    // pcNone and pcUTF8 send nothing, and every other page sends one ESC t with its own value.
    for (const auto& c : casos)
        EXPECT_EQ(Hex(epson.ComandoPaginaCodigo(c.pagina)), Hex(H(c.bytes))) << c.pagina;
    EXPECT_EQ(Hex(epson.ComandoEspacoEntreLinhas(0)), Hex(H("1B 32")));
    // A spacing of 255 is sent as the parameter FF.
    EXPECT_EQ(Hex(epson.ComandoEspacoEntreLinhas(255)), Hex(H("1B 33 FF")));
    p.SetEspacoEntreLinhas(40);
    // Initialisation sends the spacing 40 (28h) and then the default code page, whose bytes match
    // pc850 in the table above.
    EXPECT_EQ(Hex(epson.ComandoInicializa()), Hex(H("1B 33 28 1B 74 02")));
    p.SetEspacoEntreLinhas(1000);
    // The setter holds the spacing to 255, so 1000 is stored as 255.
    EXPECT_EQ(p.EspacoEntreLinhas(), 255);
}

TEST(OvraEscPosEpsonTest, LogoKeyCodesMustBePrintable) {
    TOvraPosPrinter p;
    TOvraEscPosEpson epson(p);
    // The default key codes pass. Each key code must lie in 32..126: 31 fails for KeyCode1, 126
    // passes, and 127 fails for KeyCode2.
    EXPECT_NO_THROW(epson.VerificarKeyCodes());
    p.ConfigLogo.KeyCode1 = 31;
    EXPECT_EQ(MensagemDoErro([&] { epson.VerificarKeyCodes(); }), "KeyCode1 deve estar entre 32 a 126");
    p.ConfigLogo.KeyCode1 = 126;
    p.ConfigLogo.KeyCode2 = 127;
    EXPECT_EQ(MensagemDoErro([&] { epson.VerificarKeyCodes(); }), "KeyCode2 deve estar entre 32 a 126");
}

// What a TM printer answers. GS I "B", "A", "C" and "D" come as "_" + text + NUL.
const std::string kNul(1, '\0');
ImpressoraRoteirizada::Roteiro Identificacao(const std::string& tipo = H("02")) {
    return {{H("1D 49 42"), {"_EPSON" + kNul}},
            {H("1D 49 41"), {"_1.01 ESC/POS" + kNul}},
            {H("1D 49 43"), {"_TM-T20" + kNul}},
            {H("1D 49 44"), {"_X5KE012345" + kNul}},
            {H("1D 49 32"), {tipo}}};
}

// Appends the three DLE EOT status requests and their replies after the given script, each with
// its own list of answers for retries.
ImpressoraRoteirizada::Roteiro ComStatus(ImpressoraRoteirizada::Roteiro r, std::vector<Resposta> eot1,
                                         std::vector<Resposta> eot2, std::vector<Resposta> eot4) {
    r.push_back({H("10 04 01"), std::move(eot1)});
    r.push_back({H("10 04 02"), std::move(eot2)});
    r.push_back({H("10 04 04"), std::move(eot4)});
    return r;
}

// Each case pairs a script with the number of read attempts. One silent reply with a second
// attempt still succeeds, a garbled byte fails at once, and a printer that never identifies itself
// still reports its status.
TEST(OvraEscPosEpsonTest, StatusReadOverASerialLine) {
    testsupport::FixedClock relogio(platform::TDateTime(45000.5));
    struct Caso {
        const char* nome;
        ImpressoraRoteirizada::Roteiro roteiro;
        int tentativas;
        TOvraPosPrinterStatus status;
    } casos[] = {
        {"all well", ComStatus(Identificacao(), {H("16")}, {H("12")}, {H("12")}), 1, {}},
        {"drawer open, cover open, paper low",
         ComStatus(Identificacao(), {H("12")}, {H("16")}, {H("1E")}),
         1,
         {stGavetaAberta, stTampaAberta, stPoucoPapel}},
        {"off line, error, out of paper",
         ComStatus(Identificacao(), {H("3E")}, {H("72")}, {H("72")}),
         1,
         {stOffLine, stErro, stSemPapel}},
        {"silent printer", ComStatus(Identificacao(), {""}, {H("12")}, {H("12")}), 2, {stErroLeitura}},
        {"garbled answer", ComStatus(Identificacao(), {H("FF")}, {H("12")}, {H("12")}), 1, {stErroLeitura}},
        {"silent once, then well", ComStatus(Identificacao(), {"", H("16")}, {H("12")}, {H("12")}), 2, {}},
        {"silent about itself", ComStatus({}, {H("16")}, {H("12")}, {H("12")}), 1, {}},
        {"cheque station",
         ComStatus(Identificacao(H("0A")), {H("16")}, {H("12")}, {H("12")}),
         1,
         {stSlip, stTOF, stBOF}},
    };
    // casos[7] is the cheque-station case. Its type reply 0A makes the component also ask the two
    // slip requests, whose replies give stSlip, stTOF and stBOF.
    casos[7].roteiro.push_back({H("10 04 05"), {H("12")}});
    casos[7].roteiro.push_back({H("10 04 08 01"), {H("76")}});
    for (auto& c : casos) {
        NoTerminal t(c.roteiro);
        EXPECT_EQ(t.p.LerStatusImpressora(c.tentativas), c.status) << c.nome;
        // Reading the status opens the port only for the duration of the call, then leaves the
        // component inactive as it found it.
        EXPECT_FALSE(t.p.Ativo()) << c.nome; // back as it was
    }
}

// The ESC/POS dialects keep Epson's real-time status requests, whatever they ask about themselves
// (the capabilities the cheque check needs: a dialect that is not answered has no cheque station).
TEST(OvraEscPosEpsonTest, TheDialectsReadEpsonsStatus) {
    for (TOvraPosPrinterModelo modelo :
         {ppEscDiebold, ppCustomPos, ppEscZJiang, ppEscGPrinter, ppEscDatecs, ppEscSunmi, ppEscPosStar}) {
        // Every dialect is given Epson's script, so any dialect that asks something else finds no
        // answer.
        NoTerminal t(ComStatus(Identificacao(), {H("12")}, {H("16")}, {H("1E")}), modelo);
        TOvraPosPrinterStatus esperado{stGavetaAberta, stTampaAberta, stPoucoPapel};
        if (modelo == ppEscPosStar)
            esperado = {stErroLeitura}; // Star asks GS r instead, and this printer does not answer it
        EXPECT_EQ(t.p.LerStatusImpressora(), esperado) << ModeloPosPrinterNome(modelo);
    }
}

TEST(OvraEscPosEpsonTest, IdentificationOverASerialLine) {
    {
        // Type 4A turns on all four flags. The leading "_" and the trailing NUL are stripped from
        // each reply, and the " MICR" key begins with a space as the code writes it.
        NoTerminal t(Identificacao(H("4A")));
        EXPECT_EQ(t.p.LerInfoImpressora(), "Fabricante=EPSON\r\nFirmware=1.01 ESC/POS\r\nModelo=TM-T20\r\n"
                                           "Serial=X5KE012345\r\nGuilhotina=1\r\nCheque=1\r\n MICR=1\r\n"
                                           "Autenticacao=1\r\n");
        EXPECT_EQ(t.p.TemGuilhotina(), 1);
        EXPECT_EQ(t.p.TemAutenticacao(), 1);
        EXPECT_FALSE(t.p.Ativo());
    }
    {
        // Short, empty and garbled answers: the keys are absent. The serial number is asked again
        // without a terminator and taken as it comes.
        NoTerminal t({{H("1D 49 42"), {kNul}},
                      {H("1D 49 41"), {"_ " + kNul}},
                      {H("1D 49 43"), {"_TM\r\nSerial=forjado" + kNul}},
                      {H("1D 49 44"), {"", "_77"}},
                      {H("1D 49 32"), {H("FF")}}});
        // Each rejected reply drops only its own key. A lone NUL or a blank reply gives nothing,
        // and the model reply that holds a line break is dropped whole, so its embedded "Serial="
        // text never reaches the output. The empty first serial reply is followed by "_77", which
        // is used.
        EXPECT_EQ(t.p.LerInfoImpressora(), "Serial=77\r\n");
        // The type reply FF is not accepted, so no Guilhotina key is written and TemGuilhotina
        // reports 0.
        EXPECT_EQ(t.p.TemGuilhotina(), 0);
    }
    {
        // A printer that never answers: the device's time-out is the caller's error, and the
        // component is left as it was.
        NoTerminal t({});
        // The empty script leaves every request unanswered.
        EXPECT_THROW(t.p.LerInfoImpressora(), std::exception);
        EXPECT_FALSE(t.p.Ativo());
        EXPECT_FALSE(t.p.Device().Ativo());
    }
}

TEST(OvraEscPosEpsonTest, StatusAndIdentificationOverTcp) {
    struct Caso {
        ImpressoraRoteirizada::Roteiro roteiro;
        TOvraPosPrinterStatus status;
        std::string info;
    } casos[] = {
        {ComStatus(Identificacao(H("00")), {H("16")}, {H("32")}, {H("12")}),
         {stSemPapel},
         "Fabricante=EPSON\r\nFirmware=1.01 ESC/POS\r\nModelo=TM-T20\r\nSerial=X5KE012345\r\nGuilhotina=0\r\n"
         "Cheque=0\r\n MICR=0\r\nAutenticacao=0\r\n"},
        {ComStatus({{H("1D 49 42"), {"_E"}}, {H("1D 49 32"), {H("02")}}}, {H("16")}, {H("16")}, {H("12")}),
         {stTampaAberta},
         "(error)"},
    };
    for (auto& c : casos) {
        testsupport::Loopback ouvinte;
        // The scripted printer sits behind a local TCP listener: it reads one byte at a time from
        // the accepted connection and writes its replies back.
        ImpressoraRoteirizada impressora([&] { return ouvinte.Ler(1); },
                                         [&](const std::string& s) { ouvinte.Escrever(s); }, c.roteiro,
                                         [&] { ouvinte.Aceitar(); }, true);
        TOvraPosPrinter p;
        p.SetModelo(ppEscPosEpson);
        p.SetPorta("TCP:127.0.0.1:" + ouvinte.PortaTexto());
        // The caller activates the component here, so unlike the serial tests it must still be
        // active after the reads.
        p.Ativar();
        EXPECT_EQ(p.LerStatusImpressora(), c.status);
        std::string info;
        try {
            // The second script's short "_E" reply has no NUL terminator, so identification
            // throws, while the status read before it still succeeds.
            info = p.LerInfoImpressora();
        } catch (const std::exception&) {
            info = "(error)";
        }
        EXPECT_EQ(info, c.info);
        EXPECT_TRUE(p.Ativo());
        p.Desativar();
        impressora.Parar();
        // The first request on the wire is the first status request, so reading the status over
        // TCP does not begin with identification.
        EXPECT_EQ(impressora.Pedidos().front(), H("10 04 01"));
    }
}

} // namespace
