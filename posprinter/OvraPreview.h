#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace preview {

// The printer's dot widths: 80 mm paper and 58 mm paper.
constexpr int kLargura80mm = 576;
constexpr int kLargura58mm = 384;
// The paper a printer set to `colunasFonteNormal` columns prints on: 58 mm printers are the ones set
// to 32 columns or fewer.
constexpr int LarguraDoPapel(int colunasFonteNormal) {
    return colunasFonteNormal <= 32 ? kLargura58mm : kLargura80mm;
}

// What the preview marks on the paper besides the print itself.
struct TOvraPreviewMarca {
    // FimDoPapel: the paper reached kAlturaMaxima before the input ended; always the last mark.
    enum Tipo { CorteTotal, CorteParcial, Gaveta, Bipe, Desconhecido, FimDoPapel };
    Tipo tipo;
    int y;          // the row of the paper where it happened
    int numero = 0; // the drawer (1 or 2) of a kick; the byte of an unknown command
};

// A run of text as printed: characters of one line side by side in the same print modes.
struct TOvraPreviewTexto {
    int X = 0;         // the left of its first character's cell
    int Y = 0;         // the top of its line
    int Largura = 0;   // in dots, the cells' added space included
    std::string Texto; // UTF-8
    bool Negrito = false, Sublinhado = false, Invertido = false, FonteB = false, Italico = false;
    int LarguraMult = 1, AlturaMult = 1;

    bool MesmoModo(const TOvraPreviewTexto& o) const {
        return Negrito == o.Negrito && Sublinhado == o.Sublinhado && Invertido == o.Invertido &&
               FonteB == o.FonteB && Italico == o.Italico && LarguraMult == o.LarguraMult &&
               AlturaMult == o.AlturaMult;
    }
};

// A 1-bit picture of the paper: rows from the top, ceil(Largura / 8) bytes a row, the leftmost dot in
// the highest bit, 1 a black dot.
struct TOvraPreviewImagem {
    int Largura = 0;
    int Altura = 0;
    std::vector<std::uint8_t> Pontos;
    std::vector<TOvraPreviewMarca> Marcas;
    // The text printed, line by line from the top (a page's text where the page is laid); what is
    // drawn as a picture (a bar code's digits, the marks' labels) is not text here.
    std::vector<TOvraPreviewTexto> Textos;
    // The input's last bytes that were not drawn because the paper ran out (0: all of it was drawn),
    // counted from the command that did not fit; that command is drawn as far as it fits.
    std::size_t BytesNaoDesenhados = 0;

    std::size_t BytesPorLinha() const { return static_cast<std::size_t>(Largura + 7) / 8; }
    bool Preto(int x, int y) const {
        return x >= 0 && y >= 0 && x < Largura && y < Altura &&
               (Pontos[static_cast<std::size_t>(y) * BytesPorLinha() + static_cast<std::size_t>(x / 8)] &
                (0x80 >> (x % 8))) != 0;
    }
};

// Draws the paper a printer of the Epson ESC/POS family would print from `bytes`, `largura` dots wide
// (at least 64 and at most 2048). Any input renders: bytes no command explains are shown on the paper
// as marks, and a command cut short by the end of the input is shown the same way. The paper is at
// most kAlturaMaxima rows: input that would run past it is drawn as far as it fits, and a band at the
// bottom (a FimDoPapel mark) and BytesNaoDesenhados say how much is left out.
constexpr int kAlturaMaxima = 100000;
TOvraPreviewImagem RenderizarEscPos(std::string_view bytes, int largura = kLargura80mm);

// The command sets the preview reads. ESC/POS is the Epson family's; each of the others is a maker's
// own commands over it, read as that maker's manual describes them. Where makers give one byte
// sequence different meanings (ESC E n, Epson's bold, is Bematech's bold on with no parameter), the
// chosen dialect decides.
enum class TOvraPreviewDialeto {
    EscPos,
    Star,
    Bematech,
    Elgin,
    Daruma,
    EscP2,
    Custom,
    Diebold,
    ZJiang,
    Datecs,
    Sunmi
};

struct TOvraPreviewOpcoes {
    int Largura = kLargura80mm; // dots, at least 64 and at most 2048
    TOvraPreviewDialeto Dialeto = TOvraPreviewDialeto::EscPos;
};

// The paper a printer of the chosen dialect would print from `bytes`; otherwise as above.
TOvraPreviewImagem RenderizarEscPos(std::string_view bytes, const TOvraPreviewOpcoes& opcoes);

// The dialect a printer of the printer component's model prints in, by the model's ordinal
// (TOvraPosPrinterModelo) or by its name ("ppEscBematech"; the case is not looked at). Models whose
// commands are the Epson family's (and the plain-text and external ones) read as ESC/POS; an unknown
// name gives nothing.
TOvraPreviewDialeto DialetoDoModelo(int modelo);
std::optional<TOvraPreviewDialeto> DialetoDoModelo(std::string_view nome);

// The picture as a PNG file's bytes (black on white, 1 bit a dot).
std::string PreviewParaPng(const TOvraPreviewImagem& imagem);
// Writes the picture to a PNG file, replacing it durably.
void GravarPreviewPng(const TOvraPreviewImagem& imagem, const std::string& caminho);

// The PNG a preview port writes beside its capture: the capture's name with ".png" for its extension
// ("recibo.bin" gives "recibo.png"); a capture already named ".png" keeps its name and gains another
// ".png", so the picture never overwrites the bytes it was drawn from.
std::string CaminhoPngDoPreview(const std::string& captura);

} // namespace preview
