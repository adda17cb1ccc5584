#pragma once

#include <cstddef>
#include <cstdint>

namespace preview {

// A fixed-pitch bitmap font: one glyph a character, `Altura` rows of `Largura` dots each, the leftmost
// dot in the row's highest bit (bit Largura-1). Glyphs are sorted by their character.
struct TOvraFonteBitmap {
    int Largura;
    int Altura;
    const char32_t* Codigos;
    const std::uint16_t* Linhas; // Altura rows per glyph, in the order of Codigos
    std::size_t Quantos;

    // The rows of a character's glyph; nullptr when the font lacks it.
    const std::uint16_t* Glifo(char32_t c) const;
};

// How far right an italic glyph's row `y` is drawn: its height above the baseline, over 6.
inline int Inclinacao(const TOvraFonteBitmap& f, int y) {
    return (f.Altura - 1 - y) / 6;
}

// The printer's font A (12x24 dots) and font B (9x17 dots).
const TOvraFonteBitmap& FonteA();
const TOvraFonteBitmap& FonteB();

} // namespace preview
