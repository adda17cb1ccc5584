// First, alone: the header must compile by itself.
#include "posprinter/OvraEscPosGraficos.h"

#include "BmpDeTeste.h"
#include "ImpressoraDeTeste.h"
#include "tests/support/ExpectThrowMsg.h"

#include "posprinter/OvraImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testeimpressora::H;
using testeimpressora::Hex;
using testeimpressora::ImpressoraEmMemoria;

// The QR tail shared by several models: everything after the model-setup command, with "ABC" as
// the data.
const std::string kQrEpson =
    "1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 1D 28 6B 06 00 31 50 30 41 42 43 "
    "1D 28 6B 03 00 31 51 30";

// Each tag keeps only its own characters. ean13 keeps digits, left-pads to 12 and cuts longer data
// to its first 12. ean8 works the same to 7 digits and upca to 11. upce, code128c and an
// even-length inter are not padded, but "123" for inter becomes "0123". code39 drops lowercase
// letters and control bytes. code93 keeps bytes up to 7F. code128 passes through unchanged, and
// code128b is cut to 255.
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
    // The estimate rises in steps: 19 characters give 248 and 20 give 280. Empty data is sized
    // like the smallest case, 599 characters give 696, and 600 or more throw.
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
    // The Epson bar-code prefix with the default settings, followed by the GS k command byte that
    // each case completes.
    const std::string gs = "1D 77 02 1D 68 32 1D 48 00 1D 6B ";
    // code128c pads "12345" to "012345" and sends it as the pairs 01, 23 (17h) and 45 (2Dh).
    // code128 gets a {B prefix and code128a a {A prefix, counted in the length byte, and data
    // already starting with "{C" keeps its own set. Unsupported symbologies print the cleaned
    // text. Diebold's QR uses ESC ( k, and one of its parameters changes after centring. Daruma's
    // QR header follows qrcode_error and qrcode_largura. ppTexto prints only the cleaned data.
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

// Out-of-range settings are held to each model's bounds rather than refused. Only the header in
// front of the code39 data is compared.
TEST(OvraEscPosGraficosTest, BarCodeSettingsAreClamped) {
    struct Caso {
        TOvraPosPrinterModelo modelo;
        const char* config;
        std::string cabecalho;
    };
    // For Epson, width 9 becomes 04 and height 300 becomes FF, while width -3 and height -1 both
    // become 01. barra_mostrar 1 is sent as 02.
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
    // Offset 9 skips the settings prefix. The length byte is FF because the 255 framed bytes
    // include the {B set prefix, so only 253 x's remain.
    EXPECT_EQ(Hex(saida.substr(9, 5)), Hex(H("1D 6B 49 FF 7B")));
    // 9 prefix bytes, plus 4 bytes of GS k, the type and the length, plus 255 framed bytes gives
    // 268.
    EXPECT_EQ(saida.size(), 9u + 4 + 255);

    // A QR code beyond the two length bytes is refused: nothing is sent.
    const std::string enorme(70000, 'A');
    // 70000 bytes exceed the 65535 that two length bytes can frame.
    for (auto modelo : {ppEscPosEpson, ppEscBematech, ppEscDaruma, ppEscZJiang, ppEscDatecs, ppCustomPos}) {
        ImpressoraEmMemoria imp(modelo);
        EXPECT_THROW_MSG(imp.Imprimir("<qrcode>" + enorme + "</qrcode>"), EPosPrinterException,
                         "QRCode muito grande")
            << ModeloPosPrinterNome(modelo);
        // Tudo is empty, so the throw came before any byte was sent, including the initialisation.
        EXPECT_EQ(imp.Tudo(), "") << ModeloPosPrinterNome(modelo);
    }
}

// Commands that end their data at a NUL refuse data holding one.
TEST(OvraEscPosGraficosTest, NulTerminatedFormsRefuseNul) {
    const std::string nul(1, '\0');
    ImpressoraEmMemoria elgin(ppEscVox);
    // The Vox QR command ends at a NUL, so a NUL in the data is refused before anything is sent.
    EXPECT_THROW_MSG(elgin.Imprimir("<qrcode>A" + nul + "B</qrcode>"), EPosPrinterException,
                     "QRCode com byte NUL nos dados");
    EXPECT_EQ(elgin.Tudo(), "");
    ImpressoraEmMemoria daruma(ppEscDaruma);
    // Daruma's bar-code command ends at a NUL too, so it refuses a NUL in the data before sending
    // anything.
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
    // 300 characters with a module width of 2 are sent with width 04 and correction 4D.
    EXPECT_EQ(Hex(saida.substr(0, 6)), Hex(H("1B 81 2E 01 04 4D")));
    // The raised width is written back into ConfigQRCode, so it stays 4 for later codes, while the
    // error level stays 0.
    EXPECT_EQ(imp.p.ConfigQRCode.LarguraModulo(), 4);
    EXPECT_EQ(imp.p.ConfigQRCode.ErrorLevel(), 0);
}

// A reader written apart from the printer code: the picture that column-mode bands draw, as "0"/"1"
// lines of the given height (rows past it dropped).
std::vector<std::string> LerBandas(const std::string& bytes, int altura) {
    std::vector<std::string> linhas;
    // Reading starts at the first 24-dot column band, so initialisation bytes before it are
    // skipped.
    std::size_t i = bytes.find(H("1B 2A 21"));
    while (i != std::string::npos && bytes.compare(i, 3, H("1B 2A 21")) == 0) {
        // The column count is two bytes, low byte first, and each column carries 3 bytes with the
        // top dot in the high bit.
        const std::size_t colunas =
            static_cast<unsigned char>(bytes[i + 3]) + 256u * static_cast<unsigned char>(bytes[i + 4]);
        std::vector<std::string> banda(24, std::string(colunas, '0'));
        for (std::size_t x = 0; x < colunas; ++x)
            for (std::size_t y = 0; y < 24; ++y)
                if (static_cast<unsigned char>(bytes[i + 5 + x * 3 + y / 8]) & (0x80 >> (y % 8)))
                    banda[y][x] = '1';
        linhas.insert(linhas.end(), banda.begin(), banda.end());
        i += 5 + colunas * 3;
        // A line feed between bands is optional, because Star and Sunmi send none.
        if (i < bytes.size() && bytes[i] == '\n')
            ++i;
    }
    // Each band adds 24 rows, so this cuts the padding rows. If the bands gave fewer rows, empty
    // strings would be added.
    linhas.resize(static_cast<std::size_t>(altura));
    return linhas;
}

// The picture a GS ( L raster print draws.
std::vector<std::string> LerRaster(const std::string& bytes) {
    EXPECT_EQ(bytes.substr(0, 3), H("1D 28 4C"));
    // The width and height are two little-endian bytes each at offsets 11 and 13, and the dot rows
    // start at offset 15.
    const std::size_t w =
        static_cast<unsigned char>(bytes[11]) + 256u * static_cast<unsigned char>(bytes[12]);
    const std::size_t h =
        static_cast<unsigned char>(bytes[13]) + 256u * static_cast<unsigned char>(bytes[14]);
    // Rows are whole bytes: a width of 10 takes 2 bytes, so each line is read back as 16
    // characters.
    const std::size_t porLinha = (w + 7) / 8;
    std::vector<std::string> linhas(h, std::string(porLinha * 8, '0'));
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < porLinha * 8; ++x)
            if (static_cast<unsigned char>(bytes[15 + y * porLinha + x / 8]) & (0x80 >> (x % 8)))
                linhas[y][x] = '1';
    // After the dots, the only thing that may follow is the print command.
    EXPECT_EQ(bytes.substr(15 + h * porLinha), H("1D 28 4C 02 00 30 32"));
    return linhas;
}

// Standard Base64 with "=" padding: "GIF89a" has 6 bytes and encodes to 8 characters with no
// padding.
std::string Base64(const std::string& dados) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    for (std::size_t i = 0; i < dados.size(); i += 3) {
        std::uint32_t v = static_cast<unsigned char>(dados[i]) << 16;
        if (i + 1 < dados.size())
            v |= static_cast<unsigned char>(dados[i + 1]) << 8;
        if (i + 2 < dados.size())
            v |= static_cast<unsigned char>(dados[i + 2]);
        r += abc[(v >> 18) & 63];
        r += abc[(v >> 12) & 63];
        r += i + 1 < dados.size() ? abc[(v >> 6) & 63] : '=';
        r += i + 2 < dados.size() ? abc[v & 63] : '=';
    }
    return r;
}

// A 1-bit BMP of the art ("1" black), the padding and the bits beyond the width white.
std::string BMP(const std::vector<std::string>& arte) {
    return testeimpressora::BMPMono(arte, 0xFF);
}

const std::vector<std::string> kArte = {"0110000000", "1001000000"};

TEST(OvraEscPosGraficosTest, BmpContentIsAsciiArtBase64OrAPath) {
    ImpressoraEmMemoria epson;
    const std::string gsL = "1D 28 4C 0E 00 30 70 30 01 01 31 0A 00 02 00 60 00 90 00 1D 28 4C 02 00 30 32";
    EXPECT_EQ(Hex(epson.Imprimir("<bmp>\n0110000000\n1001000000\n</bmp>")), Hex(H(gsL)));
    EXPECT_EQ(Hex(epson.Imprimir("<bmp>11110000</bmp>")),
              Hex(H("1D 28 4C 0B 00 30 70 30 01 01 31 08 00 01 00 F0 1D 28 4C 02 00 30 32")));
    // The same art sent as a Base64 BMP gives width 10h, that is 16, instead of 10.
    EXPECT_EQ(Hex(epson.Imprimir("<bmp>" + Base64(BMP(kArte)) + "</bmp>")),
              Hex(H("1D 28 4C 0E 00 30 70 30 01 01 31 10 00 02 00 60 00 90 00 1D 28 4C 02 00 30 32")));
    // Blank content sends nothing at all, not even initialisation.
    EXPECT_EQ(epson.Imprimir("<bmp>  </bmp>"), "");
    // The line break falls within the first ten characters: a file name, and no such file.
    EXPECT_THROW_MSG(epson.Imprimir("<bmp>0110\n1001</bmp>"), EPosPrinterException,
                     "Arquivo: 0110\n1001 não encontrado");
    EXPECT_EQ(epson.Tudo(), "");
    // Base64 that is no monochrome BMP.
    EXPECT_THROW_MSG(epson.Imprimir("<bmp>" + Base64("GIF89a") + "</bmp>"), EOvraImage,
                     "Imagem não é BMP Monocromática");
}

// A path in receipt text opens only a regular file of bounded size: never a FIFO, a device or a
// folder, whose open or read could hang or run without end.
TEST(OvraEscPosGraficosTest, BmpPathOpensOnlyABoundedRegularFile) {
    testsupport::TempDir pasta;
    const std::string logo = pasta.file("logo.bmp");
    std::ofstream(logo, std::ios::binary) << BMP(kArte);
    ImpressoraEmMemoria imp(ppEscPosStar);
    // The spaces around the path are trimmed, and Star prints the picture as column bands, read
    // back 16 dots wide.
    EXPECT_EQ(LerBandas(imp.Imprimir("<bmp> " + logo + " </bmp>"), 2),
              (std::vector<std::string>{"0110000000000000", "1001000000000000"}));
    EXPECT_TRUE(imp.p.ValidaLogoBmp(" " + logo + " "));

#ifdef _WIN32
    // Windows has no FIFOs: its null device is the file that is there and never regular.
    const std::string fifo = "NUL";
    const std::string dispositivo = "\\\\.\\NUL";
#else
    const std::string fifo = pasta.file("fifo.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dispositivo = "/dev/zero";
#endif
    const std::string enorme = pasta.file("enorme.bmp");
    { std::ofstream(enorme, std::ios::binary) << BMP(kArte); }
    // The file is one byte over the limit, and it is reported as not a monochrome BMP rather than
    // as missing.
    std::filesystem::resize_file(enorme, kMaxBytesArquivoImagem + 1);
    // A FIFO, the folder, a device and a missing file are all reported as not found, and
    // ValidaLogoBmp rejects each of them.
    for (const std::string& caminho : {fifo, pasta.path(), dispositivo, pasta.file("nada.bmp")}) {
        EXPECT_THROW_MSG(imp.Imprimir("<bmp>" + caminho + "</bmp>"), EPosPrinterException,
                         "Arquivo: " + caminho + " não encontrado");
        EXPECT_FALSE(imp.p.ValidaLogoBmp(caminho)) << caminho;
    }
    EXPECT_THROW_MSG(imp.Imprimir("<bmp>" + enorme + "</bmp>"), EOvraImage, "Imagem não é BMP Monocromática");
    EXPECT_FALSE(imp.p.ValidaLogoBmp(enorme));

    // The operation only logs an invalid file.
    std::vector<std::string> log;
    // The handler collects every log line and marks it handled.
    imp.p.OnGravarLog = [&](const std::string& linha, bool& tratado) {
        log.push_back(linha);
        tratado = true;
    };
    imp.enviados.clear();
    // An invalid path sends nothing and only writes the log line checked below.
    imp.p.ImprimirImagemArquivo(fifo);
    EXPECT_EQ(imp.Tudo(), "");
    EXPECT_EQ(log.back(), "ImprimirImagemArquivo( " + fifo + " ) é inválido");
    imp.p.ImprimirImagemArquivo(logo);
    EXPECT_EQ(LerBandas(imp.Tudo(), 2)[1], "1001000000000000");
}

// The picture each model draws is the source dot for dot, whichever command carries it.
TEST(OvraEscPosGraficosTest, RasterImagesByModelReadBackToTheSource) {
    // Each row has a single dot at (y*7)%20, so the rows differ and a row that moved or flipped
    // would show.
    std::vector<std::string> arte(30, std::string(20, '0'));
    for (std::size_t y = 0; y < arte.size(); ++y)
        arte[y][(y * 7) % 20] = '1';
    int w = 0, h = 0;
    const std::string raster = AscIIToRasterStr(arte, w, h);
    std::vector<std::string> esperado = arte;
    // Both readers return rows padded to whole bytes, so the 20-dot width comes back as 24.
    for (auto& l : esperado)
        l.resize(24, '0');
    for (auto modelo : {ppEscPosEpson, ppEscDiebold, ppEscZJiang, ppEscGPrinter, ppEscDatecs, ppEscPosStar,
                        ppEscSunmi, ppEscBematech, ppEscVox, ppCustomPos}) {
        ImpressoraEmMemoria imp(modelo);
        // An empty print first sends the initialisation, which is then cleared so that only the
        // image bytes remain.
        imp.Imprimir("");
        imp.enviados.clear();
        imp.p.ImprimirImagemRasterStr(raster, w, h);
        const std::string saida = imp.Tudo();
        // The reader is chosen by the output: GS ( L raster, or column bands otherwise.
        if (saida.compare(0, 3, H("1D 28 4C")) == 0)
            EXPECT_EQ(LerRaster(saida), esperado) << ModeloPosPrinterNome(modelo);
        else
            EXPECT_EQ(LerBandas(saida, h), esperado) << ModeloPosPrinterNome(modelo);
        // Only Star and Sunmi send their bands with no line feed.
        const bool semLF = modelo == ppEscPosStar || modelo == ppEscSunmi;
        if (saida.compare(0, 3, H("1D 28 4C")) != 0) {
            EXPECT_EQ(saida.find('\n') == std::string::npos, semLF) << ModeloPosPrinterNome(modelo);
        }
    }
    // These models print no raster image at all.
    for (auto modelo : {ppEscDaruma, ppEscEpsonP2, ppTexto}) {
        ImpressoraEmMemoria imp(modelo);
        imp.Imprimir("");
        imp.enviados.clear();
        imp.p.ImprimirImagemRasterStr(raster, w, h);
        EXPECT_EQ(imp.Tudo(), "") << ModeloPosPrinterNome(modelo);
    }
}

TEST(OvraEscPosGraficosTest, ColumnModeFramesAndRestoresSpacing) {
    ImpressoraEmMemoria imp;
    // With KeyCode2 at 0, the <bmp> goes out as column bands rather than the GS ( L raster used
    // earlier.
    imp.p.ConfigLogo.KeyCode2 = 0;
    imp.p.SetEspacoEntreLinhas(40);
    const std::string saida = imp.Imprimir("<bmp>11110000</bmp>");
    // The band is framed by a spacing change first, then 8 columns of 3 bytes each.
    EXPECT_EQ(Hex(saida.substr(0, 8)), Hex(H("1B 33 10 1B 2A 21 08 00")));
    // After the 24 band bytes come a line feed and the restored spacing 40 (28h).
    EXPECT_EQ(Hex(saida.substr(8 + 24)), Hex(H("0A 1B 33 28")));
    // A raster that does not match its size is refused, never framed.
    EXPECT_THROW(imp.p.ImprimirImagemRasterStr(H("FF"), 16, 1), EOvraImage);
}

TEST(OvraEscPosGraficosTest, LargeRasterUsesTheFourByteFrame) {
    const int w = 576, h = 1000;
    const std::string raster(72u * h, '\x55');
    // 576 dots make 72 bytes per row, so 1000 rows are 72000 bytes.
    const std::string saida = escpos::ImagemRaster(raster, w, h);
    // A body of 72010 exceeds two length bytes, so the four-byte 1D 38 4C frame is used and the
    // length is sent as 4A 19 01 00. 576 and 1000 follow as 40 02 and E8 03.
    const std::size_t corpo = 10 + raster.size();
    EXPECT_EQ(Hex(saida.substr(0, 17)),
              Hex(H("1D 38 4C") +
                  std::string{static_cast<char>(corpo & 0xFF), static_cast<char>((corpo >> 8) & 0xFF),
                              static_cast<char>(corpo >> 16), 0} +
                  H("30 70 30 01 01 31 40 02 E8 03")));
}

TEST(OvraEscPosGraficosTest, LogosByModel) {
    struct Caso {
        TOvraPosPrinterModelo modelo;
        std::uint8_t kc1, kc2, fx, fy;
        std::string bytes;
    };
    // Epson with KeyCode2 at 0 uses the legacy print: key '1' is sent as 01 and 'A' as 41, and
    // scale 2,2 becomes 03. With KeyCode2 set, the key pair and both factors go out in GS ( L.
    // Bematech reads the digits '1','2' as 12 (0C). EpsonP2 prints no logo.
    const Caso casos[] = {
        {ppEscPosEpson, '1', 0, 1, 1, H("1C 70 01 00")},
        {ppEscPosEpson, 'A', 0, 2, 2, H("1C 70 41 03")},
        {ppEscPosEpson, 'A', 'B', 2, 1, H("1D 28 4C 06 00 30 45 41 42 02 01")},
        {ppEscPosStar, '1', 0, 1, 2, H("1C 70 01 02")},
        {ppEscDiebold, '0', '5', 1, 1, H("1D 30 39 05")},
        {ppEscDiebold, '4', '2', 1, 1, H("1D 30 39 09")},
        {ppEscDiebold, 'A', 'B', 1, 1, H("1D 30 39 00")},
        {ppEscBematech, '1', '2', 2, 1, H("1C 70 0C 01")},
        {ppEscBematech, 'A', 'B', 1, 1, H("1C 70 01 00")},
        {ppEscVox, '3', 0, 1, 1, H("1C 70 03 00")},
        {ppEscDaruma, '1', 0, 1, 1, H("16 08 16 09")},
        {ppCustomPos, '1', 0, 1, 1, H("1C 70 01 00")},
        {ppEscEpsonP2, '1', 0, 1, 1, ""},
    };
    for (const auto& c : casos) {
        ImpressoraEmMemoria imp(c.modelo);
        // The fields are set in order: IgnorarLogo, the two key codes, then the horizontal and
        // vertical factors.
        imp.p.ConfigLogo = {false, c.kc1, c.kc2, c.fx, c.fy};
        EXPECT_EQ(Hex(imp.Imprimir("</logo>")), Hex(c.bytes))
            << ModeloPosPrinterNome(c.modelo) << " " << int(c.kc1);
    }
    ImpressoraEmMemoria ignora;
    ignora.p.ConfigLogo.IgnorarLogo = true;
    EXPECT_EQ(ignora.Imprimir("</logo>"), "");
    // Custom takes only the key codes 1 and 0 for the newer command.
    ImpressoraEmMemoria custom(ppCustomPos);
    custom.p.ConfigLogo.KeyCode2 = 'B';
    // Any KeyCode2 other than 0 makes Custom refuse the logo.
    EXPECT_THROW(custom.Imprimir("</logo>"), EPosPrinterException);
}

TEST(OvraEscPosGraficosTest, StoringAndDeletingLogos) {
    int w = 0, h = 0;
    const std::string raster = AscIIToRasterStr(std::string("10000000\n01000000"), w, h);
    ImpressoraEmMemoria epson;
    epson.Imprimir("");
    // The legacy store: position 1, the picture in columns padded to width x y x 8 bytes.
    epson.enviados.clear();
    epson.p.ConfigLogo.KeyCode1 = '1';
    epson.p.ConfigLogo.KeyCode2 = 0;
    epson.p.PosPrinter();
    EXPECT_EQ(Hex(epson.p.PosPrinter().ComandoGravarLogoRasterStr(raster, w, h)),
              Hex(H("1C 71 01 08 00 01 00 80 40") + std::string(62, '\0')));
    // Deleting in legacy mode stores a blank 1x1 picture, which is 8 zero bytes.
    EXPECT_EQ(Hex(epson.p.PosPrinter().ComandoApagarLogo()),
              Hex(H("1C 71 01 01 00 01 00") + std::string(8, '\0')));
    epson.p.ConfigLogo.KeyCode1 = '2';
    EXPECT_THROW_MSG(epson.p.PosPrinter().ComandoGravarLogoRasterStr(raster, w, h), EPosPrinterException,
                     "OvraPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\"");
    // The key-code store and delete.
    epson.p.ConfigLogo.KeyCode1 = 'A';
    epson.p.ConfigLogo.KeyCode2 = 'B';
    // With both key codes set, storing and deleting use GS ( L with the key pair.
    EXPECT_EQ(Hex(epson.p.PosPrinter().ComandoGravarLogoRasterStr(raster, w, h)),
              Hex(H("1D 28 4C 0E 00 30 43 30 41 42 01 08 00 02 00 31 80 40 01")));
    EXPECT_EQ(Hex(epson.p.PosPrinter().ComandoApagarLogo()), Hex(H("1D 28 4C 04 00 30 42 41 42")));
    epson.p.ConfigLogo.KeyCode2 = 5;
    // The key-code range check applies when deleting too.
    EXPECT_THROW_MSG(epson.p.PosPrinter().ComandoApagarLogo(), EPosPrinterException,
                     "KeyCode2 deve estar entre 32 a 126");
    // The component's operations update the key codes and log their call.
    std::vector<std::string> log;
    epson.p.OnGravarLog = [&](const std::string& linha, bool& tratado) {
        log.push_back(linha);
        tratado = true;
    };
    // -1 keeps KeyCode1 at 'A' and 'C' replaces KeyCode2, so the delete targets 41 43. The log
    // shows 'C' as 67.
    epson.p.ApagarLogo(-1, 'C');
    EXPECT_EQ(epson.Tudo(), H("1D 28 4C 04 00 30 42 41 43"));
    EXPECT_NE(std::find(log.begin(), log.end(), "ApagarLogo( -1, 67 )"), log.end());
    epson.enviados.clear();
    // The -1 leaves the vertical factor as it was, and the horizontal factor 2 with it gives the
    // scale byte 01.
    epson.p.ImprimirLogo('1', 0, 2, -1);
    EXPECT_NE(std::find(log.begin(), log.end(), "ImprimirLogo( 49, 0, 2, -1 )"), log.end());
    EXPECT_EQ(Hex(epson.Tudo()), Hex(H("1C 70 01 01")));
    epson.enviados.clear();
    // The stored BMP is 66 bytes, and its 8x1 picture goes out as 80 followed by 63 zeros.
    epson.p.GravarLogoStream(BMP({"10000000"}), '1', 0);
    EXPECT_NE(std::find(log.begin(), log.end(), "GravarLogoStream( 66 bytes, 49, 0 )"), log.end());
    EXPECT_EQ(Hex(epson.Tudo()), Hex(H("1C 71 01 08 00 01 00 80") + std::string(63, '\0')));

    ImpressoraEmMemoria bematech(ppEscBematech);
    // Bematech takes the numeric key code 1, not the character '1', which the store below refuses.
    bematech.p.ConfigLogo.KeyCode1 = 1;
    bematech.p.ConfigLogo.KeyCode2 = 0;
    EXPECT_EQ(Hex(bematech.p.PosPrinter().ComandoApagarLogo()),
              Hex(H("1C 71 01 01 00 01 00") + std::string(8, '\0')));
    bematech.p.ConfigLogo.KeyCode1 = '1';
    EXPECT_THROW_MSG(bematech.p.PosPrinter().ComandoGravarLogoRasterStr(raster, w, h), EPosPrinterException,
                     "Bematech apenas aceitas KeyCode1=1, KeyCode2=0");
    ImpressoraEmMemoria custom(ppCustomPos);
    // Custom refuses both storing and deleting.
    EXPECT_THROW_MSG(custom.p.PosPrinter().ComandoGravarLogoRasterStr(raster, w, h), EPosPrinterException,
                     "Comando GravarLogoRasterStr ainda não suportado na CustomPos");
    EXPECT_THROW_MSG(custom.p.PosPrinter().ComandoApagarLogo(), EPosPrinterException,
                     "Comando ApagarLogo ainda não suportado na CustomPos");
}

} // namespace
