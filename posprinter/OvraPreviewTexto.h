#pragma once

// Text on the preview's paper: the code pages that turn bytes into characters, the print modes a
// character is drawn with (font, bold, underline, reverse, size), and the tab stops.

#include "OvraPreviewFonte.h"
#include "OvraPreviewPapel.h"

#include "platform/CodePage.h"

#include <array>
#include <optional>
#include <vector>

namespace preview {

// What each byte of a code page is, as a character; built once a page.
using TabelaPagina = std::array<char32_t, 256>;
const TabelaPagina& Tabela(platform::CodePage pagina);

// ESC t n: the tables our command sets select.
std::optional<platform::CodePage> PaginaDoComando(unsigned char n);

// The print modes characters are drawn with.
struct TOvraEstiloTexto {
    bool fonteB = false, negrito = false, invertido = false;
    bool italico = false; // no ESC/POS command sets it; some makers' do
    int sublinhado = 0;   // the underline's thickness in dots (0 to 2)
    int larguraMult = 1, alturaMult = 1;
    int espacoDireita = 0; // dots added right of each character

    const TOvraFonteBitmap& Fonte() const { return fonteB ? FonteB() : FonteA(); }
    // The width of one character cell, enlargement left out (the tab stops' unit).
    int Coluna() const { return Fonte().Largura + espacoDireita; }
};

// Adds character `c` to the paper's line in `estilo`; a character the font lacks is an empty box.
// Italic leans the glyph: each row moves right by its height above the baseline, over 6.
void DesenharCaractere(TOvraPreviewPapel& papel, const TOvraEstiloTexto& estilo, char32_t c);

// HT: moves the line's position to the next of `tabs` (in character columns) past it, if within the
// area.
void Tabular(TOvraPreviewPapel& papel, const TOvraEstiloTexto& estilo, const std::vector<int>& tabs);

} // namespace preview
