#pragma once

// Pictures the printer makes from data rather than from text: rasters in rows or in columns of dots,
// QR codes and bar codes. Each is drawn into a Bitmap of its own, and the caller lays it on the paper.

#include "OvraPreviewBitmap.h"
#include "OvraPreviewTexto.h"

#include <optional>
#include <string>
#include <string_view>

namespace preview {

// Rows of 1-bit dots (the layout of a raster command), `bytesPorLinha` bytes a row, each dot drawn sx
// by sy.
Bitmap DeRaster(std::string_view dados, int bytesPorLinha, int linhas, int sx, int sy);
// Columns of `bytesPorColuna` bytes each, the top dot in the highest bit, each dot drawn sx by sy.
Bitmap DeColunas(std::string_view dados, int colunas, int bytesPorColuna, int sx, int sy);
// Each dot drawn sx by sy.
Bitmap Ampliar(const Bitmap& b, int sx, int sy);
// The picture's first `largura` columns.
Bitmap Cortar(const Bitmap& b, int largura);

// A picture or, when the printer would print none, the label saying why.
struct TOvraSimbolo {
    std::optional<Bitmap> imagem;
    std::u32string erro;
};

// A QR code of `dados` (bytes as ISO 8859-1), `modulo` dots a module, at error level `nivel` (0 L,
// 1 M, 2 Q, 3 H), no wider than `larguraMaxima`.
TOvraSimbolo DesenharQr(std::string_view dados, int modulo, int nivel, int larguraMaxima);

// What a bar code is drawn from. The symbology is given by the ESC/POS number of GS k's second form:
// 65 UPC-A, 66 UPC-E, 67 EAN-13, 68 EAN-8, 69 Code 39, 70 ITF, 71 Codabar, 72 Code 93, 73 Code 128
// with its code-set prefixes ("{A", "{B", "{C"), 79 Code 128 of plain data.
struct TOvraBarras {
    unsigned char tipo = 0;
    std::string_view dados;
    int modulo = 3;     // the narrow bar's width in dots
    int altura = 162;   // the bars' height in dots
    int posicaoHri = 0; // the readable text: 0 none, 1 above, 2 below, 3 both
    bool hriFonteB = false;
};

TOvraSimbolo DesenharBarras(const TOvraBarras& barras, const TabelaPagina& tabela, int larguraMaxima);

} // namespace preview
