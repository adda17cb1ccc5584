/*
 * Turns code-page bytes into characters and draws them on the preview paper. Tabela decodes every
 * byte of each supported page once, through platform::ToUtf8, and PaginaDoComando maps an ESC t
 * argument to one of those pages. DesenharCaractere adds one cell per character, either as a glyph
 * reference or as a bitmap it draws itself, and Tabular moves the line position to a tab stop.
 */
#include "OvraPreviewTexto.h"

#include <string>
#include <string_view>

namespace preview {

namespace {

// Decodes only the first UTF-8 sequence: n counts the continuation bytes and 0x3F >> n masks the
// lead byte (0x1F, 0x0F, 0x07). For example, C3 A9 gives (0x03 << 6) | 0x29 = U+00E9. A cut-short
// sequence stops at the string's end, and empty input gives '?'.
char32_t DecodificarUtf8(std::string_view s) {
    if (s.empty())
        return U'?';
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80)
        return b0;
    int n = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
    char32_t c = b0 & (0x3F >> n);
    for (int i = 1; i <= n && i < static_cast<int>(s.size()); ++i)
        c = (c << 6) | (static_cast<unsigned char>(s[static_cast<std::size_t>(i)]) & 0x3F);
    return c;
}

} // namespace

const TabelaPagina& Tabela(platform::CodePage pagina) {
    // Filled once, on the first call, for all five pages together; later calls only index it.
    static const std::array<TabelaPagina, 5> tabelas = [] {
        std::array<TabelaPagina, 5> t{};
        const platform::CodePage paginas[] = {platform::CodePage::cp437, platform::CodePage::cp850,
                                              platform::CodePage::cp852, platform::CodePage::cp860,
                                              platform::CodePage::cp1252};
        for (std::size_t p = 0; p < 5; ++p)
            for (unsigned b = 0; b < 256; ++b)
                t[p][b] = DecodificarUtf8(platform::ToUtf8(std::string(1, static_cast<char>(b)), paginas[p]));
        return t;
    }();
    return tabelas[static_cast<std::size_t>(pagina)];
}

// Any n not listed gives no page, which leaves the choice to the caller.
std::optional<platform::CodePage> PaginaDoComando(unsigned char n) {
    switch (n) {
    case 0:
        return platform::CodePage::cp437;
    case 2:
        return platform::CodePage::cp850;
    case 3:
        return platform::CodePage::cp860;
    case 16:
        return platform::CodePage::cp1252;
    case 18:
        return platform::CodePage::cp852;
    default:
        return std::nullopt;
    }
}

void DesenharCaractere(TOvraPreviewPapel& papel, const TOvraEstiloTexto& e, char32_t c) {
    const TOvraFonteBitmap& f = e.Fonte();
    const int lw = e.larguraMult, lh = e.alturaMult;
    // The enlargement also multiplies the right spacing. Font A at double width with no spacing
    // gives w = 24 and h = 24.
    const int w = (f.Largura + e.espacoDireita) * lw, h = f.Altura * lh;
    const std::uint16_t* g = f.Glifo(c);
    // A glyph the font has, printed normally, is stored as a reference with its style and not
    // drawn here. Reverse and missing characters are drawn below, dot by dot.
    if (g && !e.invertido) {
        TOvraPreviewPapel::Peca& peca = papel.NovaPecaGlifo(w, h);
        peca.glifo = g;
        peca.fonte = &f;
        peca.lw = lw;
        peca.lh = lh;
        peca.sublinhado = e.sublinhado;
        peca.negrito = e.negrito;
        peca.caractere = c;
        peca.invertido = false;
        peca.fonteB = e.fonteB;
        peca.italico = e.italico;
        return;
    }
    // Reverse print: the cell starts black and the character is drawn white.
    const std::uint8_t tinta = e.invertido ? 0 : 1;
    Bitmap& p = papel.NovaPeca(w, h, true, e.invertido ? 1 : 0);
    TOvraPreviewPapel::Peca& peca = papel.UltimaPeca();
    peca.caractere = c;
    peca.lw = lw;
    peca.lh = lh;
    peca.sublinhado = e.sublinhado;
    peca.negrito = e.negrito;
    peca.invertido = e.invertido;
    peca.fonteB = e.fonteB;
    peca.italico = e.italico;
    for (int y = 0; y < f.Altura; ++y) {
        unsigned linha;
        if (g) {
            linha = g[y];
            // Bold ORs each row with itself shifted right, so every dot also blackens its right
            // neighbour.
            if (e.negrito)
                linha |= linha >> 1;
        } else {
            // A character the font lacks: an empty box in its cell.
            const unsigned borda = (1u << (f.Largura - 2)) | 2u;
            linha = (y == 3 || y == f.Altura - 4) ? ((1u << (f.Largura - 1)) - 2u)
                    : (y > 3 && y < f.Altura - 4) ? borda
                                                  : 0;
        }
        const int desvio = e.italico ? Inclinacao(f, y) : 0;
        // Each set dot becomes an lw by lh block, and the italic shift is clipped at the cell's
        // right edge w.
        for (int x = 0; x < f.Largura; ++x)
            if (linha & (1u << (f.Largura - 1 - x)))
                for (int j = 0; j < lh; ++j)
                    for (int i = 0; i < lw && (x + desvio) * lw + i < w; ++i)
                        p.At((x + desvio) * lw + i, y * lh + j) = tinta;
    }
    // The underline fills the bottom sublinhado rows across the whole cell, spacing included.
    for (int k = 0; k < e.sublinhado; ++k)
        for (int x = 0; x < w; ++x)
            p.At(x, h - 1 - k) = tinta;
}

void Tabular(TOvraPreviewPapel& papel, const TOvraEstiloTexto& estilo, const std::vector<int>& tabs) {
    const int coluna = estilo.Coluna();
    // Takes the first stop, in list order, that lies right of X. With tabs {8, 16}, font A and X
    // at 100, 96 is passed over and 192 is used if the area is that wide; otherwise X stays where
    // it is.
    for (int t : tabs) {
        const int x = t * coluna;
        if (x > papel.X()) {
            if (x <= papel.AreaLargura())
                papel.SetX(x);
            return;
        }
    }
}

} // namespace preview
