// First, alone: the header must compile by itself.
#include "posprinter/OvraPreview.h"

// The reader's texts as UTF-8.
#define ZX_USE_UTF8 1

#include "PreviewDeTeste.h"
#include "platform/FileSystem.h"
#include "posprinter/OvraPosPrinter.h"
#include "tests/support/BytesImpressos.h"
#include "tests/support/ReciboTipico.h"
#include "tests/support/TestSupport.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using preview::RenderizarEscPos;
using preview::TOvraPreviewImagem;
using preview::TOvraPreviewMarca;
using testepreview::B;
using testepreview::Cinza;
using testsupport::TempDir;

// What an Epson printer on code page 850 with 48 columns receives for the tag text; `antes` runs on
// the printer first (to send what the tags cannot say).
std::string BytesDoRecibo(const std::string& tags, const std::function<void(TOvraPosPrinter&)>& antes = {}) {
    return testsupport::BytesImpressos(tags, ppEscPosEpson, antes);
}

// A 160x64 logo: a frame round a ring and a bar, so that its position and scale show.
std::string RasterDoLogo(int& largura, int& altura) {
    largura = 160;
    altura = 64;
    std::string r(static_cast<std::size_t>(largura / 8 * altura), '\0');
    auto ponto = [&](int x, int y) {
        r[static_cast<std::size_t>(y * largura / 8 + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    };
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x) {
            const int dx = x - 40, dy = y - 32;
            const bool moldura = x < 3 || y < 3 || x >= largura - 3 || y >= altura - 3;
            const bool anel = dx * dx + dy * dy <= 24 * 24 && dx * dx + dy * dy >= 16 * 16;
            const bool barra = x >= 80 && x < 150 && y >= 26 && y < 38;
            if (moldura || anel || barra)
                ponto(x, y);
        }
    return r;
}

const char* const kDadosQr = "https://quendo.example/pix?id=0001&valor=27.40";
const char* const kDadosCode128 = "QUENDO-2026-0001";

// The receipt with pictures: a logo stored and printed, a QR code, two bar codes, an ASCII-art picture,
// a drawer kick and a cut.
std::string BytesDoReciboGrafico() {
    return BytesDoRecibo(
        std::string("</zera></ce></logo>\n<e><n>EMPÓRIO QUENDO</n></e>\n</ae>Pague pelo QR code "
                    "abaixo:\n</ce><qrcode>") +
            kDadosQr + "</qrcode>\n<ean13>789100031055</ean13>\n<code128>" + kDadosCode128 +
            "</code128>\n<bmp>\n"
            "1111111111111111\n1000000110000001\n1000001111000001\n1000011111100001\n1111111111111111"
            "\n</bmp></ae>Obrigado!\n</abre_gaveta></corte>",
        [](TOvraPosPrinter& p) {
            p.ConfigBarras.MostrarCodigo = true;
            int w = 0, h = 0;
            const std::string raster = RasterDoLogo(w, h);
            p.ImprimirCmd(p.PosPrinter().ComandoGravarLogoRasterStr(raster, w, h));
        });
}

std::string PastaGoldens() {
    return QUENDO_PREVIEW_GOLDENS;
}

// Compares a rendering with its committed PNG, decoded by a reader that is not ours. With
// QUENDO_ATUALIZAR_PREVIEWS=1 in the environment the committed PNG is rewritten instead (to be looked
// at before it is committed). A mismatch leaves the rendering beside the test's files.
void CompararComGolden(const TOvraPreviewImagem& img, const std::string& nome) {
    const std::string golden = PastaGoldens() + "/" + nome;
    if (const char* atualizar = std::getenv("QUENDO_ATUALIZAR_PREVIEWS");
        atualizar && std::string(atualizar) == "1")
        preview::GravarPreviewPng(img, golden);
    int w = 0, h = 0, canais = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> lido(stbi_load(golden.c_str(), &w, &h, &canais, 1),
                                                   stbi_image_free);
    ASSERT_TRUE(lido) << "cannot read " << golden;
    ASSERT_EQ(w, img.Largura) << nome;
    ASSERT_EQ(h, img.Altura) << nome;
    int diferentes = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            diferentes += (lido.get()[y * w + x] < 128) != img.Preto(x, y);
    if (diferentes) {
        const std::string saida = std::filesystem::temp_directory_path().string() + "/preview-" + nome;
        preview::GravarPreviewPng(img, saida);
        ADD_FAILURE() << nome << ": " << diferentes
                      << " dots differ from the committed picture; this rendering is " << saida;
    }
}

TEST(OvraPreviewTest, TheRealisticReceiptMatchesItsCommittedPicture) {
    const TOvraPreviewImagem img = RenderizarEscPos(BytesDoRecibo(testsupport::ReciboTipico()));
    EXPECT_EQ(img.Largura, preview::kLargura80mm);
    CompararComGolden(img, "recibo_tipico.png");
    ASSERT_EQ(img.Marcas.size(), 1u);
    EXPECT_EQ(img.Marcas[0].tipo, TOvraPreviewMarca::CorteTotal);
    EXPECT_EQ(img.Marcas[0].y + 21, img.Altura); // the cut is the last thing on the paper
}

TEST(OvraPreviewTest, TheReceiptWithPicturesMatchesItsCommittedPicture) {
    const TOvraPreviewImagem img = RenderizarEscPos(BytesDoReciboGrafico());
    CompararComGolden(img, "recibo_graficos.png");
    std::vector<TOvraPreviewMarca::Tipo> marcas;
    for (const auto& m : img.Marcas)
        marcas.push_back(m.tipo);
    EXPECT_EQ(marcas, (std::vector{TOvraPreviewMarca::Gaveta, TOvraPreviewMarca::CorteTotal}));
}

TEST(OvraPreviewTest, TheQrCodeReadsBackToItsData) {
    const TOvraPreviewImagem img = RenderizarEscPos(BytesDoReciboGrafico());
    const std::vector<std::uint8_t> cinza = Cinza(img);
    const ZXing::Results lidos =
        ZXing::ReadBarcodes(ZXing::ImageView(cinza.data(), img.Largura, img.Altura, ZXing::ImageFormat::Lum),
                            ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    ASSERT_EQ(lidos.size(), 1u);
    EXPECT_EQ(lidos[0].text(), kDadosQr);
}

// zbarimg, a reader this project did not write, reads the bar codes off the PNG file the preview wrote.
TEST(OvraPreviewTest, TheBarCodesReadBackWithAnotherReader) {
    if (std::system("command -v zbarimg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "zbarimg is not installed (scripts/setup.sh installs zbar-tools)";
    TempDir dir;
    const std::string png = dir.file("recibo.png");
    preview::GravarPreviewPng(RenderizarEscPos(BytesDoReciboGrafico()), png);
    const testepreview::TLidoPeloZbar lido = testepreview::LerComZbar(png, "-Sean13.enable -Scode128.enable");
    const std::set<std::string>& linhas = lido.linhas;
    const std::string& saida = lido.saida;
    // The printer adds the EAN-13 check digit, so the preview does.
    EXPECT_EQ(linhas,
              (std::set<std::string>{"EAN-13:7891000310557", std::string("CODE-128:") + kDadosCode128}))
        << saida;
}

// The bounding box of the black dots.
struct Caixa {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int Largura() const { return x1 - x0 + 1; }
};
Caixa CaixaPreta(const TOvraPreviewImagem& img) {
    Caixa c;
    for (int y = 0; y < img.Altura; ++y)
        for (int x = 0; x < img.Largura; ++x)
            if (img.Preto(x, y)) {
                c.x0 = std::min(c.x0, x);
                c.x1 = std::max(c.x1, x);
                c.y0 = std::min(c.y0, y);
                c.y1 = std::max(c.y1, y);
            }
    return c;
}

TEST(OvraPreviewTest, TextIsPlacedByAlignmentSizeAndFont) {
    const TOvraPreviewImagem esquerda = RenderizarEscPos("MMMM\n");
    const Caixa e = CaixaPreta(esquerda);
    EXPECT_LT(e.x0, 12);
    EXPECT_EQ(esquerda.Altura, 30); // one line at the default spacing
    // Centred and right-aligned: the same four cells moved to the middle and the end of 576 dots.
    const Caixa c = CaixaPreta(RenderizarEscPos(B({0x1B, 'a', 1}) + "MMMM\n"));
    EXPECT_EQ(c.x0 - e.x0, (576 - 48) / 2);
    const Caixa d = CaixaPreta(RenderizarEscPos(B({0x1B, 'a', 2}) + "MMMM\n"));
    EXPECT_EQ(d.x0 - e.x0, 576 - 48);
    // Double width (ESC ! and GS !) doubles the ink; font B is narrower and shorter.
    EXPECT_EQ(CaixaPreta(RenderizarEscPos(B({0x1B, '!', 0x20}) + "MMMM\n")).Largura(), 2 * e.Largura());
    EXPECT_EQ(CaixaPreta(RenderizarEscPos(B({0x1D, '!', 0x10}) + "MMMM\n")).Largura(), 2 * e.Largura());
    const Caixa b = CaixaPreta(RenderizarEscPos(B({0x1B, 'M', 1}) + "MMMM\n"));
    EXPECT_LT(b.Largura(), e.Largura());
    // Double height: the line grows to 48 dots; spacing set by ESC 3 moves every following line.
    EXPECT_EQ(RenderizarEscPos(B({0x1D, '!', 0x01}) + "M\n").Altura, 48);
    EXPECT_EQ(RenderizarEscPos(B({0x1B, '3', 60}) + "M\nM\n").Altura, 120);
    EXPECT_EQ(RenderizarEscPos(B({0x1B, '3', 60, 0x1B, '2'}) + "M\nM\n").Altura, 60);
    // A line longer than the paper goes on in the next line: 49 cells of font A on 576 dots, 33 on 384.
    EXPECT_EQ(RenderizarEscPos(std::string(49, 'M') + "\n").Altura, 60);
    EXPECT_EQ(RenderizarEscPos(std::string(33, 'M') + "\n", preview::kLargura58mm).Altura, 60);
    EXPECT_EQ(RenderizarEscPos(std::string(32, 'M') + "\n", preview::kLargura58mm).Altura, 30);
}

TEST(OvraPreviewTest, AccentsAreDrawnFromTheSelectedCodePage) {
    auto pontos = [](const std::string& bytes) { return RenderizarEscPos(bytes).Pontos; };
    // "ã" is byte 0xC6 in code page 850 and 0xE3 in 1252; page 437 has no "ã" at 0xC6.
    const auto cp850 = pontos(B({0x1B, 't', 2, 0xC6, '\n'}));
    EXPECT_EQ(cp850, pontos(B({0x1B, 't', 16, 0xE3, '\n'})));
    EXPECT_NE(cp850, pontos(B({0x1B, 't', 0, 0xC6, '\n'})));
    EXPECT_NE(cp850, pontos(B({0x1B, 't', 2, 'a', '\n'})));
    // ESC @ goes back to page 437.
    EXPECT_EQ(pontos(B({0x1B, 't', 2, 0x1B, '@', 0xC6, '\n'})), pontos(B({0xC6, '\n'})));
}

TEST(OvraPreviewTest, RastersAndLogosLandDotForDot) {
    // One row of 16 dots: 0xF0 0x0F, printed at the left, centred and doubled.
    const std::string raster = B({0x1D, 'v', '0', 0, 2, 0, 1, 0, 0xF0, 0x0F});
    const TOvraPreviewImagem img = RenderizarEscPos(raster);
    ASSERT_EQ(img.Altura, 1);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(img.Preto(x, 0), x < 4 || x >= 12) << x;
    const TOvraPreviewImagem centro = RenderizarEscPos(B({0x1B, 'a', 1}) + raster);
    EXPECT_TRUE(centro.Preto(280, 0));
    EXPECT_FALSE(centro.Preto(0, 0));
    const TOvraPreviewImagem dobro = RenderizarEscPos(B({0x1D, 'v', '0', 3, 2, 0, 1, 0, 0xF0, 0x0F}));
    EXPECT_EQ(dobro.Altura, 2);
    EXPECT_TRUE(dobro.Preto(7, 1));
    EXPECT_FALSE(dobro.Preto(8, 1));

    // The same 8x8 square four ways: GS ( L kept and printed, a logo stored and printed by its key
    // codes, a legacy logo (FS q / FS p), and a band of ESC * columns.
    const std::string quadrado(8, static_cast<char>(0xFF));
    const std::string buffer = B({0x1D, '(', 'L', 18, 0, '0', 'p', '0', 1, 1, '1', 8, 0, 8, 0}) + quadrado +
                               B({0x1D, '(', 'L', 2, 0, '0', '2'});
    const std::string logo = B({0x1D, '(', 'L', 19, 0, '0', 'C', '0', 'A', 'B', 1, 8, 0, 8, 0, '1'}) +
                             quadrado + B({0x1D, '(', 'L', 6, 0, '0', 'E', 'A', 'B', 1, 1});
    const std::string legado = B({0x1C, 'q', 1, 1, 0, 1, 0}) + quadrado + B({0x1C, 'p', 1, 0});
    for (const std::string& s : {buffer, logo, legado}) {
        const Caixa c = CaixaPreta(RenderizarEscPos(s));
        EXPECT_EQ(c.x0, 0);
        EXPECT_EQ(c.y0, 0);
        EXPECT_EQ(c.x1, 7);
        EXPECT_EQ(c.y1, 7);
        EXPECT_TRUE(RenderizarEscPos(s).Marcas.empty());
    }
    // ESC * 33: 8 columns of 24 dots, the top byte of each full: a 8x8 square atop a 24-dot line.
    std::string colunas = B({0x1B, '*', 33, 8, 0});
    for (int i = 0; i < 8; ++i)
        colunas += B({0xFF, 0, 0});
    const Caixa c = CaixaPreta(RenderizarEscPos(colunas + "\n"));
    EXPECT_EQ(c.x1, 7);
    EXPECT_EQ(c.y0, 0);
    EXPECT_EQ(c.y1, 7);
}

// Whatever the printer does rather than prints, and whatever no command explains, shows on the paper.
// A picture the printer component sends as bands of ESC * columns (a printer without key codes) and
// as one GS ( L raster lands on the same dots: the bands join without gaps or overlaps.
TEST(OvraPreviewTest, APictureInColumnBandsEqualsItsRaster) {
    std::string arte;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 40; ++x)
            arte += (x + y) % 7 == 0 || y == 0 || y == 49 ? '1' : '0';
        arte += '\n';
    }
    auto bytes = [&](int keyCode2) {
        return BytesDoRecibo("<bmp>" + arte + "</bmp>", [&](TOvraPosPrinter& p) {
            p.ConfigLogo.KeyCode1 = keyCode2 == 0 ? 1 : 32;
            p.ConfigLogo.KeyCode2 = static_cast<std::uint8_t>(keyCode2);
        });
    };
    const std::string emColunas = bytes(0), emRaster = bytes(32);
    ASSERT_NE(emColunas.find(B({0x1B, '*', 33})), std::string::npos);
    ASSERT_NE(emRaster.find(B({0x1D, '(', 'L'})), std::string::npos);
    const TOvraPreviewImagem colunas = RenderizarEscPos(emColunas), raster = RenderizarEscPos(emRaster);
    const Caixa c = CaixaPreta(raster);
    EXPECT_EQ(c.Largura(), 40);
    EXPECT_EQ(c.y1 - c.y0 + 1, 50);
    EXPECT_EQ(CaixaPreta(colunas).y0, c.y0);
    for (int y = 0; y < std::min(colunas.Altura, raster.Altura); ++y)
        for (int x = 0; x < 576; ++x)
            ASSERT_EQ(colunas.Preto(x, y), raster.Preto(x, y)) << x << "," << y;
}

// Page mode: text placed by ESC $ and GS $ inside the area ESC W gives, laid on the paper when the
// page is printed; a page left without printing (ESC S) is not.
TEST(OvraPreviewTest, APageIsLaidOnThePaperWhereItsPositionsSay) {
    const std::string pagina =
        B({0x1B, 'L', 0x1B, 'W', 0, 0, 0, 0, 0x40, 2, 100, 0, 0x1B, '$', 100, 0, 0x1D, '$', 50, 0}) + "A";
    const TOvraPreviewImagem img = RenderizarEscPos("B\n" + pagina + B({0x1B, 0x0C, 0x1B, 'S'}) + "C\n");
    EXPECT_EQ(img.Altura, 30 + 100 + 30);
    Caixa a;
    for (int y = 30; y < 130; ++y)
        for (int x = 0; x < img.Largura; ++x)
            if (img.Preto(x, y)) {
                a.x0 = std::min(a.x0, x);
                a.x1 = std::max(a.x1, x);
                a.y0 = std::min(a.y0, y);
                a.y1 = std::max(a.y1, y);
            }
    EXPECT_GE(a.x0, 100);
    EXPECT_LT(a.x1, 112);
    EXPECT_GE(a.y0, 80);
    EXPECT_LT(a.y1, 104);
    // Left with ESC S instead of printed: only "B" and "C" reach the paper.
    EXPECT_EQ(RenderizarEscPos("B\n" + pagina + B({0x1B, 'S'}) + "C\n").Pontos,
              RenderizarEscPos("B\nC\n").Pontos);
    // FF prints it and goes back to the standard mode, where the margin set before the page holds.
    const TOvraPreviewImagem ff = RenderizarEscPos(B({0x1D, 'L', 200, 0}) + pagina + B({0x0C}) + "C\n");
    EXPECT_EQ(ff.Altura, 130);
    EXPECT_GE(CaixaPreta(ff).x0, 100);
    bool cNaMargem = false;
    for (int x = 200; x < 212; ++x)
        cNaMargem = cNaMargem || ff.Preto(x, 115);
    EXPECT_TRUE(cNaMargem);
    // An unknown byte below the page's 20-dot area is cut off with it, but its mark stays, under a band
    // that counts what fell outside.
    const TOvraPreviewImagem fora = RenderizarEscPos(
        B({0x1B, 'L', 0x1B, 'W', 0, 0, 0, 0, 0x40, 2, 20, 0, 0x1D, '$', 200, 0, 0x01, 0x0C}));
    EXPECT_EQ(fora.Altura, 20 + 21);
    ASSERT_EQ(fora.Marcas.size(), 1u);
    EXPECT_EQ(fora.Marcas[0].numero, 0x01);
    EXPECT_EQ(fora.Marcas[0].y, 20);
}

TEST(OvraPreviewTest, CutsDrawerKicksAndUnknownBytesAreMarked) {
    struct Caso {
        std::string bytes;
        TOvraPreviewMarca::Tipo tipo;
        int numero;
        int y = 30; // the row of the mark: after the first line
    };
    const Caso casos[] = {
        {B({0x1D, 'V', 0}), TOvraPreviewMarca::CorteTotal, 0},
        {B({0x1D, 'V', 49}), TOvraPreviewMarca::CorteParcial, 0},
        {B({0x1D, 'V', 65, 10}), TOvraPreviewMarca::CorteTotal, 0, 40}, // fed 10 dots, then cut
        {B({0x1B, 'i'}), TOvraPreviewMarca::CorteTotal, 0},
        {B({0x1B, 'm'}), TOvraPreviewMarca::CorteParcial, 0},
        {B({0x1B, 'p', 0, 50, 200}), TOvraPreviewMarca::Gaveta, 1},
        {B({0x1B, 'p', 1, 50, 200}), TOvraPreviewMarca::Gaveta, 2},
        {B({0x10, 0x14, 1, 1, 3}), TOvraPreviewMarca::Gaveta, 2},
        {B({0x1B, '(', 'A', 5, 0, 'a', 'd', 1, '2', '2'}), TOvraPreviewMarca::Bipe, 0},
        {B({0x01}), TOvraPreviewMarca::Desconhecido, 0x01},
        {B({0x00}), TOvraPreviewMarca::Desconhecido, 0x00},
        {B({0x1B, 'z'}), TOvraPreviewMarca::Desconhecido, 0x1B},
        {B({0x1D, 0x7F}), TOvraPreviewMarca::Desconhecido, 0x1D},
        {B({0x1B, 't', 99}), TOvraPreviewMarca::Desconhecido, 99},
        {B({0x1D, '(', 'L', 6, 0, '0', 'E', 'Z', 'Z', 1, 1}), TOvraPreviewMarca::Desconhecido,
         0x1D}, // no such logo
    };
    for (const Caso& c : casos) {
        const std::string bytes = "A\n" + c.bytes + "B\n";
        const TOvraPreviewImagem img = RenderizarEscPos(bytes);
        ASSERT_FALSE(img.Marcas.empty()) << testing::PrintToString(c.bytes);
        EXPECT_EQ(img.Marcas[0].tipo, c.tipo) << testing::PrintToString(c.bytes);
        EXPECT_EQ(img.Marcas[0].numero, c.numero) << testing::PrintToString(c.bytes);
        EXPECT_EQ(img.Marcas[0].y, c.y) << testing::PrintToString(c.bytes);
        // The mark is drawn: the paper differs from the two lines alone.
        EXPECT_NE(img.Pontos, RenderizarEscPos("A\nB\n").Pontos) << testing::PrintToString(c.bytes);
    }
    // The known commands that print nothing leave no mark: status requests, settings.
    const std::string silencioso =
        B({0x10, 0x04, 1, 0x1D, 'I', 'B', 0x1B, '=', 1, 0x1B, 'R', 0, 0x1D, 'a', 0});
    EXPECT_TRUE(RenderizarEscPos(silencioso + "A\n").Marcas.empty());
}

// Every prefix of a stream rich in commands renders: a command cut short is shown, never read past
// (the sanitizer build watches the reads).
TEST(OvraPreviewTest, AStreamCutAnywhereRendersWithItsTailShown) {
    const std::string completo = BytesDoReciboGrafico();
    for (std::size_t n = 0; n <= completo.size(); n += (n < 400 ? 1 : 97)) {
        const std::string parte = completo.substr(0, n);
        const TOvraPreviewImagem img = RenderizarEscPos(parte);
        EXPECT_EQ(img.Largura, 576);
        EXPECT_GE(img.Altura, 1);
        EXPECT_EQ(img.Pontos.size(), img.BytesPorLinha() * static_cast<std::size_t>(img.Altura));
    }
    // A raster whose data ends early: its header bytes are shown as unknown, none of its data drawn.
    const TOvraPreviewImagem curto = RenderizarEscPos(B({0x1D, 'v', '0', 0, 2, 0, 100, 0, 0xFF}));
    ASSERT_GE(curto.Marcas.size(), 2u);
    EXPECT_EQ(curto.Marcas[0].numero, 0x1D);
    EXPECT_EQ(curto.Marcas[1].numero, 'v');
}

TEST(OvraPreviewTest, EndlessPaperStopsAtTheLimit) {
    std::string feeds;
    for (int i = 0; i < 2000; ++i)
        feeds += B({0x1B, 'J', 255});
    const TOvraPreviewImagem img = RenderizarEscPos(feeds + "A\n");
    EXPECT_EQ(img.Altura, preview::kAlturaMaxima);
}

// Input that runs past the paper's limit is drawn as far as it fits; the last rows of the paper are
// a band that marks the end, and the picture says how many bytes were left out, counted from the
// command that did not fit.
TEST(OvraPreviewTest, PaperThatRunsOutIsMarkedWithWhatWasLeftOut) {
    constexpr int kBanda = 21; // the rows kept for the band
    constexpr int kUtil = preview::kAlturaMaxima - kBanda;
    // Feeds of 255 dots down to row 99,960: 19 rows are left above the band.
    std::string feeds;
    for (int i = 0; i < kUtil / 255; ++i)
        feeds += B({0x1B, 'J', 255});
    constexpr int kY = kUtil / 255 * 255;
    const std::string raster = B({0x1D, 'v', '0', 0, 1, 0, 40, 0}) + std::string(40, '\xFF'); // 8x40 dots
    const std::string pagina = B({0x1B, 'L', 0x1B, 'W', 0, 0, 0, 0, 0x40, 2, 100, 0}) + "A" + B({0x0C});
    struct Caso {
        const char* nome;
        std::string resto; // what follows the feeds
        std::size_t naoDesenhados;
        bool tinta; // something of it is drawn in the 19 rows left
        int largura = preview::kLargura80mm;
    };
    const Caso casos[] = {
        {"a feed to the last row fits", B({0x1B, 'J', kUtil - kY}), 0, false},
        {"a feed one row further", B({0x1B, 'J', kUtil - kY + 1}) + "C\n", 5, false},
        {"a line taller than what is left", "AB\nC\n", 5, true},
        {"the same on 58 mm paper", "AB\nC\n", 5, true, preview::kLargura58mm},
        {"a line still held at the end", "AB", 2, true},
        {"a raster taller than what is left", raster + "C\n", raster.size() + 2, true},
        {"a page taller than what is left", pagina + "C\n", pagina.size() + 2, true},
    };
    for (const Caso& c : casos) {
        const TOvraPreviewImagem img = RenderizarEscPos(feeds + c.resto, c.largura);
        EXPECT_EQ(img.BytesNaoDesenhados, c.naoDesenhados) << c.nome;
        bool tinta = false;
        for (int y = kY; y < kUtil; ++y)
            for (int x = 0; x < img.Largura; ++x)
                tinta = tinta || img.Preto(x, y);
        EXPECT_EQ(tinta, c.tinta) << c.nome;
        const bool cortada = !img.Marcas.empty() && img.Marcas.back().tipo == TOvraPreviewMarca::FimDoPapel;
        EXPECT_EQ(cortada, c.naoDesenhados > 0) << c.nome;
        if (!cortada) {
            EXPECT_EQ(img.Altura, kUtil) << c.nome;
            continue;
        }
        // The band fills the paper's last rows.
        EXPECT_EQ(img.Altura, preview::kAlturaMaxima) << c.nome;
        EXPECT_EQ(img.Marcas.back().y, kUtil) << c.nome;
        int pretos = 0;
        for (int y = kUtil; y < img.Altura; ++y)
            for (int x = 0; x < img.Largura; ++x)
                pretos += img.Preto(x, y);
        EXPECT_GT(pretos, img.Largura / 2) << c.nome;
    }
}

TEST(OvraPreviewTest, PngFilesAreWrittenBesideTheCapture) {
    const std::pair<std::string, std::string> casos[] = {
        {"/tmp/recibo.bin", "/tmp/recibo.png"},       {"recibo", "recibo.png"},
        {"/tmp/v1.0/recibo", "/tmp/v1.0/recibo.png"}, {"/tmp/recibo.PNG", "/tmp/recibo.PNG.png"},
        {"/tmp/.oculto", "/tmp/.oculto.png"},
    };
    for (const auto& [captura, png] : casos)
        EXPECT_EQ(preview::CaminhoPngDoPreview(captura), png) << captura;

    // The PNG holds the same dots, at the paper's size.
    TempDir dir;
    const TOvraPreviewImagem img = RenderizarEscPos(B({0x1B, 'a', 1}) + "Quendo\n");
    preview::GravarPreviewPng(img, dir.file("p.png"));
    int w = 0, h = 0, canais = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> lido(stbi_load(dir.file("p.png").c_str(), &w, &h, &canais, 1),
                                                   stbi_image_free);
    ASSERT_TRUE(lido);
    ASSERT_EQ(w, 576);
    ASSERT_EQ(h, img.Altura);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(lido.get()[y * w + x] < 128, img.Preto(x, y)) << x << "," << y;
}

// A printer on a "PREVIEW:" port writes the bytes to the file and, when the port closes, the picture
// of them beside it; a 32-column printer is drawn on 58 mm paper.
TEST(OvraPreviewTest, APreviewPortDrawsItsCaptureWhenItCloses) {
    for (int colunas : {48, 32}) {
        TempDir dir;
        TOvraPosPrinter p;
        p.SetModelo(ppEscPosEpson);
        p.SetColunasFonteNormal(colunas);
        p.SetPorta("PREVIEW:" + dir.file("recibo.prn"));
        p.Ativar();
        p.Imprimir("<ce>Quendo</ce>\n</corte>");
        EXPECT_FALSE(platform::FileExists(dir.file("recibo.png")));
        p.Desativar();
        const std::string capturado = platform::ReadFile(dir.file("recibo.prn"));
        const TOvraPreviewImagem esperado =
            RenderizarEscPos(capturado, colunas == 32 ? preview::kLargura58mm : preview::kLargura80mm);
        EXPECT_EQ(platform::ReadFile(dir.file("recibo.png")), preview::PreviewParaPng(esperado));
        EXPECT_EQ(esperado.Marcas.size(), 1u);
    }
}

// A capture longer than the paper: the port's picture ends in the band, and the printer's log says
// how many bytes were left out; a capture that fits logs no such line.
TEST(OvraPreviewTest, APreviewPortLogsWhatDidNotFit) {
    std::string longo;
    for (int i = 0; i < 392; ++i) // down to row 99,960
        longo += B({0x1B, 'J', 255});
    longo += "AB\nC\n";
    for (const auto& [bytes, cortada] : {std::pair{longo, true}, std::pair{std::string("AB\nC\n"), false}}) {
        TempDir dir;
        TOvraPosPrinter p;
        p.SetModelo(ppEscPosEpson);
        p.SetPorta("PREVIEW:" + dir.file("recibo.prn"));
        std::vector<std::string> avisos;
        p.OnGravarLog = [&](const std::string& linha, bool& tratado) {
            if (linha.rfind("Prévia de ", 0) == 0)
                avisos.push_back(linha);
            tratado = true;
        };
        p.Ativar();
        p.ImprimirCmd(bytes);
        p.Desativar();
        ASSERT_TRUE(platform::ReadFile(dir.file("recibo.prn")).ends_with(bytes)); // after the initialisation
        if (cortada)
            EXPECT_EQ(avisos, std::vector<std::string>{"Prévia de " + dir.file("recibo.prn") +
                                                       " cortada: 5 bytes não desenhados"});
        else
            EXPECT_TRUE(avisos.empty());
    }
}

TEST(OvraPreviewTest, APreviewThatCannotBeWrittenFailsTheClose) {
    TempDir dir;
    platform::CreateDirectories(dir.file("recibo.png")); // a folder where the picture belongs
    TOvraPosPrinter p;
    p.SetModelo(ppEscPosEpson);
    p.SetPorta("PREVIEW:" + dir.file("recibo.bin"));
    p.Ativar();
    p.Imprimir("Quendo\n");
    try {
        p.Desativar();
        ADD_FAILURE() << "the close did not fail";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Prévia de PREVIEW:" + dir.file("recibo.bin") + " não gerada"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(platform::ReadFile(dir.file("recibo.bin")), B({0x1B, '2', 0x1B, 't', 2}) + "Quendo\n")
        << "the bytes stay in their file";
}

TEST(OvraPreviewTest, TheCommandLineToolRendersACapture) {
    TempDir dir;
    const std::string entrada = dir.file("in.bin"), saida = dir.file("out.png");
    platform::WriteFileDurable(entrada, BytesDoRecibo(testsupport::ReciboTipico()));
    const std::string ferramenta = QUENDO_PREVIEW_TOOL;
    EXPECT_EQ(std::system(("'" + ferramenta + "' '" + entrada + "' '" + saida + "'").c_str()), 0);
    EXPECT_EQ(platform::ReadFile(saida),
              preview::PreviewParaPng(RenderizarEscPos(platform::ReadFile(entrada))));
    EXPECT_EQ(
        std::system(("'" + ferramenta + "' '" + entrada + "' '" + dir.file("58.png") + "' 384").c_str()), 0);
    int w = 0, h = 0, canais = 0;
    ASSERT_TRUE(stbi_info(dir.file("58.png").c_str(), &w, &h, &canais));
    EXPECT_EQ(w, 384);
    // Wrong use: a usage line and exit code 2; a missing input: exit code 1, nothing written.
    EXPECT_EQ(WEXITSTATUS(std::system(("'" + ferramenta + "' '" + entrada + "' 2>/dev/null").c_str())), 2);
    EXPECT_EQ(
        WEXITSTATUS(std::system(("'" + ferramenta + "' '" + entrada + "' x.png 9 2>/dev/null").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system(
                  ("'" + ferramenta + "' '" + dir.file("nada") + "' '" + dir.file("n.png") + "' 2>/dev/null")
                      .c_str())),
              1);
    EXPECT_FALSE(platform::FileExists(dir.file("n.png")));
}

// A capture longer than the paper: the picture is written, the exit code is 0, and standard error
// says how many bytes were left out and where they start; a capture that fits says nothing.
TEST(OvraPreviewTest, TheCommandLineToolSaysWhatDidNotFit) {
    TempDir dir;
    std::string longo;
    for (int i = 0; i < 392; ++i) // down to row 99,960
        longo += B({0x1B, 'J', 255});
    longo += "AB\nC\n";
    const std::string ferramenta = QUENDO_PREVIEW_TOOL;
    const std::pair<std::string, std::string> casos[] = {
        {longo, "quendo-preview: the paper ends at 100000 dot rows: the last 5 of 1181 bytes (from byte 1177 "
                "on) are not drawn\n"},
        {"AB\nC\n", ""},
    };
    for (const auto& [bytes, aviso] : casos) {
        platform::WriteFileDurable(dir.file("in.bin"), bytes);
        const std::string comando = "'" + ferramenta + "' '" + dir.file("in.bin") + "' '" +
                                    dir.file("out.png") + "' 2>'" + dir.file("err.txt") + "'";
        EXPECT_EQ(std::system(comando.c_str()), 0);
        EXPECT_EQ(platform::ReadFile(dir.file("err.txt")), aviso);
        EXPECT_EQ(platform::ReadFile(dir.file("out.png")), preview::PreviewParaPng(RenderizarEscPos(bytes)));
    }
}

} // namespace
