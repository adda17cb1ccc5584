// First, alone: the header must compile by itself.
#include "posprinter/OvraEscPosGraficos.h"

#include "ImpressoraDeTeste.h"
#include "tests/support/ExpectThrowMsg.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testeimpressora::H;
using testeimpressora::Hex;
using testeimpressora::ImpressoraEmMemoria;

const std::string kQrEpson =
    "1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 1D 28 6B 06 00 31 50 30 41 42 43 "
    "1D 28 6B 03 00 31 51 30";

TEST(OvraEscPosGraficosTest, BarCodeCleaningByTag) {
    struct Caso {
        const char* tag;
        std::string dados;
        std::string limpo;
    };
    const Caso casos[] = {
        {"<ean13>", "789-1234", "000007891234"},
        {"<ean13>", "78912345678901", "789123456789"},
        {"<ean8>", "12a3", "0000123"},
        {"<upca>", "1", "00000000001"},
        {"<upce>", "1-2", "12"},
        {"<inter>", "123", "0123"},
        {"<inter>", "12", "12"},
        {"<code128c>", "1 2", "12"},
        {"<code39>", "ab-C $%*+./1\x01", "-C $%*+./1"},
        {"<code93>", "a\x7F\x80\xC3\xA9z", "a\x7Fz"},
        {"<codabar>", "a1:E$x", "a1:$"},
        {"<code128>", "{A\x01\xFF", "{A\x01\xFF"},
        {"<code128b>", std::string(300, 'x'), std::string(255, 'x')},
    };
    TOvraPosPrinter p;
    for (const auto& c : casos)
        EXPECT_EQ(Hex(p.AjustarCodBarras(c.dados, c.tag)), Hex(c.limpo)) << c.tag << " " << c.dados;
}

TEST(OvraEscPosGraficosTest, QrHeightEstimate) {
    TOvraPosPrinter p;
    EXPECT_EQ(p.CalcularAlturaQRCodeAlfaNumM(std::string(19, 'A')), 248);
    EXPECT_EQ(p.CalcularAlturaQRCodeAlfaNumM(std::string(20, 'A')), 280);
    EXPECT_EQ(p.CalcularAlturaQRCodeAlfaNumM(""), 248);
    EXPECT_EQ(p.CalcularAlturaQRCodeAlfaNumM(std::string(599, 'A')), 696);
    EXPECT_THROW_MSG(p.CalcularAlturaQRCodeAlfaNumM(std::string(600, 'A')), EPosPrinterException,
                     "QRCode muito grande");
}

// Each model's bar-code and QR bytes with the initial settings.
TEST(OvraEscPosGraficosTest, BarCodesAndQrCodesByModel) {
    struct Caso {
        TOvraPosPrinterModelo modelo;
        const char* texto;
        std::string bytes;
    };
    const std::string gs = "1D 77 02 1D 68 32 1D 48 00 1D 6B ";
    const Caso casos[] = {
        {ppEscPosEpson, "<code128c>12345</code128c>", H(gs + "49 05 7B 43 01 17 2D")},
        {ppEscPosEpson, "<code128>AB</code128>", H(gs + "49 04 7B 42 41 42")},
        {ppEscPosEpson, "<code128a>AB</code128a>", H(gs + "49 04 7B 41 41 42")},
        {ppEscPosEpson, "<code128>{CAB</code128>", H(gs + "49 04 7B 43 41 42")},
        {ppEscPosEpson, "<ean13>789-1234</ean13>", H(gs + "43 0C") + "000007891234"},
        {ppEscPosEpson, "<std>123</std>", "123"},
        {ppEscPosEpson, "<code11>1a2</code11>", "12"},
        {ppEscPosEpson, "<qrcode>ABC</qrcode>", H("1D 28 6B 04 00 31 41 32 00 " + kQrEpson)},
        {ppEscPosStar, "<qrcode>ABC</qrcode>", H("1D 28 6B 04 00 31 41 32 00 " + kQrEpson)},
        {ppEscGPrinter, "<upce>12</upce>", H(gs + "42 02 31 32")},
        {ppEscSunmi, "<qrcode>ABC</qrcode>", H("1D 28 6B 04 00 31 41 00 00 " + kQrEpson)},
        {ppEscDiebold, "<code128>12345</code128>", H(gs + "49 05 31 32 33 34 35")},
        {ppEscDiebold, "<qrcode>ABC</qrcode>",
         H("1B 28 6B 03 00 31 42 30 1B 28 6B 03 00 31 43 04 1B 28 6B 03 00 31 45 30 1B 28 6B 06 00 31 50 30 "
           "41 42 43 "
           "1B 28 6B 03 00 31 51 30")},
        {ppEscDiebold, "</ce><qrcode>A</qrcode>",
         H("1B 61 01 1B 28 6B 03 00 31 42 31 1B 28 6B 03 00 31 43 04 1B 28 6B 03 00 31 45 30 1B 28 6B 04 00 "
           "31 50 30 "
           "41 1B 28 6B 03 00 31 51 30")},
        {ppCustomPos, "<qrcode>ABC</qrcode>",
         H("1D 28 6B 03 00 31 41 00 1D 28 6B 03 00 31 42 04 1D 28 6B 03 00 31 45 00 1D 28 6B 06 00 31 50 31 "
           "41 42 43 "
           "1D 28 6B 03 00 31 51 31")},
        {ppEscBematech, "<code128b>AB</code128b>", H(gs + "49 02 41 42")},
        {ppEscBematech, "<qrcode>ABC</qrcode>", H("1D 6B 51 00 08 00 01 03 00 41 42 43")},
        {ppEscVox, "<qrcode>ABC</qrcode>", H("1D 6F 00 04 00 02 1D 6B 0B 4C 41 2C 41 42 43 00")},
        {ppEscVox, "<code128a>AB</code128a>", H(gs + "49 02 41 42")},
        {ppEscDaruma, "<qrcode>ABC</qrcode>", H("1B 81 05 00 04 00 41 42 43")},
        {ppEscDaruma, "<qrcode_error>3</qrcode_error><qrcode_largura>9</qrcode_largura><qrcode>A</qrcode>",
         H("1B 81 03 00 07 48 41")},
        {ppEscDaruma, "<ean13>1</ean13>", H("1B 62 01 02 32 00") + "000000000001" + H("00")},
        {ppEscDaruma, "<code128b>12</code128b>", H("1B 62 05 02 32 00 31 32 00")},
        {ppEscDaruma, "<upce>12</upce>", "12"},
        {ppEscZJiang, "<qrcode>ABC</qrcode>", H("1B 5A 00 4C 04 03 00 41 42 43")},
        {ppEscDatecs, "<qrcode>ABC</qrcode>", H("1D 53 00 1D 51 06 04 01 03 00 41 42 43")},
        {ppEscEpsonP2, "<qrcode>ABC</qrcode>", "ABC"},
        {ppTexto, "<ean13>7-8</ean13><qrcode>ABC</qrcode>", "000000000078ABC"},
    };
    for (const auto& c : casos) {
        ImpressoraEmMemoria imp(c.modelo);
        EXPECT_EQ(Hex(imp.Imprimir(c.texto)), Hex(c.bytes))
            << ModeloPosPrinterNome(c.modelo) << " " << c.texto;
    }
}

TEST(OvraEscPosGraficosTest, BarCodeSettingsAreClamped) {
    struct Caso {
        TOvraPosPrinterModelo modelo;
        const char* config;
        std::string cabecalho;
    };
    const Caso casos[] = {
        {ppEscPosEpson,
         "<barra_largura>9</barra_largura><barra_altura>300</barra_altura><barra_mostrar>1</barra_mostrar>",
         H("1D 77 04 1D 68 FF 1D 48 02 1D 6B 45 01")},
        {ppEscPosEpson, "<barra_largura>-3</barra_largura><barra_altura>-1</barra_altura>",
         H("1D 77 01 1D 68 01 1D 48 00 1D 6B 45 01")},
        {ppEscDaruma,
         "<barra_largura>9</barra_largura><barra_altura>10</barra_altura><barra_mostrar>1</barra_mostrar>",
         H("1B 62 06 05 32 01")},
        {ppEscDaruma, "<barra_largura>1</barra_largura><barra_altura>900</barra_altura>",
         H("1B 62 06 02 C8 00")},
    };
    for (const auto& c : casos) {
        ImpressoraEmMemoria imp(c.modelo);
        std::string saida = imp.Imprimir(std::string(c.config) + "<code39>A</code39>");
        EXPECT_EQ(Hex(saida.substr(0, c.cabecalho.size())), Hex(c.cabecalho)) << c.config;
    }
}

// Data a length byte cannot frame is cut, so its tail never reaches the printer as commands.
TEST(OvraEscPosGraficosTest, LengthFramedDataNeverOverruns) {
    ImpressoraEmMemoria epson;
    const std::string longo(300, 'x');
    std::string saida = epson.Imprimir("<code128>" + longo + "</code128>");
    EXPECT_EQ(Hex(saida.substr(9, 5)), Hex(H("1D 6B 49 FF 7B")));
    EXPECT_EQ(saida.size(), 9u + 4 + 255);

    // A QR code beyond the two length bytes is refused: nothing is sent.
    const std::string enorme(70000, 'A');
    for (auto modelo : {ppEscPosEpson, ppEscBematech, ppEscDaruma, ppEscZJiang, ppEscDatecs, ppCustomPos}) {
        ImpressoraEmMemoria imp(modelo);
        EXPECT_THROW_MSG(imp.Imprimir("<qrcode>" + enorme + "</qrcode>"), EPosPrinterException,
                         "QRCode muito grande")
            << ModeloPosPrinterNome(modelo);
        EXPECT_EQ(imp.Tudo(), "") << ModeloPosPrinterNome(modelo);
    }
}

// Commands that end their data at a NUL refuse data holding one.
TEST(OvraEscPosGraficosTest, NulTerminatedFormsRefuseNul) {
    const std::string nul(1, '\0');
    ImpressoraEmMemoria elgin(ppEscVox);
    EXPECT_THROW_MSG(elgin.Imprimir("<qrcode>A" + nul + "B</qrcode>"), EPosPrinterException,
                     "QRCode com byte NUL nos dados");
    EXPECT_EQ(elgin.Tudo(), "");
    ImpressoraEmMemoria daruma(ppEscDaruma);
    EXPECT_THROW_MSG(daruma.Imprimir("<code128>A" + nul + "B</code128>"), EPosPrinterException,
                     "Código de barras com byte NUL nos dados");
    EXPECT_EQ(daruma.Tudo(), "");
}

// Daruma needs modules of 4 dots and some correction for long data, and keeps the module width.
TEST(OvraEscPosGraficosTest, DarumaLongQrRaisesModuleWidth) {
    ImpressoraEmMemoria imp(ppEscDaruma);
    imp.p.ConfigQRCode.SetLarguraModulo(2);
    const std::string dados(300, 'A');
    std::string saida = imp.Imprimir("<qrcode>" + dados + "</qrcode>");
    EXPECT_EQ(Hex(saida.substr(0, 6)), Hex(H("1B 81 2E 01 04 4D")));
    EXPECT_EQ(imp.p.ConfigQRCode.LarguraModulo(), 4);
    EXPECT_EQ(imp.p.ConfigQRCode.ErrorLevel(), 0);
}

} // namespace
