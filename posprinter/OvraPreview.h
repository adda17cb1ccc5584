#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace preview {

// The printer's dot widths: 80 mm paper and 58 mm paper.
constexpr int kLargura80mm = 576;
constexpr int kLargura58mm = 384;

// What the preview marks on the paper besides the print itself.
struct TOvraPreviewMarca {
    enum Tipo { CorteTotal, CorteParcial, Gaveta, Bipe, Desconhecido };
    Tipo tipo;
    int y;          // the row of the paper where it happened
    int numero = 0; // the drawer (1 or 2) of a kick; the byte of an unknown command
};

// A 1-bit picture of the paper: rows from the top, ceil(Largura / 8) bytes a row, the leftmost dot in
// the highest bit, 1 a black dot.
struct TOvraPreviewImagem {
    int Largura = 0;
    int Altura = 0;
    std::vector<std::uint8_t> Pontos;
    std::vector<TOvraPreviewMarca> Marcas;

    std::size_t BytesPorLinha() const { return static_cast<std::size_t>(Largura + 7) / 8; }
    bool Preto(int x, int y) const {
        return x >= 0 && y >= 0 && x < Largura && y < Altura &&
               (Pontos[static_cast<std::size_t>(y) * BytesPorLinha() + static_cast<std::size_t>(x / 8)] &
                (0x80 >> (x % 8))) != 0;
    }
};

// Draws the paper a printer of the Epson ESC/POS family would print from `bytes`, `largura` dots wide
// (at least 64 and at most 2048). Any input renders: bytes no command explains are shown on the paper
// as marks, a command cut short by the end of the input is shown the same way, and paper beyond
// kAlturaMaxima rows is not drawn.
TOvraPreviewImagem RenderizarEscPos(std::string_view bytes, int largura = kLargura80mm);
constexpr int kAlturaMaxima = 100000;

// The picture as a PNG file's bytes (black on white, 1 bit a dot).
std::string PreviewParaPng(const TOvraPreviewImagem& imagem);
// Writes the picture to a PNG file, replacing it durably.
void GravarPreviewPng(const TOvraPreviewImagem& imagem, const std::string& caminho);

// The PNG a preview port writes beside its capture: the capture's name with ".png" for its extension
// ("recibo.bin" gives "recibo.png"); a capture already named ".png" keeps its name and gains another
// ".png", so the picture never overwrites the bytes it was drawn from.
std::string CaminhoPngDoPreview(const std::string& captura);

} // namespace preview
