// First, alone: the header must compile by itself.
#include "posprinter/OvraPosPrinter.h"

#include "ImpressoraDeTeste.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "tests/support/Loopback.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testeimpressora::H;
using testeimpressora::Hex;
using testeimpressora::ImpressoraEmMemoria;
using testsupport::MensagemDoErro;
using testsupport::TempDir;

// A printer built with no settings is a plain-text one: code page 850, 48 columns, a 300 ms device
// timeout, a full cut and tag translation on. `ModeloPosPrinterNome` and `PaginaCodigoNome` give
// the enumerator's own spelling, while `ModeloStr` gives the command set's name ("Texto").
TEST(OvraPosPrinterTest, StartsWithTheDocumentedDefaults) {
    TOvraPosPrinter p;
    EXPECT_EQ(p.Modelo(), ppTexto);
    EXPECT_EQ(p.PosPrinter().ModeloStr, "Texto");
    EXPECT_EQ(p.PaginaDeCodigo(), pc850);
    EXPECT_EQ(p.ColunasFonteNormal(), 48);
    EXPECT_EQ(p.EspacoEntreLinhas(), 0);
    EXPECT_EQ(p.LinhasEntreCupons(), 0);
    EXPECT_TRUE(p.CortaPapel());
    EXPECT_EQ(p.TipoCorte(), ctTotal);
    EXPECT_TRUE(p.TraduzirTags());
    EXPECT_FALSE(p.IgnorarTags());
    EXPECT_FALSE(p.ControlePorta());
    EXPECT_EQ(p.Device().TimeOutMilissegundos(), 300);
    EXPECT_EQ(p.FonteStatus(), TOvraPosFonte{ftNormal});
    EXPECT_EQ(p.Alinhamento(), alEsquerda);
    EXPECT_EQ(p.ConfigQRCode.Tipo(), 2);
    EXPECT_EQ(p.ConfigQRCode.LarguraModulo(), 4);
    EXPECT_EQ(p.ConfigLogo.KeyCode1, 32);
    EXPECT_EQ(p.ConfigGaveta.TempoOFF, 200);
    EXPECT_EQ(ModeloPosPrinterNome(ppEscVox), "ppEscVox");
    EXPECT_EQ(ModeloPosPrinterNome(ppExterno), "ppExterno");
    EXPECT_EQ(PaginaCodigoNome(pc1252), "pc1252");
}

TEST(OvraPosPrinterTest, TagListIsTheVocabularyInOrder) {
    TOvraPosPrinter p;
    std::vector<std::string> linhas;
    // With `true` each entry is "tag - description". The indices below pin the order, so a tag
    // added or moved anywhere shifts every later index.
    p.RetornarTags(linhas, true);
    ASSERT_EQ(linhas.size(), 78u);
    EXPECT_EQ(linhas.front(), "<e> - Liga Expandido");
    EXPECT_EQ(linhas[12], "</fn> - Fonte Normal");
    EXPECT_EQ(linhas[24], "</corte> - Efetua Corte, conforme configuração de \"TipoCorte\"");
    EXPECT_EQ(linhas[29],
              "</zera> - Reseta as configurações de Fonte Alinhamento.<LF>Ajusta Página de Código e "
              "Espaço entre Linhas");
    EXPECT_EQ(linhas[30], "</lf> - Pula para a própxima linha");
    EXPECT_EQ(linhas[33], "<ad> - Bloco - Texto Alinhado a Direita");
    EXPECT_EQ(linhas[38], "<std> - Bloco - Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre");
    EXPECT_EQ(linhas[51], "<qrcode> - Bloco - Cod.Barras QrCode");
    // `<qrcode>` appears twice in the list: at 51 among the bar-code blocks and at 56 among the QR
    // settings tags.
    EXPECT_EQ(linhas[56], "<qrcode> - Bloco - Imprime QRCode de acordo com \"ConfigQRCode\"");
    EXPECT_EQ(linhas[61], "<mp> - Liga Modo de Impressão em Página (em memória)");
    EXPECT_EQ(linhas[64],
              "<mp_direcao> - Bloco - Direção Texto no Modo Página: 0-Esquerda/Direta, 1-Topo/Baixo, "
              "2-Direita/Esquerda, 3-Baixo/Topo");
    EXPECT_EQ(linhas[75], "<logo_fatorx> - Bloco - Configura o aumento Horizonal do Logo, de 1 a 4");
    EXPECT_EQ(linhas.back(), "<ignorar_tags> - Bloco - Ignora todas as Tags contidas no Bloco");
}

// The column count is derived from `ColunasFonteNormal` and the open font. Condensed is four
// thirds of it, truncated (48 gives 64, 40 gives 53.33, so 53). Expanded is half (48 gives 24).
// Condensed wins over expanded. Zero and negatives give 0, and the count is capped at 1024. The
// plain-text model ignores fonts.
TEST(OvraPosPrinterTest, ColumnsFollowTheFontAndStayWithinBounds) {
    struct Caso {
        TOvraPosPrinterModelo modelo;
        int normal;
        const char* fonte;
        std::size_t colunas;
    } casos[] = {
        {ppEscPosEpson, 48, "", 48},
        {ppEscPosEpson, 48, "<c>", 64},
        {ppEscPosEpson, 48, "<e>", 24},
        {ppEscPosEpson, 48, "<e><c>", 64},
        {ppEscPosEpson, 48, "<c><n><a>", 64},
        {ppEscPosEpson, 40, "<c>", 53},
        {ppEscPosEpson, 40, "<e>", 20},
        {ppTexto, 48, "<c>", 48},
        {ppTexto, 48, "<e>", 48},
        {ppEscPosEpson, 0, "", 0},
        {ppEscPosEpson, -5, "<c>", 0},
        {ppEscPosEpson, 2000000000, "<c>", 1024},
        {ppEscPosEpson, 2000000000, "", 1024},
        {ppEscPosEpson, -2000000000, "<e>", 0},
    };
    for (const auto& c : casos) {
        ImpressoraEmMemoria imp(c.modelo);
        imp.p.SetColunasFonteNormal(c.normal);
        // The font tag is left open on purpose: the font state survives from one `Imprimir` to the
        // next, so it applies to the rule printed after it.
        imp.Imprimir(c.fonte);
        // A double rule prints exactly `Colunas()` characters of '=', so its length measures the
        // column count the font produced.
        std::string regua = imp.Imprimir("</linha_dupla>");
        EXPECT_EQ(regua, std::string(c.colunas, '=')) << c.modelo << " " << c.normal << " " << c.fonte;
        EXPECT_EQ(imp.p.Colunas(), static_cast<int>(c.colunas));
    }
}

// On the plain-text model the alignment blocks pad with spaces to the column count. The odd space
// of a centred text goes to the right ("abc" in 10 gets 3 before and 4 after). Text wider than the
// line is cut to the first 10 characters. "a\nb" is padded as one 3-character string, and nested
// centring pads once. An unclosed block prints unpadded. At 0 or negative columns nothing is
// padded.
TEST(OvraPosPrinterTest, AlignmentBlocksOnPlainText) {
    struct Caso {
        int colunas;
        const char* texto;
        const char* saida;
    } casos[] = {
        {10, "<ce>ab</ce>", "    ab    "},
        {10, "<ce>abc</ce>", "   abc    "},
        {10, "<ad>ab</ad>", "        ab"},
        {10, "<ae>ab</ae>", "ab        "},
        {10, "<ae>0123456789AB</ae>", "0123456789"},
        {10, "<ad>0123456789AB</ad>", "0123456789"},
        {10, "<ce>0123456789</ce>", "0123456789"},
        {10, "<ce>a\nb</ce>", "   a\nb    "},
        {10, "<ce><ce>a</ce></ce>", "    a     "},
        {10, "<ce>abc", "abc"},
        {10, "<ignorar_tags><n>x</n></ignorar_tags>", "<n>x</n>"},
        {10, "<ad><ignorar_tags><n></ignorar_tags></ad>", "       <n>"},
        {10, "<ad></linha_simples></ad>", "----------"},
        {0, "<ce>ab</ce>", "ab"},
        {-3, "<ad>ab</ad>", "ab"},
    };
    for (const auto& c : casos) {
        ImpressoraEmMemoria imp(ppTexto);
        imp.p.SetColunasFonteNormal(c.colunas);
        EXPECT_EQ(imp.Imprimir(c.texto), c.saida) << c.texto;
    }
}

TEST(OvraPosPrinterTest, PlainTextModelDropsCommandsButKeepsText) {
    ImpressoraEmMemoria imp(ppTexto);
    imp.p.SetLinhasEntreCupons(2);
    // Bold, expanded, centring, beep and reset send nothing on this model. Only the cut leaves
    // output: one " \n" for each of the 2 lines between coupons.
    EXPECT_EQ(imp.Imprimir("<n>A</n><e>B</e></ce></corte></beep></zera>"), "AB \n \n");
    // "</lf>" gives a space and a line feed. Bar codes and QR codes print their content as text,
    // and the `<bmp>` content prints nothing.
    EXPECT_EQ(imp.Imprimir("</lf><code39>ABC</code39><qrcode>http://x</qrcode><bmp>01</bmp>"),
              " \nABChttp://x");
    // A plain-text printer reports an empty status and an empty identity rather than failing.
    EXPECT_EQ(imp.p.LerStatusImpressora(), TOvraPosPrinterStatus{});
    EXPECT_EQ(imp.p.LerInfoImpressora(), "");
}

TEST(OvraPosPrinterTest, SettingTagsReadNumbersAndClampThem) {
    ImpressoraEmMemoria imp;
    TOvraPosPrinter& p = imp.p;
    // A tag whose content is not a number leaves the setting as it was (the module width stays at
    // 4) and prints nothing.
    EXPECT_EQ(imp.Imprimir("<qrcode_largura>abc</qrcode_largura>"), "");
    EXPECT_EQ(p.ConfigQRCode.LarguraModulo(), 4);
    // Numbers are trimmed of spaces and clamped to each setting's range: 99 becomes 16, -4 becomes
    // 1, and " 2 " reads as 2.
    imp.Imprimir(
        "<qrcode_largura>99</qrcode_largura><qrcode_tipo>-4</qrcode_tipo><qrcode_error> 2 </qrcode_error>");
    EXPECT_EQ(p.ConfigQRCode.LarguraModulo(), 16);
    EXPECT_EQ(p.ConfigQRCode.Tipo(), 1);
    EXPECT_EQ(p.ConfigQRCode.ErrorLevel(), 2);
    // Key codes are clamped to a byte, so 300 becomes 255 and -1 becomes 0.
    imp.Imprimir("<logo_kc1>300</logo_kc1><logo_kc2>-1</logo_kc2><logo_fatorx>x</logo_fatorx><logo_fatory>3</"
                 "logo_fatory>");
    EXPECT_EQ(p.ConfigLogo.KeyCode1, 255);
    EXPECT_EQ(p.ConfigLogo.KeyCode2, 0);
    EXPECT_EQ(p.ConfigLogo.FatorX, 1);
    EXPECT_EQ(p.ConfigLogo.FatorY, 3);
    // `<logo_imprimir>0</logo_imprimir>` sets `IgnorarLogo`: the value is the opposite of the
    // flag. "TRUE" and "false" are read without regard to case.
    imp.Imprimir("<logo_imprimir>0</logo_imprimir><barra_mostrar>TRUE</"
                 "barra_mostrar><barra_altura>99999999999</barra_altura>");
    EXPECT_TRUE(p.ConfigLogo.IgnorarLogo);
    EXPECT_TRUE(p.ConfigBarras.MostrarCodigo);
    EXPECT_EQ(p.ConfigBarras.Altura, 0); // not a 32-bit number: the old value stays
    // A word that is not a boolean ("talvez") leaves `IgnorarLogo` set, while "false" clears
    // `MostrarCodigo`.
    imp.Imprimir("<logo_imprimir>talvez</logo_imprimir><barra_mostrar>false</barra_mostrar>");
    EXPECT_TRUE(p.ConfigLogo.IgnorarLogo);
    EXPECT_FALSE(p.ConfigBarras.MostrarCodigo);
    // The page-mode spacing is clamped to 255, but the width is not: 70000 is kept as it is.
    imp.Imprimir("<mp_direcao>2</mp_direcao><mp_espaco>999</mp_espaco><mp_largura>70000</mp_largura>");
    EXPECT_EQ(p.ConfigModoPagina.Direcao, dirDireitaParaEsquerda);
    EXPECT_EQ(p.ConfigModoPagina.EspacoEntreLinhas, 255);
    EXPECT_EQ(p.ConfigModoPagina.Largura, 70000);
    // Unlike the other tags, an unreadable direction does not keep the old value (2): it becomes
    // left-to-right. An out-of-range 9 does the same, overriding the 3 before it.
    imp.Imprimir("<mp_direcao>x</mp_direcao>");
    EXPECT_EQ(p.ConfigModoPagina.Direcao, dirEsquerdaParaDireita);
    imp.Imprimir("<mp_direcao>3</mp_direcao><mp_direcao>9</mp_direcao>");
    EXPECT_EQ(p.ConfigModoPagina.Direcao, dirEsquerdaParaDireita);
}

// Each transmission is recorded apart in `enviados`, so the test can count them.
TEST(OvraPosPrinterTest, PrintJoinsTheBufferAndSendsEachCopy) {
    ImpressoraEmMemoria imp;
    TOvraPosPrinter& p = imp.p;
    p.Ativar();
    // An empty text with an empty buffer sends nothing, not even the initialisation.
    p.Imprimir("");
    EXPECT_TRUE(imp.enviados.empty());

    p.AdicionarLinhaBuffer("A");
    p.AdicionarLinhaBuffer("B");
    // The buffered lines are joined with line feeds, and the text follows the last one with no
    // separator ("A\nB" + "C"). The first transmission after `Ativar` carries the initialisation
    // (line spacing, code page 850).
    p.Imprimir("C");
    EXPECT_EQ(imp.Tudo(), H("1B 32 1B 74 02") + "A\nBC");
    EXPECT_TRUE(p.Buffer().empty());

    imp.enviados.clear();
    p.Desativar();
    // Deactivating and activating again makes the next transmission initialise once more.
    p.Ativar();
    // The last argument is the number of copies. Each copy is a transmission of its own, and only
    // the first carries the initialisation.
    p.Imprimir("<n>x</n>", false, true, true, 3);
    ASSERT_EQ(imp.enviados.size(), 3u);
    EXPECT_EQ(Hex(imp.enviados[0]), Hex(H("1B 32 1B 74 02 1B 21 08") + "x" + H("1B 21 00")));
    EXPECT_EQ(Hex(imp.enviados[1]), Hex(H("1B 21 08") + "x" + H("1B 21 00")));
    EXPECT_EQ(imp.enviados[2], imp.enviados[1]);

    imp.enviados.clear();
    // Zero or negative copies send nothing.
    p.Imprimir("x", false, true, true, 0);
    p.Imprimir("x", false, true, true, -2);
    EXPECT_TRUE(imp.enviados.empty());
}

TEST(OvraPosPrinterTest, BufferFlushesPastItsLimit) {
    ImpressoraEmMemoria imp;
    imp.p.Ativar();
    // `Inicializar` is called and its bytes discarded first, so the flush below holds only the
    // buffered lines.
    imp.p.Inicializar();
    imp.enviados.clear();
    imp.p.SetLinhasBuffer(2);
    imp.p.AdicionarLinhaBuffer("1");
    imp.p.AdicionarLinhaBuffer("2");
    EXPECT_TRUE(imp.enviados.empty());
    // With a limit of 2 lines, the third line added sends all three in one transmission, joined by
    // line feeds, and empties the buffer.
    imp.p.AdicionarLinhaBuffer("3");
    EXPECT_EQ(imp.enviados, std::vector<std::string>{"1\n2\n3"});
    EXPECT_TRUE(imp.p.Buffer().empty());
}

// Each break in the text, whether "\r\n", a lone "\r" or a lone "\n", becomes one `PuloDeLinha`.
// "\r\r\n\n" is read as "\r", "\r\n" and "\n", giving three breaks. Tags are translated
// afterwards, so the "\r" that "</cr>" produces is not converted. An empty `PuloDeLinha` removes
// the breaks.
TEST(OvraPosPrinterTest, LineBreaksAreConvertedOnceAndBeforeTags) {
    struct Caso {
        std::string pulo;
        std::string texto;
        std::string saida;
    } casos[] = {
        {"\n", "x\r\ny\rz\nw", "x\ny\nz\nw"},
        {"\n", "a</cr>b", "a\rb"},
        {"\n", "\r\r\n\n", "\n\n\n"},
        {"\r\n", "x\r\ny\rz\nw", "x\r\ny\r\nz\r\nw"},
        {"\r", "x\r\ny\rz\nw", "x\ry\rz\rw"},
        {"\n\r", "x\r\ny", "x\n\ry"},
        {"", "x\r\ny\n", "xy"},
    };
    for (const auto& c : casos) {
        ImpressoraEmMemoria imp(ppTexto);
        imp.p.PosPrinter().Cmd.PuloDeLinha = c.pulo;
        EXPECT_EQ(Hex(imp.Imprimir(c.texto)), Hex(c.saida)) << Hex(c.texto) << " with " << Hex(c.pulo);
    }
}

// Text is taken as UTF-8 and written in the chosen code page. A character the page lacks becomes
// "?" (ã in 437, € in 852). In UTF-8 mode each invalid byte becomes "?", while in a code page a
// truncated sequence gives one "?". With no page, text is reduced to ASCII: accents are dropped,
// tabs and other control bytes become spaces, and the backspace is kept.
TEST(OvraPosPrinterTest, TextIsConvertedToTheCodePage) {
    struct Caso {
        TOvraPosPaginaCodigo pagina;
        std::string texto;
        std::string saida;
    } casos[] = {
        {pc850, "Ação é já", "A" + H("87 C6") + "o " + H("82") + " j" + H("A0")},
        {pc437, "Ação", "A" + H("87") + "?o"},
        {pc860, "Ação", "A" + H("87 84") + "o"},
        {pc852, "ł€", H("88") + "?"},
        {pc1252, "Ação €", "A" + H("E7 E3") + "o " + H("80")},
        {pcUTF8, "Ação", "Ação"},
        {pcUTF8, "A\xC3(\xFF", "A?(?"},
        {pc850, "A\xE3\x81", "A?"},
        {pcNone, "Ação", "Acao"},
        {pcNone, "½", " "},
        {pcNone, "ÀÉÎÕÜ Ñ Ç ß Ø × ÷ ÿ", "AEIOU N C B 0 x / y"},
        {pcNone,
         "a\tb\x01\x1B"
         "c\b\r\n",
         "a b  c\b\n"},
        {pcNone, "中", "?"},
    };
    for (const auto& c : casos) {
        ImpressoraEmMemoria imp(ppTexto);
        imp.p.SetPaginaDeCodigo(c.pagina);
        EXPECT_EQ(Hex(imp.Imprimir(c.texto)), Hex(c.saida)) << PaginaCodigoNome(c.pagina) << " " << c.texto;
    }
}

// The first transmission is prefixed with the line spacing and the code-page command. Spacing 40
// gives "1B 33 28" instead of "1B 32". UTF-8 selects no code page. Text holding "</zera>" gets no
// prefix, because the reset there carries the initialisation. The second transmission is never
// prefixed.
TEST(OvraPosPrinterTest, TheFirstOutputCarriesTheInitialisation) {
    struct Caso {
        TOvraPosPaginaCodigo pagina;
        int espaco;
        std::string texto;
        std::string enviado;
    } casos[] = {
        {pc850, 0, "x", H("1B 32 1B 74 02") + "x"},
        {pc850, 40, "x", H("1B 33 28 1B 74 02") + "x"},
        {pcUTF8, 0, "x", H("1B 32") + "x"},
        {pc1252, 0, "x", H("1B 32 1B 74 10") + "x"},
        {pc850, 0, "a</zera>b", "a" + H("1B 40 1B 32 1B 74 02") + "b"},
    };
    for (const auto& c : casos) {
        ImpressoraEmMemoria imp;
        imp.p.SetPaginaDeCodigo(c.pagina);
        imp.p.SetEspacoEntreLinhas(c.espaco);
        imp.p.Ativar();
        imp.p.Imprimir(c.texto);
        imp.p.Imprimir("y");
        ASSERT_EQ(imp.enviados.size(), 2u);
        EXPECT_EQ(Hex(imp.enviados[0]), Hex(c.enviado)) << Hex(c.texto);
        EXPECT_EQ(imp.enviados[1], "y");
    }
    // A bare reset is sent alone, and the printer is initialised by what follows it.
    ImpressoraEmMemoria imp;
    imp.p.Ativar();
    // A reset sent as a raw command marks the printer as not initialised, so the initialisation
    // goes in front of the next command.
    imp.p.ImprimirCmd(H("1B 40"));
    imp.p.ImprimirCmd("z");
    EXPECT_EQ(imp.enviados, (std::vector<std::string>{H("1B 40"), H("1B 32 1B 74 02") + "z"}));
}

TEST(OvraPosPrinterTest, SmallOperationsAndTheirWaits) {
    ImpressoraEmMemoria imp;
    // The fixed clock counts the ticks the operations wait instead of sleeping.
    testsupport::FixedClock relogio(platform::TDateTime(45000.5));
    TOvraPosPrinter& p = imp.p;
    p.SetLinhasEntreCupons(2);
    p.Ativar();
    p.Inicializar();
    imp.enviados.clear();
    // `true` asks for the partial cut, "1D 56 01".
    p.CortarPapel(true);
    // Drawer 2 is sent as pin 01. The last byte, 0xC8 (200), is the `ConfigGaveta.TempoOFF`
    // default.
    p.AbrirGaveta(2);
    // Zero lines means the configured lines between coupons, here 2, each a space and a line feed.
    p.PularLinhas(0);
    p.PularLinhas(1);
    // 100000 lines is capped at 255, each 2 bytes, so 510 bytes go out.
    p.PularLinhas(100000);
    EXPECT_EQ(relogio.Ticks(), 1000u);
    ASSERT_EQ(imp.enviados.size(), 5u);
    EXPECT_EQ(Hex(imp.enviados[0]), Hex(H("1D 56 01")));
    EXPECT_EQ(Hex(imp.enviados[1]), Hex(H("1B 70 01 32 C8")));
    EXPECT_EQ(Hex(imp.enviados[2]), Hex(" \n \n"));
    EXPECT_EQ(Hex(imp.enviados[3]), Hex(" \n"));
    EXPECT_EQ(imp.enviados[4].size(), 255u * 2);

    imp.Imprimir("<n><in></fb>");
    imp.enviados.clear();
    // `Reset` sends "1B 40" and marks the printer not initialised. Of the font state it keeps only
    // font B, dropping bold and inverted.
    p.Reset();
    EXPECT_FALSE(p.Inicializada());
    EXPECT_EQ(p.FonteStatus(), (TOvraPosFonte{ftNormal, ftFonteB}));
    // `Zerar` resets, initialises at once (two sends) and returns the font to normal.
    p.Zerar();
    EXPECT_TRUE(p.Inicializada());
    EXPECT_EQ(p.FonteStatus(), TOvraPosFonte{ftNormal});
    EXPECT_EQ(imp.enviados, (std::vector<std::string>{H("1B 40"), H("1B 40"), H("1B 32 1B 74 02")}));
}

TEST(OvraPosPrinterTest, PortControlOpensThePortForEachTransmission) {
    ImpressoraEmMemoria imp;
    imp.p.SetControlePorta(true);
    // With port control on, `Imprimir` activates the component by itself and closes the device
    // after each transmission.
    imp.p.Imprimir("a"); // no Ativar: the component activates itself
    EXPECT_TRUE(imp.p.Ativo());
    EXPECT_FALSE(imp.p.Device().Ativo());
    imp.p.Imprimir("b");
    // A port other than a serial one may lose the printer's settings when closed: each
    // transmission initialises again.
    EXPECT_EQ(imp.enviados, (std::vector<std::string>{H("1B 32 1B 74 02") + "a", H("1B 32 1B 74 02") + "b"}));
}

// The height-to-lines conversion rounds halves to the even neighbour: 5 gives 2.5, so 2, and 7
// gives 3.5, so 4.
TEST(OvraPosPrinterTest, PageModeHelpers) {
    ImpressoraEmMemoria imp;
    TOvraPosPrinter& p = imp.p;
    EXPECT_EQ(p.CalcularAlturaTexto(3), 186);
    EXPECT_EQ(p.CalcularLinhasAltura(5), 2); // 2.5: halves go to the even neighbour
    EXPECT_EQ(p.CalcularLinhasAltura(7), 4);
    p.SetEspacoEntreLinhas(40);
    EXPECT_EQ(p.CalcularAlturaTexto(3), 126);
    EXPECT_EQ(p.CalcularLinhasAltura(84), 2);
    // The region is returned as tags, ending in "</mp_configurar>", and the line spacing in the
    // text comes from the printer's own setting (40).
    std::string regiao = p.ConfigurarRegiaoModoPagina(10, 20, 30, 40, dirTopoParaBaixo);
    EXPECT_EQ(regiao, "<mp_direcao>1</mp_direcao><mp_esquerda>10</mp_esquerda><mp_topo>20</mp_topo>"
                      "<mp_altura>30</mp_altura><mp_largura>40</mp_largura><mp_espaco>40</mp_espaco>"
                      "</mp_configurar>");
    // Printed, the tags give the direction, the spacing (0x28 = 40) and "1B 57" with left 10, top
    // 20, width 40 and height 30 as little-endian pairs. Width goes before height in the command,
    // though the tags give height first.
    EXPECT_EQ(Hex(imp.Imprimir(regiao)), Hex(H("1B 54 03 1B 33 28 1B 57 0A 00 14 00 28 00 1E 00")));
}

TEST(OvraPosPrinterTest, FailuresAreNamedAndLoseNothing) {
    TOvraPosPrinter p;
    p.AdicionarLinhaBuffer("linha");
    // Printing while inactive fails with this message and still empties the buffer, so the lines
    // are not sent later with another text.
    EXPECT_EQ(MensagemDoErro([&] { p.Imprimir("x"); }), "Não está Ativo");
    EXPECT_TRUE(p.Buffer().empty());

    // Choosing the external model with none assigned fails, and the model stays as it was.
    EXPECT_EQ(MensagemDoErro([&] { p.SetModelo(ppExterno); }), "Nenhum Modelo Externo atribuído");
    EXPECT_EQ(p.Modelo(), ppTexto);
    // An ordinal out of range, as a configuration written by a later version may hold.
    EXPECT_EQ(MensagemDoErro([&] { p.SetModelo(static_cast<TOvraPosPrinterModelo>(kModelosPosPrinter)); }),
              "Modelo de impressora não disponível nesta versão: ");
    EXPECT_EQ(p.Modelo(), ppTexto);
    EXPECT_EQ(p.PosPrinter().ModeloStr, "Texto");

    TempDir dir;
    p.SetPorta(dir.file("recibo.prn"));
    // A file port cannot be read, so asking for the identity fails with the port type's name.
    EXPECT_EQ(MensagemDoErro([&] { p.LerInfoImpressora(); }),
              "Leitura de Informações não disponível na porta: dtFile");
    // Asking for the status on a write-only port answers "write-only" without error.
    EXPECT_EQ(p.LerStatusImpressora(3), TOvraPosPrinterStatus{stApenasEscrita});
    EXPECT_FALSE(p.Device().Ativo()); // a write-only port is not even opened for it
    p.Ativar();
    // On a file port whether a check station or a cutter exists is unknown: -1.
    EXPECT_EQ(p.TemCheque(), -1);
    EXPECT_EQ(p.TemGuilhotina(), -1);
    p.Desativar();
    p.SetPorta("NULL"); // read again after deactivation, now from a port that answers
    EXPECT_EQ(p.TemCheque(), 0);
    // A parallel port answers -1 too.
    TOvraPosPrinter paralela;
    paralela.SetPorta("LPT1");
    EXPECT_EQ(paralela.TemCheque(), -1);
}

TEST(OvraPosPrinterTest, StatusCheckRefusesToPrintOnAFault) {
    // The command set's status reading is replaced, so the test decides what the printer reports.
    class ComTampaAberta : public TOvraPosPrinterClass {
    public:
        using TOvraPosPrinterClass::TOvraPosPrinterClass;
        TOvraPosPrinterStatus resposta;
        void LerStatus(TOvraPosPrinterStatus& s) override { s = resposta; }
    };
    ImpressoraEmMemoria imp;
    ComTampaAberta externo(imp.p);
    imp.p.SetModeloExterno(&externo);
    imp.p.SetVerificarImpressora(true);
    imp.p.Ativar();
    struct Caso {
        TOvraPosPrinterStatus status;
        const char* erro;
    } casos[] = {
        {{stTampaAberta, stSemPapel}, "Impressora com Tampa Aberta"},
        {{stSemPapel, stOffLine}, "Impressora Sem Papel"},
        {{stOffLine, stErro}, "Impressora Desligada"},
        {{stErro, stPoucoPapel}, "Impressora em Erro"},
        {{stPoucoPapel, stGavetaAberta}, "(no error)"},
    };
    for (const auto& c : casos) {
        externo.resposta = c.status;
        imp.p.AdicionarLinhaBuffer("linha");
        EXPECT_EQ(MensagemDoErro([&] { imp.p.Imprimir("x"); }), c.erro);
        // A refusal empties the buffer and leaves the component active.
        EXPECT_TRUE(imp.p.Buffer().empty());
        EXPECT_TRUE(imp.p.Ativo());
    }
    // Only the last row printed, with the buffered line joined to the text without a separator.
    EXPECT_EQ(imp.enviados, std::vector<std::string>{"linhax"});

    // With the drawer signal inverted, the drawer flag reported is the opposite of what the
    // printer sends.
    imp.p.ConfigGaveta.SinalInvertido = true;
    externo.resposta = {stGavetaAberta};
    EXPECT_EQ(imp.p.LerStatusImpressora(), TOvraPosPrinterStatus{});
    externo.resposta = {};
    EXPECT_EQ(imp.p.LerStatusImpressora(), TOvraPosPrinterStatus{stGavetaAberta});
}

TEST(OvraPosPrinterTest, ExternalCommandSetIsUsedAndGivenBack) {
    class Minha : public TOvraPosPrinterClass {
    public:
        explicit Minha(TOvraPosPrinter& dono) : TOvraPosPrinterClass(dono) {
            ModeloStr = "Minha";
            Cmd.LigaNegrito = "[B]";
        }
        int configurado = 0;
        // The external set installs its own send callback whenever it is configured, replacing the
        // application's.
        void Configurar() override {
            ++configurado;
            PosPrinter().OnEnviarStringDevice = [](const std::string&, bool& tratado) { tratado = true; };
        }
    };
    ImpressoraEmMemoria imp(ppTexto);
    auto externo = std::make_unique<Minha>(imp.p);
    imp.p.SetModeloExterno(externo.get());
    // Assigning an external set switches the model to `ppExterno` and configures the set once.
    EXPECT_EQ(imp.p.Modelo(), ppExterno);
    EXPECT_EQ(externo->configurado, 1);
    imp.p.SetModelo(ppEscPosEpson);
    // Switching to a built-in model puts the application's callback back, so the bytes reach
    // `enviados` again.
    EXPECT_EQ(imp.Imprimir("<n>"), H("1B 21 08")); // the application's callback is back
    imp.p.SetModelo(ppExterno);
    imp.p.Ativar();
    // `Ativar` configures the external set again.
    EXPECT_EQ(externo->configurado, 2);
    // Clearing the external set falls back to the plain-text model.
    imp.p.SetModeloExterno(nullptr);
    EXPECT_EQ(imp.p.Modelo(), ppTexto);
    EXPECT_EQ(imp.p.ModeloExterno(), nullptr);
}

TEST(OvraPosPrinterTest, LogWritesReadableTimeStampedLines) {
    TempDir dir;
    testsupport::FixedClock relogio(*platform::EncodeDateTime(2024, 3, 9, 14, 5, 7, 89));
    ImpressoraEmMemoria imp;
    imp.p.SetArqLOG(dir.file("impressora.log"));
    std::vector<std::string> vistas;
    // Every log line passes through the callback first. A line it marks as handled (here the tag
    // translations) is not written to the file.
    imp.p.OnGravarLog = [&](const std::string& linha, bool& tratado) {
        vistas.push_back(linha);
        tratado = linha.rfind("TraduzirTag(", 0) == 0;
    };
    imp.p.Ativar();
    imp.p.Imprimir("<n>Ação");
    std::string log = platform::ReadFile(dir.file("impressora.log"));
    std::string linha80(80, '-');
    // Activation writes a block framed by rules of 80 dashes, with the date, model, timeout, port
    // and port type.
    std::string ativar = "\r\n" + linha80 +
                         "\r\nATIVAR - 09/03/24 14:05:07:089\r\n  - Modelo.: EscPosEpson\r\n"
                         "  - TimeOut: 300 milissegundos\r\n  - Porta..: NULL\r\n  - Tipo...: Nenhum\r\n" +
                         linha80 + "\r\n\r\n";
    EXPECT_EQ(log.substr(0, ativar.size()), ativar);
    EXPECT_NE(
        log.find("-- 09/03 14:05:07:089 - Imprimir, Copias:1, DecodificarTags:SIM, TraduzirTags:SIM\r\n"),
        std::string::npos);
    // Sent bytes are logged readably: control bytes by their names in brackets and bytes above 127
    // by their decimal values ([135] and [198] are "çã" in code page 850).
    EXPECT_NE(
        log.find("-- 09/03 14:05:07:089 - OnEnviarStringDevice([ESC]2[ESC]t[STX][ESC]![BS]A[135][198]o)\r\n"),
        std::string::npos);
    EXPECT_EQ(log.find("TraduzirTag("), std::string::npos); // handled by the callback
    EXPECT_NE(std::find(vistas.begin(), vistas.end(), "TraduzirTag(<n>) -> [ESC]![BS]"), vistas.end());

    imp.p.SetArqLOG(dir.file("sem/pasta/impressora.log")); // a log that cannot be written is no error
    EXPECT_NO_THROW(imp.p.Imprimir("x"));
}

TEST(OvraPosPrinterTest, TagTestPageListsEveryTagLiterally) {
    ImpressoraEmMemoria imp;
    imp.p.SetLinhasBuffer(5); // the page is one change of the buffer, not flushed half-way
    imp.p.Ativar();
    // The page begins with a reset, the initialisation and "1B 21 01", and lists every tag's
    // description line literally. It ends with a line feed and a full cut, and leaves the printer
    // initialised.
    imp.p.ImprimirTags();
    ASSERT_EQ(imp.enviados.size(), 1u);
    const std::string& pagina = imp.enviados[0];
    std::string inicio = H("1B 40 1B 32 1B 74 02 1B 21 01") + "\n<e> - Liga Expandido\n";
    EXPECT_EQ(Hex(pagina.substr(0, inicio.size())), Hex(inicio));
    EXPECT_NE(pagina.find("\n<ignorar_tags> - Bloco - Ignora todas as Tags contidas no Bloco\n"),
              std::string::npos);
    EXPECT_EQ(Hex(pagina.substr(pagina.size() - 4)), Hex(H("0A 1D 56 00")));
    EXPECT_TRUE(imp.p.Inicializada());
}

// One receipt, and the bytes the Epson set must make of it.
const char* kRecibo =
    "</zera><e><ce><n>LOJA</n></ce></e>\n<ad>R$ 19,99</ad>\n</linha_simples>\n<s>Pago</s></corte>";

// "</zera>" carries the initialisation itself, so nothing is put in front of it.
std::string ReciboEsperado() {
    // Expanded text has 24 columns, so "LOJA" centred gets 10 spaces on each side. The bold
    // expanded mode is 0x20 | 0x08 = 0x28. "R$ 19,99" right-aligned in 48 columns gets 40 spaces,
    // and underline is 0x80.
    return H("1B 40 1B 32 1B 74 02 1B 21 20") + std::string(10, ' ') + H("1B 21 28") + "LOJA" +
           H("1B 21 20") + std::string(10, ' ') + H("1B 21 00") + "\n" + std::string(40, ' ') + "R$ 19,99\n" +
           std::string(48, '-') + "\n" + H("1B 21 80") + "Pago" + H("1B 21 00 1D 56 00");
}

TEST(OvraPosPrinterTest, AReceiptReachesAFileByteForByte) {
    TempDir dir;
    TOvraPosPrinter p;
    p.SetModelo(ppEscPosEpson);
    p.SetPorta(dir.file("recibo.prn"));
    p.Ativar();
    p.Imprimir(kRecibo);
    p.Desativar();
    EXPECT_EQ(Hex(platform::ReadFile(dir.file("recibo.prn"))), Hex(ReciboEsperado()));
}

// A realistic receipt on every model, to a file: its bytes are the model's table entries around
// the text, as the command sets' tables give them. What each model sends for the receipt's tags:
struct ReciboDoModelo {
    TOvraPosPrinterModelo modelo;
    std::string zera, expandido, negritoExpandido, fimNegritoExpandido, fimExpandido, negrito, fimNegrito,
        sublinhado, fimSublinhado, invertido, fimInvertido, gavetaECorte;
    // Columns under expanded text, used to centre the shop name.
    int colunasExpandidas = 24;
    // False for a model whose centred and right-aligned blocks are printed without padding.
    bool alinhaBlocos = true;
};

std::vector<ReciboDoModelo> RecibosDosModelos() {
    // The same Daruma configuration bytes the graphics test expects: 30 'X', a '1' and 9 'X'.
    const std::string configuracaoDaruma = H("1B C6") + std::string(30, 'X') + "1" + std::string(9, 'X');
    ReciboDoModelo epson{ppEscPosEpson,
                         H("1B 40 1B 32 1B 74 02"),
                         H("1B 21 20"),
                         H("1B 21 28"),
                         H("1B 21 20"),
                         H("1B 21 00"),
                         H("1B 21 08"),
                         H("1B 21 00"),
                         H("1B 21 80"),
                         H("1B 21 00"),
                         H("1D 42 01"),
                         H("1D 42 00"),
                         H("1B 70 00 32 C8 1D 56 00")};
    ReciboDoModelo bematech{ppEscBematech,
                            H("1B 40 1D F9 20 00 1B 32 1B 74 02"),
                            H("1B 57 01"),
                            H("1B 45"),
                            H("1B 46"),
                            H("1B 57 00"),
                            H("1B 45"),
                            H("1B 46"),
                            H("1B 2D 01"),
                            H("1B 2D 00"),
                            "",
                            "",
                            H("1B 76 C8 1B 77")};
    // A copy of a model's bytes under another model, for the models that share them.
    auto como = [](ReciboDoModelo r, TOvraPosPrinterModelo modelo) {
        r.modelo = modelo;
        return r;
    };
    // Diebold, GPrinter and Datecs send exactly Epson's bytes. The models after them differ only
    // in the fields changed below.
    std::vector<ReciboDoModelo> r = {epson, como(epson, ppEscDiebold), como(epson, ppEscGPrinter),
                                     como(epson, ppEscDatecs), bematech};
    r.push_back(como(epson, ppCustomPos));
    r.back().gavetaECorte = H("1B 70 00 32 C8 1B 69");
    r.push_back(como(epson, ppEscZJiang));
    r.back().gavetaECorte = H("1B 70 00 32 C8 1D 56 01");
    r.push_back(como(epson, ppEscPosStar));
    r.back().zera = H("1B 40 1B 32 1C 2E 1B 74 02");
    r.back().gavetaECorte = H("10 14 01 00 06 1D 56 00");
    r.push_back(como(epson, ppEscSunmi));
    r.back().zera = H("1B 40 1B 4D 00 1B 32 1C 2E 1B 74 02");
    r.push_back(como(bematech, ppEscVox));
    r.back().gavetaECorte = H("1B 76 6E C8 1B 77");
    r.push_back({ppEscDaruma, H("1B 40") + configuracaoDaruma + H("1B 32"), H("1B 57 01"), H("1B 45"),
                 H("1B 46"), H("1B 57 00"), H("1B 45"), H("1B 46"), H("1B 2D 01"), H("1B 2D 00"), "", "",
                 H("1B 70 1B 6D")});
    // Epson P2 pads no blocks, has no inverted text and sends neither drawer nor cut.
    r.push_back({ppEscEpsonP2, H("1B 40 0F 1B 32"), H("1B 57 31"), H("1B 47"), H("1B 48"), H("1B 57 30"),
                 H("1B 47"), H("1B 48"), H("1B 2D 01"), H("1B 2D 00"), "", "", "", 24, false});
    // The plain-text model sends no commands, and expanded text keeps its 48 columns.
    r.push_back({ppTexto, "", "", "", "", "", "", "", "", "", "", "", "", 48});
    return r;
}

// Pads between the two texts to fill 48 characters. Characters are counted by skipping UTF-8
// continuation bytes (10xxxxxx), so accented text lines up. "Pão francês 10 x 0,80" is 23 bytes
// but 21 characters; with "R$ 8,00" (7) it gets 48 - 21 - 7 = 20 spaces.
std::string LinhaDeItem(const std::string& esquerda, const std::string& direita) {
    auto caracteres = [](const std::string& s) {
        std::size_t n = 0;
        for (char c : s)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    return esquerda + std::string(48 - caracteres(esquerda) - caracteres(direita), ' ') + direita;
}

TEST(OvraPosPrinterTest, EveryModelPrintsARealisticReceiptToAFile) {
    const std::vector<std::pair<std::string, std::string>> itens = {{"Pão francês 10 x 0,80", "R$ 8,00"},
                                                                    {"Café torrado 500 g", "R$ 15,90"},
                                                                    {"Açúcar cristal 1 kg", "R$ 3,50"}};
    std::string recibo = "</zera><e><ce><n>PADARIA SÃO JOÃO</n></ce></e>\n<ce>CNPJ 12.345.678/0001-90</ce>\n"
                         "</linha_dupla>\n";
    std::string corpo; // the part of the receipt that is text alone
    for (const auto& [descricao, preco] : itens)
        corpo += LinhaDeItem(descricao, preco) + "\n";
    recibo += corpo + "</linha_simples>\n<n>" + LinhaDeItem("TOTAL", "R$ 27,40") +
              "</n>\n<s>Cartão de crédito</s>\n<in> APROVADO </in>\n<ad><n>Volte sempre</n></ad>\n"
              "</abre_gaveta></corte>";
    // The expected text is written in code page 850, the component's default.
    auto cp850 = [](const std::string& s) { return platform::FromUtf8(s, platform::CodePage::cp850); };

    std::vector<ReciboDoModelo> modelos = RecibosDosModelos();
    ASSERT_EQ(modelos.size(), static_cast<std::size_t>(ppExterno)); // every model but the external one
    for (const ReciboDoModelo& m : modelos) {
        auto centro = [&](const std::string& antes, const std::string& texto, const std::string& depois,
                          int colunas) {
            std::string t = cp850(texto);
            if (!m.alinhaBlocos)
                return antes + t + depois;
            // Padding is counted in code-page bytes, one per character. "PADARIA SÃO JOÃO" is 16
            // in 24 columns: 4 spaces on each side. The CNPJ line is 23 in 48: 12 before and 13
            // after. The formatting bytes sit inside the padding.
            std::size_t falta = static_cast<std::size_t>(colunas) - t.size();
            return std::string(falta / 2, ' ') + antes + t + depois + std::string(falta - falta / 2, ' ');
        };
        std::string esperado =
            m.zera + m.expandido +
            centro(m.negritoExpandido, "PADARIA SÃO JOÃO", m.fimNegritoExpandido, m.colunasExpandidas) +
            m.fimExpandido + "\n" + centro("", "CNPJ 12.345.678/0001-90", "", 48) + "\n" +
            std::string(48, '=') + "\n" + cp850(corpo) + std::string(48, '-') + "\n" + m.negrito +
            LinhaDeItem("TOTAL", "R$ 27,40") + m.fimNegrito + "\n" + m.sublinhado +
            cp850("Cartão de crédito") + m.fimSublinhado + "\n" + m.invertido + " APROVADO " +
            m.fimInvertido + "\n" + (m.alinhaBlocos ? std::string(36, ' ') : "") + m.negrito +
            "Volte sempre" + m.fimNegrito + "\n" + m.gavetaECorte;

        TempDir dir;
        TOvraPosPrinter p;
        p.SetModelo(m.modelo);
        p.SetPorta("FILE:" + dir.file("recibo.prn"));
        p.Ativar();
        p.Imprimir(recibo);
        p.Desativar();
        EXPECT_EQ(Hex(platform::ReadFile(dir.file("recibo.prn"))), Hex(esperado))
            << ModeloPosPrinterNome(m.modelo);
    }
}

TEST(OvraPosPrinterTest, AReceiptReachesATcpPrinterByteForByte) {
    testsupport::Loopback ouvinte;
    // The port is opened with the file port's own prefix absent here: the TCP form names host and
    // the listener's port.
    TOvraPosPrinter p;
    p.SetModelo(ppEscPosEpson);
    p.SetPorta("TCP:127.0.0.1:" + ouvinte.PortaTexto());
    p.Ativar();
    // `Ativar` connects, so the listener accepts only after it.
    ouvinte.Aceitar();
    p.Imprimir(kRecibo);
    p.Desativar();
    EXPECT_EQ(Hex(ouvinte.Ler()), Hex(ReciboEsperado()));
}

TEST(OvraPosPrinterTest, AReceiptReachesAPrintQueueByteForByte) {
    testsupport::PrivateCups cups;
    std::string captura = cups.AddQueue("Caixa");
    TOvraPosPrinter p;
    p.SetModelo(ppEscPosEpson);
    p.SetPorta("RAW:Caixa");
    // With port control on, `Imprimir` opens the queue, sends and closes it, leaving the device
    // inactive.
    p.SetControlePorta(true); // a job per transmission, as a shared spooler printer wants
    p.Imprimir(kRecibo);
    EXPECT_FALSE(p.Device().Ativo());
    // The capture is waited for until the whole receipt's size has arrived.
    EXPECT_EQ(Hex(testsupport::PrivateCups::WaitForCapture(captura, ReciboEsperado().size())),
              Hex(ReciboEsperado()));
}

} // namespace
