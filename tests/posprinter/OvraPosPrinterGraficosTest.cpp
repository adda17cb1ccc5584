// A receipt with every kind of graphic (a logo, a QR code, an EAN-13 and a Code 128 bar code and a
// bitmap file) printed by each model through the component to a file port: the file holds the
// bytes each model's command tables give, written out here from those tables.

#include "BmpDeTeste.h"
#include "ImpressoraDeTeste.h"

#include "platform/FileSystem.h"
#include "posprinter/OvraPosPrinter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using testeimpressora::H;
using testeimpressora::Hex;

std::string LE2(std::size_t n) {
    return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
}

// The picture: 10 x 3 dots, a V. The printer takes a BMP at its width rounded up to 16.
const std::vector<std::string> kArte = {"1000000001", "0100000010", "0010000100"};

// GS ( L: stored (fn 112, width 16, height 3, two bytes a row) and printed (fn 50).
const std::string kImagemRaster =
    H("1D 28 4C 10 00 30 70 30 01 01 31 10 00 03 00 80 40 40 80 21 00 1D 28 4C 02 00 30 32");

// Column mode: spacing 16, one ESC * band of 16 columns, 3 bytes each (the top byte holds the
// picture's three rows in its high bits), the default spacing back; a line feed after the band
// where the model wants one.
std::string ImagemEmColunas(bool comLF) {
    const unsigned topo[16] = {0x80, 0x40, 0x20, 0, 0, 0, 0, 0x20, 0x40, 0x80, 0, 0, 0, 0, 0, 0};
    std::string banda = H("1B 33 10 1B 2A 21 10 00");
    for (unsigned b : topo)
        banda += std::string{static_cast<char>(b), 0, 0};
    return banda + (comLF ? H("0A") : "") + H("1B 32");
}

// GS w, GS h, GS H (width 2, height 50, no text) and GS k.
std::string BarrasEscPos(const std::string& m, const std::string& dados) {
    return H("1D 77 02 1D 68 32 1D 48 00 1D 6B " + m) + LE2(dados.size()).substr(0, 1) + dados;
}

// Function 165 with the initial settings (model 2, module 4, level L), the first command given.
std::string QrFuncao165(const std::string& prefixo, const std::string& primeiro, const std::string& dados) {
    return H(primeiro) + H(prefixo + " 28 6B 03 00 31 43 04") + H(prefixo + " 28 6B 03 00 31 45 30") +
           H(prefixo + " 28 6B") + LE2(dados.size() + 3) + H("31 50 30") + dados +
           H(prefixo + " 28 6B 03 00 31 51 30");
}

const std::string kQr =
    "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=43261212345678000190650010000012341123456789"
    "|2|1|1|3F8C1A2B9D0E4F5A6B7C8D9E0F1A2B3C4D5E6F70";
const std::string kEan = "789123456789"; // "7891234567895" cleaned: the printer adds the check digit
const std::string kCode128 = "AB-12";

struct ReciboGrafico {
    TOvraPosPrinterModelo modelo;
    TOvraConfigLogo logo;
    std::string inicio, imprimeLogo, qr, ean13, code128, imagem, corte;
};

std::vector<ReciboGrafico> Recibos() {
    const TOvraConfigLogo padrao;                // key codes 32 and 32: the key-code command
    const TOvraConfigLogo legado{false, '1', 0}; // the legacy command at position 1
    const std::string epsonInicio = H("1B 32 1B 74 02"), starInicio = H("1B 32 1C 2E 1B 74 02");
    const std::string ean = BarrasEscPos("43", kEan), code128 = BarrasEscPos("49", "{B" + kCode128);
    const std::string code128SemSubconjunto = BarrasEscPos("49", kCode128);
    const std::string qrEpson = QrFuncao165("1D", "1D 28 6B 04 00 31 41 32 00", kQr);
    const std::string logoChaves = H("1D 28 4C 06 00 30 45 20 20 01 01"), logoLegado = H("1C 70 01 00");
    const std::string corte = H("1D 56 00");
    const std::string darumaConfig = H("1B C6") + std::string(30, 'X') + "1" + std::string(9, 'X');
    const std::string darumaBarras = H("1B 62 01 02 32 00") + kEan + H("00");
    const std::string darumaCode128 = H("1B 62 05 02 32 00") + kCode128 + H("00");
    const std::string customQr =
        H("1D 28 6B 03 00 31 41 00 1D 28 6B 03 00 31 42 04 1D 28 6B 03 00 31 45 00 1D 28 6B") +
        LE2(kQr.size() + 3) + H("31 50 31") + kQr + H("1D 28 6B 03 00 31 51 31");
    return {
        {ppEscPosEpson, padrao, epsonInicio, logoChaves, qrEpson, ean, code128, kImagemRaster, corte},
        {ppEscGPrinter, legado, epsonInicio, logoLegado, qrEpson, ean, code128, ImagemEmColunas(true), corte},
        {ppEscPosStar, padrao, starInicio, logoChaves, qrEpson, ean, code128, ImagemEmColunas(false), corte},
        {ppEscSunmi, padrao, starInicio, "", QrFuncao165("1D", "1D 28 6B 04 00 31 41 00 00", kQr), ean,
         code128, ImagemEmColunas(false), corte},
        // Diebold: the logo numbered by the key codes' characters ("07"), its own ESC ( k QR form.
        {ppEscDiebold,
         {false, '0', '7'},
         epsonInicio,
         H("1D 30 39 07"),
         QrFuncao165("1B", "1B 28 6B 03 00 31 42 30", kQr),
         ean,
         code128SemSubconjunto,
         kImagemRaster,
         corte},
        {ppCustomPos,
         {false, 1, 0},
         epsonInicio,
         logoLegado,
         customQr,
         ean,
         code128,
         ImagemEmColunas(true),
         H("1B 69")},
        {ppEscZJiang, legado, epsonInicio, logoLegado, H("1B 5A 00 4C 04") + LE2(kQr.size()) + kQr, ean,
         code128, ImagemEmColunas(true), H("1D 56 01")},
        {ppEscDatecs, legado, epsonInicio, logoLegado, H("1D 53 00 1D 51 06 04 01") + LE2(kQr.size()) + kQr,
         ean, code128, ImagemEmColunas(true), corte},
        // Bematech: key codes that write no number print logo 1.
        {ppEscBematech, padrao, H("1D F9 20 00") + epsonInicio, logoLegado,
         H("1D 6B 51 00 08 00 01") + LE2(kQr.size()) + kQr, ean, code128SemSubconjunto, ImagemEmColunas(true),
         H("1B 77")},
        {ppEscVox,
         {false, '1', '2', 2, 1},
         H("1D F9 20 00") + epsonInicio,
         H("1C 70 0C 01"),
         H("1D 6F 00 04 00 02 1D 6B 0B 4C 41 2C") + kQr + H("00"),
         ean,
         code128SemSubconjunto,
         ImagemEmColunas(true),
         H("1B 77")},
        {ppEscDaruma, padrao, darumaConfig + H("1B 32"), H("16 08 16 09"),
         H("1B 81") + LE2(kQr.size() + 2) + H("04 00") + kQr, darumaBarras, darumaCode128, "", H("1B 6D")},
        // No graphics: bar codes and QR codes as text, unsupported tags keeping their content as it is.
        {ppEscEpsonP2, padrao, H("1B 32"), "", kQr, "7891234567895", kCode128, "", ""},
        {ppTexto, padrao, "", "", kQr, kEan, kCode128, "", ""},
    };
}

TEST(OvraPosPrinterGraficosTest, EveryModelPrintsAGraphicReceiptToAFile) {
    testsupport::TempDir dir;
    const std::string bmp = dir.file("marca.bmp");
    std::ofstream(bmp, std::ios::binary) << testeimpressora::BMPMono(kArte);
    const std::string recibo = "</logo>\nNFC-e 1234\n<qrcode>" + kQr +
                               "</qrcode>\n<ean13>7891234567895</ean13>\n<code128>" + kCode128 +
                               "</code128>\n<bmp>" + bmp + "</bmp>\n</corte_total>";

    const std::vector<ReciboGrafico> recibos = Recibos();
    ASSERT_EQ(recibos.size(), static_cast<std::size_t>(ppExterno)); // every model but the external one
    for (const ReciboGrafico& r : recibos) {
        const std::string arquivo = dir.file(ModeloPosPrinterNome(r.modelo) + ".prn");
        TOvraPosPrinter p;
        p.SetModelo(r.modelo);
        p.ConfigLogo = r.logo;
        p.SetPorta("FILE:" + arquivo);
        p.Ativar();
        p.Imprimir(recibo);
        p.Desativar();
        const std::string esperado = r.inicio + r.imprimeLogo + "\nNFC-e 1234\n" + r.qr + "\n" + r.ean13 +
                                     "\n" + r.code128 + "\n" + r.imagem + "\n" + r.corte;
        EXPECT_EQ(Hex(platform::ReadFile(arquivo)), Hex(esperado)) << ModeloPosPrinterNome(r.modelo);
    }
}

// Text from outside the program (a TEF library's receipt) is printed with file images off: its
// pictures come in Base64 or drawn in 0 and 1, and a path in "<bmp>" is neither read nor printed.
TEST(OvraPosPrinterGraficosTest, WithFileImagesOffABmpPathPrintsNothing) {
    testsupport::TempDir dir;
    const std::string bmp = dir.file("marca.bmp");
    std::ofstream(bmp, std::ios::binary) << testeimpressora::BMPMono(kArte);
    std::string arte;
    for (const auto& linha : kArte)
        arte += linha + "\r\n";
    struct Caso {
        const char* nome;
        std::string conteudo;
        bool arquivos;
        bool imprime;
    };
    const Caso casos[] = {
        {"path", bmp, true, true},
        {"path, file images off", bmp, false, false},
        {"missing path, file images off", dir.file("nao-ha.bmp"), false, false},
        {"Base64, file images off", testeimpressora::Base64(testeimpressora::BMPMono(kArte)), false, true},
        {"art, file images off", arte, false, true},
    };
    for (const auto& c : casos) {
        testeimpressora::ImpressoraEmMemoria imp(ppEscPosEpson);
        EXPECT_TRUE(imp.p.ImagensDeArquivo()) << "on unless turned off";
        imp.p.SetImagensDeArquivo(c.arquivos);
        std::string saida;
        ASSERT_NO_THROW(saida = imp.Imprimir("A<bmp>" + c.conteudo + "</bmp>B")) << c.nome;
        EXPECT_EQ(saida.find(H("1D 28 4C")) != std::string::npos, c.imprime) << c.nome << ": " << Hex(saida);
        EXPECT_EQ(saida.front(), 'A') << c.nome << ": the text around the picture still prints";
        EXPECT_EQ(saida.back(), 'B') << c.nome;
    }
}

} // namespace
