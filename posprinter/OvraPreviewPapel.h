#pragma once

// The paper the preview draws on: the line being gathered piece by piece, the sheet of dot rows it is
// laid on, page mode's own sheet, and the marks the preview adds (cuts, drawer kicks, unknown bytes,
// the band where the paper ran out). It knows nothing of the commands that fill it.

#include "OvraPreview.h"
#include "OvraPreviewBitmap.h"
#include "OvraPreviewFonte.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace preview {

// The printer's default line spacing, 1/6 inch at 180 dots an inch.
constexpr int kEspacoPadrao = 30;

// "12" for 12.
std::u32string Numero(std::size_t n);

class TOvraPreviewPapel {
public:
    explicit TOvraPreviewPapel(int largura);

    int Largura() const { return fLargura; }

    // The input's offset of the command being drawn: what does not fit is counted from there.
    void ComecarComando(std::size_t inicio) { fInicio = inicio; }
    // True once the paper ran out: nothing more is drawn.
    bool Cheio() const { return fCheio; }
    // The finished picture of an input of `total` bytes; whatever is still held is printed first.
    TOvraPreviewImagem Terminar(std::size_t total);

    // ---- The layout of the lines: the standard mode's margin and area, alignment and spacing. -----
    int Margem() const { return fMargem; }
    void SetMargem(int pontos);
    void SetAreaLargura(int pontos) { fAreaLargura = pontos; }
    int AreaLargura() const;
    // 0 left, 1 centre, 2 right.
    int Alinhamento() const { return fAlinhamento; }
    void SetAlinhamento(int alinhamento) { fAlinhamento = alinhamento; }
    int EspacoLinha() const { return fEspacoLinha; }
    void SetEspacoLinha(int pontos) { fEspacoLinha = pontos; }
    // The margin, area, alignment, spacing and page area of a printer just initialised.
    void Zerar();

    // ---- The line being gathered. ----------------------------------------------------------------
    // A piece of the line: a picture, or (the common case, drawn straight onto the paper) a glyph of
    // the font with its print modes; `imagem` then holds only its size.
    struct Peca {
        int x = 0;
        Bitmap imagem;
        const std::uint16_t* glifo = nullptr;
        const TOvraFonteBitmap* fonte = nullptr;
        int lw = 1, lh = 1, sublinhado = 0;
        bool negrito = false;
        // The character the piece prints (0: a picture), and its print modes beyond the glyph's.
        char32_t caractere = 0;
        bool invertido = false, fonteB = false, italico = false;
    };
    // A piece `w` by `h` dots at the line's position, which moves past it; a piece that does not fit
    // the area prints the line first.
    Peca& NovaPecaGlifo(int w, int h);
    Bitmap& NovaPeca(int w, int h, bool comPontos = true, std::uint8_t fundo = 0);
    Peca& UltimaPeca() { return fPecas[fPecasUsadas - 1]; }
    bool LinhaTemPecas() const { return fPecasUsadas > 0; }
    int X() const { return fX; }
    void SetX(int x) { fX = x; }
    // Forgets the gathered line.
    void LimparLinha();
    // Prints the gathered line; the paper then moves on by `avanco` dots or by the line's height,
    // whichever is more. An empty line moves the paper only when `alimentar` says so.
    void ImprimirLinha(bool alimentar, int avanco);
    // Feeds `pontos` dot rows of blank paper.
    void Avancar(int pontos);
    // A picture printed on lines of its own (a raster, a logo, a symbol), aligned as text is.
    void Imprimir(const Bitmap& b);
    // Page mode's vertical position (GS $): the line gathered so far stays where it was.
    void SetYNaPagina(int y);

    // ---- Page mode: the page is drawn on a sheet of its own and laid on the paper when printed. -----
    bool EmPagina() const { return fPadrao.has_value(); }
    void EntrarNaPagina();
    // Back to the paper; the page is laid on it first unless it is discarded.
    void SairDaPagina(bool imprimir = false);
    // FF prints the page and leaves page mode; ESC FF prints it and starts a new one.
    void ImprimirPagina(bool sair);
    // Starts the page again, blank (CAN).
    void NovaPagina();
    // ESC W: the page's area, taken at once when in page mode.
    void SetAreaDaPagina(int x, int y, int largura, int altura);

    // ---- Marks. ----------------------------------------------------------------------------------
    // A byte no command explains, in the line where it came: its value in hexadecimal, white on black.
    void MarcaByte(unsigned char byte);
    // A band across the paper for something the printer does rather than prints: a dashed line with
    // its name for a cut, its name white on black for the rest.
    void Faixa(std::u32string_view rotulo, bool tracejada,
               TOvraPreviewMarca::Tipo tipo = TOvraPreviewMarca::Desconhecido, int numero = 0);
    void Corte(bool total);

private:
    bool Garantir(int linhas);
    int LinhasDaFolha() const;
    int Alinhar(int largura) const;
    void PapelAcabou(std::size_t desde);
    void DesenharGlifo(const Peca& p, int x0, int y0);
    void AnotarTexto(const Peca& p, int x0);
    void Desenhar(const Bitmap& b, int x0, int y0);
    void AplicarAreaDaPagina();
    Bitmap DesenharFaixa(std::u32string_view rotulo, bool tracejada, bool rotuloInvertido) const;
    void MarcarFimDoPapel(std::size_t total);

    struct Padrao {
        TOvraPreviewImagem imagem;
        int primeiraLinha;
        int y;
        int margem;
        int areaLargura;
    };

    const int fLargura;
    TOvraPreviewImagem fImagem;
    std::size_t fInicio = 0;
    bool fCheio = false;
    std::size_t fNaoDesenhadoDesde = std::string_view::npos;
    // The sheet's first row drawn on: a page is laid on the paper from there.
    static constexpr int kNenhumaLinha = std::numeric_limits<int>::max();
    int fPrimeiraLinha = kNenhumaLinha;
    std::size_t fInicioLinha = 0;  // the first byte of the line being gathered
    std::size_t fInicioPagina = 0; // the command that began the page being composed
    int fY = 0;
    int fX = 0;
    std::vector<Peca> fPecas;
    std::size_t fPecasUsadas = 0;

    int fAlinhamento = 0;
    int fEspacoLinha = kEspacoPadrao;
    int fMargem = 0;
    int fAreaLargura = 0;
    std::optional<Padrao> fPadrao; // in page mode: the paper and the standard mode's settings, waiting
    int fPaginaX = 0, fPaginaY = 0, fPaginaL = 0, fPaginaA = 0;
};

} // namespace preview
