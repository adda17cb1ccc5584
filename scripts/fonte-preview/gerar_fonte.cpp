// Turns DejaVu Sans Mono into the fixed-pitch bitmap fonts of the receipt preview: font A in cells of
// 12x24 dots and font B in cells of 9x17, the cells a receipt printer of the Epson family prints. Run
// once by gerar.sh; its output, posprinter/OvraPreviewFonte.cpp, is committed.
//
// Usage: gerar_fonte FONT.ttf > OvraPreviewFonte.cpp
#include <stb/stb_truetype.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Every character the code pages a printer is given can show: ASCII, Latin-1 and Latin Extended-A
// (1252 and 852), the Greek, mathematical and box-drawing characters of 437, 850 and 860, and the
// typographic punctuation and symbols of 1252. Characters the font lacks are left out; the preview
// draws them as an empty box.
const std::pair<char32_t, char32_t> kFaixas[] = {
    {0x20, 0x7E},     {0xA0, 0x17F},    {0x192, 0x192},   {0x2C6, 0x2DD},   {0x391, 0x3C9},
    {0x2010, 0x203A}, {0x207F, 0x207F}, {0x20A7, 0x20A7}, {0x20AC, 0x20AC}, {0x2122, 0x2122},
    {0x2190, 0x2195}, {0x2219, 0x2265}, {0x2310, 0x2310}, {0x2320, 0x2321}, {0x2500, 0x25FF},
};

struct Celula {
    int largura;
    int altura;
    float pixelsEm; // the em size that makes the font's advance fill the cell
    int limiar;     // coverage (0..255) from which a dot is black
};

void Gerar(const stbtt_fontinfo& fonte, const Celula& celula, const char* nome, std::string& saida) {
    const float escala = stbtt_ScaleForMappingEmToPixels(&fonte, celula.pixelsEm);
    int ascendente = 0, descendente = 0, intervalo = 0;
    stbtt_GetFontVMetrics(&fonte, &ascendente, &descendente, &intervalo);
    // The glyphs' full height (ascender to descender) is centred in the cell.
    const float alturaFonte = (ascendente - descendente) * escala;
    const int linhaBase =
        static_cast<int>(std::lround((celula.altura - alturaFonte) / 2 + ascendente * escala));

    std::vector<char32_t> codigos;
    std::vector<std::vector<unsigned>> glifos;
    for (auto [de, ate] : kFaixas) {
        for (char32_t c = de; c <= ate; ++c) {
            if (stbtt_FindGlyphIndex(&fonte, static_cast<int>(c)) == 0)
                continue;
            int avanco = 0, esquerda = 0;
            stbtt_GetCodepointHMetrics(&fonte, static_cast<int>(c), &avanco, &esquerda);
            // Box-drawing and block characters fill the whole cell, so that lines and frames drawn
            // with them join from cell to cell as the printer's own do.
            const bool caixa = c >= 0x2500 && c <= 0x259F;
            const float escalaX = caixa ? static_cast<float>(celula.largura) / avanco : escala;
            const float escalaY =
                caixa ? static_cast<float>(celula.altura) / (ascendente - descendente) : escala;
            const int base = caixa ? static_cast<int>(std::lround(ascendente * escalaY)) : linhaBase;
            const float deslocX = caixa ? 0.0f : (celula.largura - avanco * escala) / 2;
            int x0, y0, x1, y1;
            stbtt_GetCodepointBitmapBoxSubpixel(&fonte, static_cast<int>(c), escalaX, escalaY, deslocX, 0,
                                                &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            std::vector<unsigned char> cobertura(static_cast<std::size_t>(std::max(w, 1) * std::max(h, 1)));
            if (w > 0 && h > 0)
                stbtt_MakeCodepointBitmapSubpixel(&fonte, cobertura.data(), w, h, w, escalaX, escalaY,
                                                  deslocX, 0, static_cast<int>(c));
            std::vector<unsigned> linhas(static_cast<std::size_t>(celula.altura), 0);
            for (int y = 0; y < h; ++y) {
                const int cy = base + y0 + y;
                if (cy < 0 || cy >= celula.altura)
                    continue;
                for (int x = 0; x < w; ++x) {
                    const int cx = x0 + x;
                    if (cx < 0 || cx >= celula.largura)
                        continue;
                    if (cobertura[static_cast<std::size_t>(y * w + x)] >= celula.limiar)
                        linhas[static_cast<std::size_t>(cy)] |= 1u << (celula.largura - 1 - cx);
                }
            }
            codigos.push_back(c);
            glifos.push_back(std::move(linhas));
        }
    }

    char buf[64];
    saida += "const char32_t kCodigos" + std::string(nome) + "[] = {";
    for (std::size_t i = 0; i < codigos.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s0x%04X,", i % 12 == 0 ? "\n    " : " ",
                      static_cast<unsigned>(codigos[i]));
        saida += buf;
    }
    saida += "\n};\n\nconst std::uint16_t kLinhas" + std::string(nome) + "[] = {\n";
    for (std::size_t i = 0; i < glifos.size(); ++i) {
        std::snprintf(buf, sizeof buf, "    // U+%04X\n   ", static_cast<unsigned>(codigos[i]));
        saida += buf;
        for (unsigned linha : glifos[i]) {
            std::snprintf(buf, sizeof buf, " 0x%03X,", linha);
            saida += buf;
        }
        saida += "\n";
    }
    saida += "};\n\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gerar_fonte FONT.ttf\n");
        return 2;
    }
    std::ifstream arquivo(argv[1], std::ios::binary);
    std::vector<unsigned char> ttf{std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>()};
    stbtt_fontinfo fonte;
    if (ttf.empty() || !stbtt_InitFont(&fonte, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        std::fprintf(stderr, "gerar_fonte: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string saida =
        "// Generated by scripts/fonte-preview/gerar.sh from DejaVu Sans Mono; do not edit.\n"
        "//\n"
        "// The glyphs are rasterised from DejaVu Sans Mono (Bitstream Vera license, DejaVu changes in the\n"
        "// public domain); the full licence is in scripts/fonte-preview/LICENCA-FONTE. As the licence asks\n"
        "// of modified fonts, this bitmap font is not named after the original: it is the Quendo preview\n"
        "// font.\n\n"
        "#include \"OvraPreviewFonte.h\"\n\n#include <iterator>\n\n"
        "namespace {\n\n"
        "// clang-format off\n";
    Gerar(fonte, Celula{12, 24, 19.5f, 110}, "A", saida);
    Gerar(fonte, Celula{9, 17, 14.5f, 110}, "B", saida);
    saida += "// clang-format on\n\n"
             "} // namespace\n\n"
             "namespace preview {\n\n"
             "const TOvraFonteBitmap& FonteA() {\n"
             "    static const TOvraFonteBitmap f{12, 24, kCodigosA, kLinhasA, std::size(kCodigosA)};\n"
             "    return f;\n"
             "}\n\n"
             "const TOvraFonteBitmap& FonteB() {\n"
             "    static const TOvraFonteBitmap f{9, 17, kCodigosB, kLinhasB, std::size(kCodigosB)};\n"
             "    return f;\n"
             "}\n\n"
             "} // namespace preview\n";
    std::fputs(saida.c_str(), stdout);
    return 0;
}
