// The preview reads each maker's command set as its manual describes it: one receipt printed by the
// printer component through every model must show the same text, print modes and codes, as far as
// each model's command set can say them.

// First, alone: the header must compile by itself.
#include "posprinter/OvraPreview.h"

// The reader's texts as UTF-8.
#define ZX_USE_UTF8 1

#include "PreviewDeTeste.h"
#include "platform/FileSystem.h"
#include "posprinter/OvraPosPrinter.h"
#include "tests/support/BytesImpressos.h"
#include "tests/support/TestSupport.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using preview::TOvraPreviewDialeto;
using preview::TOvraPreviewImagem;
using preview::TOvraPreviewMarca;
using preview::TOvraPreviewTexto;
using testepreview::B;
using testepreview::Cinza;
using testsupport::TempDir;

const char* const kDadosQr = "https://quendo.example/nfce?chave=3526&v=42";
const char* const kDadosCode128 = "PEDIDO-0042";

// A 32x40 picture, two bands of the column commands: a frame, a diagonal and a block in one corner,
// so that a shifted, mirrored or cut picture does not match.
constexpr int kLarguraRaster = 32, kAlturaRaster = 40;
bool PontoDoRaster(int x, int y) {
    return x == 0 || y == 0 || x == kLarguraRaster - 1 || y == kAlturaRaster - 1 || x == y ||
           (x >= 4 && x < 12 && y >= 28 && y < 36);
}
std::string RasterEmAscii() {
    std::string r;
    for (int y = 0; y < kAlturaRaster; ++y) {
        for (int x = 0; x < kLarguraRaster; ++x)
            r += PontoDoRaster(x, y) ? '1' : '0';
        r += '\n';
    }
    return r;
}

// Bold, underline, italic, double width and height, the three alignments, a Code 128, a QR code, a
// raster and a full cut.
std::string ReciboEmTags() {
    return std::string(
               "</zera></ce><n>LOJA EXEMPLO</n>\n</ae>Item comum 1,00\n<s>Sublinhado</s> e "
               "<n>negrito</n> e <i>italico</i>\n<e>Largo</e> <a>Alto</a>\n</ad>Direita\n</ae><code128>") +
           kDadosCode128 + "</code128>\n<qrcode>" + kDadosQr + "</qrcode>\n<bmp>" + RasterEmAscii() +
           "</bmp>Fim\n</corte_total>";
}

// What a printer of the model on code page 850 with 48 columns receives.
std::string BytesDoModelo(TOvraPosPrinterModelo modelo) {
    return testsupport::BytesImpressos(ReciboEmTags(), modelo);
}

// A line of the picture's text: its alignment on the paper and its runs of one print mode.
struct Trecho {
    std::string texto;
    bool negrito = false, sublinhado = false, fonteB = false;
    int largura = 1, altura = 1;
    bool italico = false;
    bool operator==(const Trecho&) const = default;
};
struct Linha {
    std::string alinhamento; // "E", "C" or "D"; "x=N" for a line that starts N dots in
    std::vector<Trecho> trechos;
    bool operator==(const Linha&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Linha& l) {
    o << l.alinhamento << ":";
    for (const Trecho& t : l.trechos)
        o << " [" << t.texto << (t.negrito ? " N" : "") << (t.sublinhado ? " S" : "")
          << (t.fonteB ? " B" : "") << (t.italico ? " I" : "") << " " << t.largura << "x" << t.altura << "]";
    return o;
}

std::vector<Linha> LinhasDoTexto(const TOvraPreviewImagem& img) {
    std::vector<Linha> r;
    std::vector<TOvraPreviewTexto> linha;
    auto fechar = [&] {
        if (linha.empty())
            return;
        const int x0 = linha.front().X, x1 = linha.back().X + linha.back().Largura;
        Linha l;
        l.alinhamento = x0 == 0                                  ? "E"
                        : x1 == img.Largura                      ? "D"
                        : std::abs(x0 - (img.Largura - x1)) <= 1 ? "C"
                                                                 : "x=" + std::to_string(x0);
        for (const TOvraPreviewTexto& t : linha)
            l.trechos.push_back(
                {t.Texto, t.Negrito, t.Sublinhado, t.FonteB, t.LarguraMult, t.AlturaMult, t.Italico});
        r.push_back(l);
        linha.clear();
    };
    for (const TOvraPreviewTexto& t : img.Textos) {
        if (!linha.empty() && linha.back().Y != t.Y)
            fechar();
        linha.push_back(t);
    }
    fechar();
    return r;
}

// What a model's command set can say of the receipt.
enum class Codigos { Simbolos, ComoTexto };
enum class Raster { Imagem, BandasLadoALado, Nenhum };
struct Modelo {
    TOvraPosPrinterModelo modelo;
    bool alinha;      // sends the alignment commands
    bool atributos;   // bold, underline and double width
    bool alturaDupla; // double height
    bool italico;     // italic
    bool condensado;  // prints every line in the narrow font
    Codigos codigos;
    Raster raster;
    std::optional<TOvraPreviewMarca::Tipo> corte;
};

// The lines the receipt's text should show on a model.
std::vector<Linha> LinhasEsperadas(const Modelo& m) {
    auto trecho = [&](std::string texto, bool n, bool s, int w, int h, bool i = false) {
        if (!m.atributos)
            n = s = false, w = 1;
        if (!m.alturaDupla || !m.atributos)
            h = 1;
        return Trecho{std::move(texto), n, s, m.condensado, w, h, i && m.italico};
    };
    auto linha = [&](std::string alinhamento, std::vector<Trecho> trechos) {
        // Runs that end up in one print mode are one run.
        std::vector<Trecho> juntos;
        for (Trecho& t : trechos) {
            if (!juntos.empty()) {
                Trecho a = juntos.back(), b = t;
                a.texto = b.texto = "";
                if (a == b) {
                    juntos.back().texto += t.texto;
                    continue;
                }
            }
            juntos.push_back(std::move(t));
        }
        return Linha{m.alinha ? alinhamento : "E", juntos};
    };
    std::vector<Linha> r{
        linha("C", {trecho("LOJA EXEMPLO", true, false, 1, 1)}),
        linha("E", {trecho("Item comum 1,00", false, false, 1, 1)}),
        linha("E", {trecho("Sublinhado", false, true, 1, 1), trecho(" e ", false, false, 1, 1),
                    trecho("negrito", true, false, 1, 1), trecho(" e ", false, false, 1, 1),
                    trecho("italico", false, false, 1, 1, true)}),
        linha("E", {trecho("Largo", false, false, 2, 1), trecho(" ", false, false, 1, 1),
                    trecho("Alto", false, false, 1, 2)}),
        linha("D", {trecho("Direita", false, false, 1, 1)}),
    };
    if (m.codigos == Codigos::ComoTexto) {
        r.push_back(linha("E", {trecho(kDadosCode128, false, false, 1, 1)}));
        r.push_back(linha("E", {trecho(kDadosQr, false, false, 1, 1)}));
    }
    // After bands left in the line, the text goes on beside them.
    r.push_back(linha(m.raster == Raster::BandasLadoALado ? "x=" + std::to_string(2 * kLarguraRaster) : "E",
                      {trecho("Fim", false, false, 1, 1)}));
    return r;
}

// The codes zxing-cpp reads off the picture, as "format:text".
std::set<std::string> CodigosLidosPeloZxing(const TOvraPreviewImagem& img) {
    const std::vector<std::uint8_t> cinza = Cinza(img);
    const ZXing::Results lidos = ZXing::ReadBarcodes(
        ZXing::ImageView(cinza.data(), img.Largura, img.Altura, ZXing::ImageFormat::Lum),
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::Code128));
    std::set<std::string> r;
    for (const ZXing::Result& l : lidos)
        r.insert(std::string(ZXing::ToString(l.format())) + ":" + l.text());
    return r;
}

// The codes zbarimg reads off the PNG file the preview writes, as zbarimg names them.
std::set<std::string> CodigosLidosPeloZbar(const TOvraPreviewImagem& img) {
    TempDir dir;
    const std::string png = dir.file("recibo.png");
    preview::GravarPreviewPng(img, png);
    return testepreview::LerComZbar(png, "-Sqrcode.enable -Scode128.enable").linhas;
}

// Whether the raster's rows [de, ate) lie on the paper dot for dot with their top left at (x0, y0).
bool RasterEm(const TOvraPreviewImagem& img, int x0, int y0, int de, int ate) {
    for (int y = de; y < ate; ++y)
        for (int x = 0; x < kLarguraRaster; ++x)
            if (img.Preto(x0 + x, y0 + y - de) != PontoDoRaster(x, y))
                return false;
    return true;
}
// Where the raster's rows [de, ate) lie on the paper.
std::vector<std::pair<int, int>> AcharRaster(const TOvraPreviewImagem& img, int de, int ate) {
    std::vector<std::pair<int, int>> r;
    for (int y = 0; y + (ate - de) <= img.Altura; ++y)
        for (int x = 0; x + kLarguraRaster <= img.Largura; ++x)
            if (img.Preto(x, y) && RasterEm(img, x, y, de, ate))
                r.emplace_back(x, y);
    return r;
}

const Modelo kModelos[] = {
    // Plain text: no command at all; the codes' data prints as text, a picture prints nothing. Italic
    // is left out by the Epson set and the sets that keep its unsupported tags (Star, ZJiang, GPrinter,
    // Datecs, Sunmi).
    {ppTexto, false, false, false, false, false, Codigos::ComoTexto, Raster::Nenhum, std::nullopt},
    {ppEscPosEpson, true, true, true, false, false, Codigos::Simbolos, Raster::Imagem,
     TOvraPreviewMarca::CorteTotal},
    {ppEscBematech, true, true, true, true, false, Codigos::Simbolos, Raster::Imagem,
     TOvraPreviewMarca::CorteTotal},
    // Daruma's command set sends no picture.
    {ppEscDaruma, true, true, true, true, false, Codigos::Simbolos, Raster::Nenhum,
     TOvraPreviewMarca::CorteTotal},
    {ppEscVox, true, true, true, true, false, Codigos::Simbolos, Raster::Imagem,
     TOvraPreviewMarca::CorteTotal},
    {ppEscDiebold, true, true, true, true, false, Codigos::Simbolos, Raster::Imagem,
     TOvraPreviewMarca::CorteTotal},
    // ESC/P2: its initialisation selects condensed printing; no alignment, double height, codes,
    // pictures or cuts.
    {ppEscEpsonP2, false, true, false, true, true, Codigos::ComoTexto, Raster::Nenhum, std::nullopt},
    {ppCustomPos, true, true, true, true, false, Codigos::Simbolos, Raster::Imagem,
     TOvraPreviewMarca::CorteTotal},
    // Star and Sunmi send the picture's bands with no line feed between them: a printer puts each band
    // beside the one before, in one line.
    {ppEscPosStar, true, true, true, false, false, Codigos::Simbolos, Raster::BandasLadoALado,
     TOvraPreviewMarca::CorteTotal},
    // ZJiang's full cut is the partial cut command (GS V 1).
    {ppEscZJiang, true, true, true, false, false, Codigos::Simbolos, Raster::Imagem,
     TOvraPreviewMarca::CorteParcial},
    {ppEscGPrinter, true, true, true, false, false, Codigos::Simbolos, Raster::Imagem,
     TOvraPreviewMarca::CorteTotal},
    {ppEscDatecs, true, true, true, false, false, Codigos::Simbolos, Raster::Imagem,
     TOvraPreviewMarca::CorteTotal},
    {ppEscSunmi, true, true, true, false, false, Codigos::Simbolos, Raster::BandasLadoALado,
     TOvraPreviewMarca::CorteTotal},
};

TEST(OvraPreviewDialetosTest, OneReceiptThroughEveryModelShowsTheSameTextModesAndCodes) {
    const bool temZbar = std::system("command -v zbarimg >/dev/null 2>&1") == 0;
    for (const Modelo& m : kModelos) {
        SCOPED_TRACE(ModeloPosPrinterNome(m.modelo));
        const TOvraPreviewImagem img = preview::RenderizarEscPos(
            BytesDoModelo(m.modelo), {preview::kLargura80mm, preview::DialetoDoModelo(m.modelo)});

        // Every byte is a command the model's reader knows.
        std::vector<int> desconhecidos;
        for (const TOvraPreviewMarca& marca : img.Marcas)
            if (marca.tipo == TOvraPreviewMarca::Desconhecido)
                desconhecidos.push_back(marca.numero);
        EXPECT_EQ(desconhecidos, std::vector<int>{});

        const std::vector<Linha> linhas = LinhasDoTexto(img), esperadas = LinhasEsperadas(m);
        EXPECT_EQ(linhas, esperadas);

        const std::set<std::string> simbolos =
            m.codigos == Codigos::Simbolos ? std::set<std::string>{std::string("QRCode:") + kDadosQr,
                                                                   std::string("Code128:") + kDadosCode128}
                                           : std::set<std::string>{};
        EXPECT_EQ(CodigosLidosPeloZxing(img), simbolos);
        if (temZbar) {
            const std::set<std::string> zbar =
                m.codigos == Codigos::Simbolos
                    ? std::set<std::string>{std::string("QR-Code:") + kDadosQr,
                                            std::string("CODE-128:") + kDadosCode128}
                    : std::set<std::string>{};
            EXPECT_EQ(CodigosLidosPeloZbar(img), zbar);
        }

        switch (m.raster) {
        case Raster::Imagem:
            EXPECT_EQ(AcharRaster(img, 0, kAlturaRaster).size(), 1u);
            break;
        case Raster::BandasLadoALado: {
            const auto primeira = AcharRaster(img, 0, 24);
            ASSERT_EQ(primeira.size(), 1u);
            const auto [x, y] = primeira.front();
            EXPECT_TRUE(RasterEm(img, x + kLarguraRaster, y, 24, kAlturaRaster));
            break;
        }
        case Raster::Nenhum:
            EXPECT_TRUE(AcharRaster(img, 0, 24).empty());
            break;
        }

        std::vector<TOvraPreviewMarca::Tipo> cortes;
        for (const TOvraPreviewMarca& marca : img.Marcas)
            if (marca.tipo == TOvraPreviewMarca::CorteTotal || marca.tipo == TOvraPreviewMarca::CorteParcial)
                cortes.push_back(marca.tipo);
        EXPECT_EQ(cortes, m.corte ? std::vector{*m.corte} : std::vector<TOvraPreviewMarca::Tipo>{});
    }
}

// Byte sequences the makers read differently: the chosen dialect decides what is drawn.
TEST(OvraPreviewDialetosTest, TheChosenDialectDecidesBetweenMakers) {
    using D = TOvraPreviewDialeto;
    struct Caso {
        D dialeto;
        std::string bytes;
        std::vector<Linha> linhas;
        std::vector<TOvraPreviewMarca::Tipo> marcas;
    };
    const Trecho a{"A"}, aNegrito{"A", true}, aAlto{"A", false, false, false, 1, 2},
        aLargo{"A", false, false, false, 2, 1};
    const Caso casos[] = {
        // ESC E: Epson's takes a parameter, Bematech's, Daruma's and ESC/P2's none.
        {D::EscPos, B({0x1B, 'E', 1}) + "A\n", {{"E", {aNegrito}}}, {}},
        {D::Bematech, B({0x1B, 'E'}) + "A\n", {{"E", {aNegrito}}}, {}},
        {D::Daruma, B({0x1B, 'E'}) + "A" + B({0x1B, 'F'}) + "A\n", {{"E", {aNegrito, a}}}, {}},
        {D::EscP2, B({0x1B, 'G'}) + "A" + B({0x1B, 'H'}) + "A\n", {{"E", {aNegrito, a}}}, {}},
        // ESC d: Epson feeds lines, Bematech doubles the height.
        {D::EscPos, B({0x1B, 'd', 1}) + "A\n", {{"E", {a}}}, {}},
        {D::Bematech, B({0x1B, 'd', 1}) + "A\n", {{"E", {aAlto}}}, {}},
        // ESC w: Bematech's full cut, Daruma's and ESC/P2's double height.
        {D::Bematech, "A\n" + B({0x1B, 'w'}), {{"E", {a}}}, {TOvraPreviewMarca::CorteTotal}},
        {D::Daruma, B({0x1B, 'w', 1}) + "A\n", {{"E", {aAlto}}}, {}},
        {D::EscP2, B({0x1B, 'w', 1}) + "A\n", {{"E", {aAlto}}}, {}},
        // ESC m: Epson's partial cut, Daruma's guillotine.
        {D::EscPos, B({0x1B, 'm'}), {}, {TOvraPreviewMarca::CorteParcial}},
        {D::Daruma, B({0x1B, 'm'}), {}, {TOvraPreviewMarca::CorteTotal}},
        // ESC W: Epson's page area (8 bytes), double width for the others.
        {D::Bematech, B({0x1B, 'W', 1}) + "A\n", {{"E", {aLargo}}}, {}},
        {D::EscP2, B({0x1B, 'W', '1'}) + "A\n", {{"E", {aLargo}}}, {}},
        // Alignment: ESC a, Daruma's ESC j.
        {D::Daruma, B({0x1B, 'j', 2}) + "A\n", {{"D", {a}}}, {}},
        // ESC p: Epson's drawer takes three bytes, Daruma's none.
        {D::Daruma, B({0x1B, 'p'}) + "A\n", {{"E", {a}}}, {TOvraPreviewMarca::Gaveta}},
        // A Bematech switched to ESC/POS (GS F9 20 1) reads ESC/POS, and back (GS F9 20 0).
        {D::Bematech,
         B({0x1D, 0xF9, 0x20, 1, 0x1B, 'E', 1}) + "A" + B({0x1D, 0xF9, 0x20, 0, 0x1B, 'F'}) + "A\n",
         {{"E", {aNegrito, a}}},
         {}},
        // Bematech's code tables: 2 is 850 (0xC6 "ã"), 8 is UTF-8 (C3 A3 "ã").
        {D::Bematech, B({0x1B, 't', 2, 0xC6, 0x1B, 't', 8, 0xC3, 0xA3}) + "\n", {{"E", {{"ãã"}}}}, {}},
        // ESC/P2's ESC 0 (1/8-inch lines) takes no parameter: a byte after it prints.
        {D::EscP2, B({0x1B, '0'}) + "A\n", {{"E", {a}}}, {}},
        // ESC/P2 has no GS commands: the byte is shown, what follows prints.
        {D::EscP2, B({0x1D}) + "A\n", {{"x=22", {a}}}, {TOvraPreviewMarca::Desconhecido}},
        // Star's and Daruma's buzzers.
        {D::Star, B({0x1B, 0x1D, 0x07, 1, 2, 5}), {}, {TOvraPreviewMarca::Bipe}},
        {D::Daruma, B({0x07}), {}, {TOvraPreviewMarca::Bipe}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.dialeto));
        SCOPED_TRACE(c.bytes);
        const TOvraPreviewImagem img = preview::RenderizarEscPos(c.bytes, {preview::kLargura80mm, c.dialeto});
        EXPECT_EQ(LinhasDoTexto(img), c.linhas);
        std::vector<TOvraPreviewMarca::Tipo> marcas;
        for (const TOvraPreviewMarca& m : img.Marcas)
            marcas.push_back(m.tipo);
        EXPECT_EQ(marcas, c.marcas);
    }
}

std::size_t PontosPretos(const TOvraPreviewImagem& img) {
    std::size_t n = 0;
    for (std::uint8_t b : img.Pontos)
        n += static_cast<std::size_t>(std::popcount(b));
    return n;
}

// The makers' commands whose parameters count the data after them: the data is read and no more
// (the text after it prints), a parameter out of range prints the mark of the command instead of the
// code, and a command cut anywhere shows its own first byte and draws nothing past it.
TEST(OvraPreviewDialetosTest, CountedCommandsReadTheirDataAndNoMore) {
    using D = TOvraPreviewDialeto;
    const std::string qr = "QUENDO-42";
    const int n = static_cast<int>(qr.size());
    struct Caso {
        D dialeto;
        std::string comando;  // draws a code or a picture
        std::string invalido; // the same with a parameter out of range; empty where none can be
    };
    const Caso casos[] = {
        // Bematech GS k Q e s v c nL nH d; GS k 73 n d
        {D::Bematech, B({0x1D, 'k', 'Q', 1, 4, 0, 1, n, 0}) + qr, B({0x1D, 'k', 'Q', 5, 4, 0, 1, n, 0}) + qr},
        {D::Bematech, B({0x1D, 'k', 73, n}) + qr, ""},
        // Diebold GS k 73 n d
        {D::Diebold, B({0x1D, 'k', 73, n}) + qr, ""},
        // Daruma ESC 81 nL nH s c d
        {D::Daruma, B({0x1B, 0x81, n + 2, 0, 4, 'M'}) + qr, B({0x1B, 0x81, n + 2, 0, 0, 'M'}) + qr},
        // ZJiang ESC Z v e k nL nH d
        {D::ZJiang, B({0x1B, 'Z', 0, 'M', 4, n, 0}) + qr, B({0x1B, 'Z', 0, 'X', 4, n, 0}) + qr},
        // Datecs GS Q 6 s e nL nH d
        {D::Datecs, B({0x1D, 'Q', 6, 4, 2, n, 0}) + qr, B({0x1D, 'Q', 6, 4, 0, n, 0}) + qr},
        // ESC/P2 ESC K nL nH, then a byte a column
        {D::EscP2, B({0x1B, 'K', 8, 0}) + std::string(8, '\xFF'), ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.dialeto));
        SCOPED_TRACE(c.comando);
        const preview::TOvraPreviewOpcoes opcoes{preview::kLargura80mm, c.dialeto};
        const TOvraPreviewImagem img = preview::RenderizarEscPos(c.comando + "A\n", opcoes);
        EXPECT_TRUE(img.Marcas.empty());
        EXPECT_GT(PontosPretos(img), PontosPretos(preview::RenderizarEscPos("A\n", opcoes)) + 50);
        ASSERT_EQ(img.Textos.size(), 1u);
        EXPECT_EQ(img.Textos[0].Texto, "A");
        if (!c.invalido.empty()) {
            const TOvraPreviewImagem invalido = preview::RenderizarEscPos(c.invalido + "A\n", opcoes);
            ASSERT_EQ(invalido.Marcas.size(), 1u);
            EXPECT_EQ(invalido.Marcas[0].tipo, TOvraPreviewMarca::Desconhecido);
            EXPECT_EQ(invalido.Marcas[0].numero, static_cast<unsigned char>(c.invalido[0]));
            ASSERT_EQ(invalido.Textos.size(), 1u);
            EXPECT_EQ(invalido.Textos[0].Texto, "A");
        }
        for (std::size_t k = 1; k < c.comando.size(); ++k) {
            const TOvraPreviewImagem cortado = preview::RenderizarEscPos(c.comando.substr(0, k), opcoes);
            ASSERT_FALSE(cortado.Marcas.empty()) << k;
            EXPECT_EQ(cortado.Marcas[0].numero, static_cast<unsigned char>(c.comando[0])) << k;
            for (const TOvraPreviewTexto& t : cortado.Textos)
                EXPECT_EQ(t.Texto.find("UE"), std::string::npos) << k << " " << t.Texto;
        }
    }
}

TEST(OvraPreviewDialetosTest, ModelsAreNamedAsTheSettingsNameThem) {
    EXPECT_EQ(preview::DialetoDoModelo("ppEscBematech"), TOvraPreviewDialeto::Bematech);
    EXPECT_EQ(preview::DialetoDoModelo("ppescvox"), TOvraPreviewDialeto::Elgin);
    EXPECT_EQ(preview::DialetoDoModelo("ppEscGPrinter"), TOvraPreviewDialeto::EscPos);
    EXPECT_EQ(preview::DialetoDoModelo("Bematech"), std::nullopt);
    EXPECT_EQ(preview::DialetoDoModelo(ppEscDaruma), TOvraPreviewDialeto::Daruma);

    // quendo-preview --modelo draws a capture in the model's dialect; an unknown name is refused.
    TempDir dir;
    const std::string entrada = dir.file("in.bin"), saida = dir.file("out.png");
    const std::string bytes = BytesDoModelo(ppEscDaruma);
    platform::WriteFileDurable(entrada, bytes);
    const std::string ferramenta = QUENDO_PREVIEW_TOOL;
    EXPECT_EQ(
        std::system(("'" + ferramenta + "' --modelo ppEscDaruma '" + entrada + "' '" + saida + "'").c_str()),
        0);
    EXPECT_EQ(platform::ReadFile(saida), preview::PreviewParaPng(preview::RenderizarEscPos(
                                             bytes, {preview::kLargura80mm, TOvraPreviewDialeto::Daruma})));
    EXPECT_EQ(
        WEXITSTATUS(std::system(
            ("'" + ferramenta + "' --modelo Daruma '" + entrada + "' '" + saida + "' 2>/dev/null").c_str())),
        2);
}

// A PREVIEW: port draws its capture in the printer's model's commands: a Bematech's bold and cut are
// drawn as such, not as unknown bytes.
TEST(OvraPreviewDialetosTest, APreviewPortDrawsInItsModelsCommands) {
    TempDir dir;
    TOvraPosPrinter p;
    p.SetModelo(ppEscBematech);
    p.SetPorta("PREVIEW:" + dir.file("recibo.prn"));
    p.Ativar();
    p.Imprimir("<n>Quendo</n>\n</corte_total>");
    p.Desativar();
    const std::string capturado = platform::ReadFile(dir.file("recibo.prn"));
    const TOvraPreviewImagem esperado =
        preview::RenderizarEscPos(capturado, {preview::kLargura80mm, TOvraPreviewDialeto::Bematech});
    EXPECT_EQ(platform::ReadFile(dir.file("recibo.png")), preview::PreviewParaPng(esperado));
    EXPECT_EQ(LinhasDoTexto(esperado), (std::vector<Linha>{{"E", {{"Quendo", true}}}}));
    ASSERT_EQ(esperado.Marcas.size(), 1u);
    EXPECT_EQ(esperado.Marcas[0].tipo, TOvraPreviewMarca::CorteTotal);
}

} // namespace
