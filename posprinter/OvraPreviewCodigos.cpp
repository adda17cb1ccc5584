/*
 * Turns the data of picture and symbol commands into Bitmaps the caller lays on the paper. Raster
 * rows and dot columns are unpacked bit by bit; pictures are then enlarged or cut as their
 * commands ask. QR codes and bar codes are encoded with zxing's MultiFormatWriter and scaled here,
 * and a bar code's readable text is drawn with the page's bitmap font. Every zxing exception and
 * every symbol too wide for the area becomes a TOvraSimbolo holding only a label, so the caller
 * prints a mark instead of failing.
 */
#include "OvraPreviewCodigos.h"

#include "OvraPreviewPapel.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <stdexcept>

namespace preview {

namespace {

// The readable text of a Code 128 command's data: "{A", "{B", "{C" choose the code set, "{{" is a
// brace, the other "{x" are function codes with no text; in code set C each byte is two digits.
// Data that chooses no code set is read as code set B.
std::optional<std::string> TextoCode128(std::string_view d) {
    // Example: "{B" "AB" "{C" then the byte 12 gives "AB12". A lone "{" as the last byte fails the
    // length test and is kept as text.
    std::string r;
    char conjunto = 'B';
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (d[i] == '{' && i + 1 < d.size()) {
            const char c = d[++i];
            if (c == 'A' || c == 'B' || c == 'C')
                conjunto = c;
            else if (c == '{')
                r += '{';
            // Any other function code, such as "{1", adds no text and is skipped whole.
            continue;
        }
        if (conjunto == 'C') {
            const auto v = static_cast<unsigned char>(d[i]);
            // A byte over 99 cannot be written as two digits. The empty result then makes
            // DesenharBarras report the code as invalid.
            if (v > 99)
                return std::nullopt;
            r += static_cast<char>('0' + v / 10);
            r += static_cast<char>('0' + v % 10);
        } else {
            r += d[i];
        }
    }
    return r;
}

// The check digit the printer adds to the readable text of an EAN or UPC code given without it.
std::string ComDigito(std::string texto, std::size_t semDigito) {
    // The digit is added only when the text is exactly `semDigito` digits long. Text that already
    // carries a digit, or holds other characters, is returned unchanged.
    if (texto.size() != semDigito ||
        !std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return texto;
    int soma = 0;
    for (std::size_t i = 0; i < texto.size(); ++i)
        soma += (texto[texto.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return texto + static_cast<char>('0' + (10 - soma % 10) % 10);
}

// Each byte becomes the code point of its unsigned value, so 0xE9 becomes U+00E9. The bytes are
// read as ISO 8859-1, to match the encoding set on the writer.
std::wstring Largo(std::string_view s) {
    std::wstring r;
    r.reserve(s.size());
    for (char c : s)
        r += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return r;
}

TOvraSimbolo Erro(std::u32string texto) {
    return {std::nullopt, std::move(texto)};
}

} // namespace

// The leftmost dot is bit 7 of each byte. Example: bytesPorLinha 2, linhas 1, sx 2 gives a 32 by 1
// picture, and a first byte of 0x80 sets columns 0 and 1. `dados` must hold bytesPorLinha*linhas
// bytes; the callers check this before calling.
Bitmap DeRaster(std::string_view dados, int bytesPorLinha, int linhas, int sx, int sy) {
    Bitmap b(bytesPorLinha * 8 * sx, linhas * sy);
    for (int y = 0; y < linhas; ++y)
        for (int x = 0; x < bytesPorLinha * 8; ++x) {
            const auto byte =
                static_cast<unsigned char>(dados[static_cast<std::size_t>(y * bytesPorLinha + x / 8)]);
            if (byte & (0x80 >> (x % 8)))
                for (int j = 0; j < sy; ++j)
                    for (int i = 0; i < sx; ++i)
                        b.At(x * sx + i, y * sy + j) = 1;
        }
    return b;
}

// The bytes go column by column, `bytesPorColuna` to a column. Example: colunas 2, bytesPorColuna
// 3, sy 1 gives a 2 by 24 picture, read from bytes 0..2 and 3..5.
Bitmap DeColunas(std::string_view dados, int colunas, int bytesPorColuna, int sx, int sy) {
    Bitmap b(colunas * sx, bytesPorColuna * 8 * sy);
    for (int x = 0; x < colunas; ++x)
        for (int y = 0; y < bytesPorColuna * 8; ++y) {
            const auto byte =
                static_cast<unsigned char>(dados[static_cast<std::size_t>(x * bytesPorColuna + y / 8)]);
            if (byte & (0x80 >> (y % 8)))
                for (int j = 0; j < sy; ++j)
                    for (int i = 0; i < sx; ++i)
                        b.At(x * sx + i, y * sy + j) = 1;
        }
    return b;
}

Bitmap Ampliar(const Bitmap& b, int sx, int sy) {
    // At 1 by 1 the picture is returned as it is; otherwise each new dot copies source dot (x/sx,
    // y/sy).
    if (sx == 1 && sy == 1)
        return b;
    Bitmap r(b.largura * sx, b.altura * sy);
    for (int y = 0; y < r.altura; ++y)
        for (int x = 0; x < r.largura; ++x)
            r.At(x, y) = b.At(x / sx, y / sy);
    return r;
}

Bitmap Cortar(const Bitmap& b, int largura) {
    // Used to drop the padding bits of rows stored in whole bytes, e.g. a 10-dot row kept in 16.
    if (largura >= b.largura)
        return b;
    Bitmap r(largura, b.altura);
    for (int y = 0; y < b.altura; ++y)
        for (int x = 0; x < largura; ++x)
            r.At(x, y) = b.At(x, y);
    return r;
}

TOvraSimbolo DesenharQr(std::string_view dados, int modulo, int nivel, int larguraMaxima) {
    if (dados.empty())
        return Erro(U"QR CODE VAZIO");
    // zxing's levels 0..8: L is 1, M 3, Q 5, H 7.
    static constexpr int kNivel[] = {1, 3, 5, 7};
    Bitmap b;
    try {
        // Margin 0 leaves no quiet zone. The matrix is then scaled here by reading cell (x/modulo,
        // y/modulo).
        const ZXing::BitMatrix m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                       .setMargin(0)
                                       .setEccLevel(kNivel[std::clamp(nivel, 0, 3)])
                                       .setEncoding(ZXing::CharacterSet::ISO8859_1)
                                       .encode(Largo(dados), 0, 0);
        b = Bitmap(m.width() * modulo, m.height() * modulo);
        for (int y = 0; y < b.altura; ++y)
            for (int x = 0; x < b.largura; ++x)
                b.At(x, y) = m.get(x / modulo, y / modulo) ? 1 : 0;
    } catch (const std::exception&) {
        // Data the writer cannot encode, e.g. too long for any version, ends here.
        return Erro(U"QR CODE INVÁLIDO");
    }
    // The width is checked after encoding, since only then is the module count known. Example: 25
    // modules at modulo 16 is 400 dots.
    if (b.largura > larguraMaxima)
        return Erro(U"QR CODE LARGO DEMAIS");
    return {std::move(b), {}};
}

TOvraSimbolo DesenharBarras(const TOvraBarras& c, const TabelaPagina& tabela, int larguraMaxima) {
    using ZXing::BarcodeFormat;
    const unsigned char m = c.tipo;
    std::optional<std::string> texto = std::string(c.dados);
    BarcodeFormat formato;
    switch (m) {
    case 65:
        formato = BarcodeFormat::UPCA;
        break;
    case 66:
        formato = BarcodeFormat::UPCE;
        // Six digits get a leading number system 0.
        if (texto->size() == 6)
            texto->insert(0, "0");
        break;
    case 67:
        formato = BarcodeFormat::EAN13;
        break;
    case 68:
        formato = BarcodeFormat::EAN8;
        break;
    case 69:
        formato = BarcodeFormat::Code39;
        // The surrounding asterisks are removed before encoding, so the readable text lacks them
        // too.
        if (texto->size() >= 2 && texto->front() == '*' && texto->back() == '*')
            *texto = texto->substr(1, texto->size() - 2);
        break;
    case 70:
        formato = BarcodeFormat::ITF;
        break;
    case 71:
        formato = BarcodeFormat::Codabar;
        break;
    case 72:
        formato = BarcodeFormat::Code93;
        break;
    case 73:
    case 74:
        formato = BarcodeFormat::Code128;
        // Types 73 and 74 both read code-set prefixes; a nullopt here is rejected by the
        // empty-text test below.
        texto = TextoCode128(c.dados);
        break;
    case 79:
        formato = BarcodeFormat::Code128;
        break;
    default:
        return Erro(U"CÓDIGO DE BARRAS " + Numero(m));
    }
    Bitmap barras;
    try {
        // Empty data goes to the same label as data the writer rejects.
        if (!texto || texto->empty())
            throw std::invalid_argument("empty");
        const ZXing::BitMatrix linha =
            ZXing::MultiFormatWriter(formato).setMargin(0).encode(Largo(*texto), 0, 1);
        barras = Bitmap(linha.width() * c.modulo, c.altura);
        for (int x = 0; x < barras.largura; ++x)
            if (linha.get(x / c.modulo, 0))
                for (int y = 0; y < barras.altura; ++y)
                    barras.At(x, y) = 1;
    } catch (const std::exception&) {
        return Erro(U"CÓDIGO DE BARRAS INVÁLIDO");
    }
    // The check digit goes only into the readable text, after encoding.
    if (m == 65 || m == 67 || m == 68)
        texto = ComDigito(*texto, m == 65 ? 11 : m == 67 ? 12 : 7);
    // The printer prints no bar code wider than its area.
    if (barras.largura > larguraMaxima)
        return Erro(U"CÓDIGO DE BARRAS LARGO DEMAIS");

    const TOvraFonteBitmap& f = c.hriFonteB ? FonteB() : FonteA();
    const bool acima = c.posicaoHri & 1, abaixo = c.posicaoHri & 2;
    // Each text band is the font's height plus a gap of 2 dots.
    const int hri = f.Altura + 2;
    Bitmap b(barras.largura, barras.altura + (acima ? hri : 0) + (abaixo ? hri : 0));
    const int yBarras = acima ? hri : 0;
    for (int y = 0; y < barras.altura; ++y)
        for (int x = 0; x < barras.largura; ++x)
            b.At(x, yBarras + y) = barras.At(x, y);
    const int larguraTexto = static_cast<int>(texto->size()) * f.Largura;
    // Centred over the bars; text wider than the bars starts at 0, and dots past the right edge
    // are dropped below.
    const int xTexto = std::max((b.largura - larguraTexto) / 2, 0);
    auto escreverHri = [&](int y0) {
        for (std::size_t k = 0; k < texto->size(); ++k) {
            // Each byte goes through the code page table; a character with no glyph still takes
            // its cell.
            const std::uint16_t* g = f.Glifo(tabela[static_cast<unsigned char>((*texto)[k])]);
            if (!g)
                continue;
            for (int y = 0; y < f.Altura; ++y)
                for (int x = 0; x < f.Largura; ++x) {
                    const int px = xTexto + static_cast<int>(k) * f.Largura + x;
                    // Glyph rows are bit masks with the leftmost dot in bit Largura-1.
                    if ((g[y] & (1u << (f.Largura - 1 - x))) && px < b.largura)
                        b.At(px, y0 + y) = 1;
                }
        }
    };
    if (acima)
        escreverHri(0);
    if (abaixo)
        escreverHri(yBarras + barras.altura + 2);
    return {std::move(b), {}};
}

} // namespace preview
