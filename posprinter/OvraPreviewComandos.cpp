/*
 * Reads an ESC/POS byte stream one command at a time and draws its effect on a TOvraPreviewPapel.
 * TOvraPreviewLeitura holds the read position and the start of the current command.
 * TOvraPreviewEstado holds the text style, code page, tab stops, bar code and QR settings and the
 * stored pictures. TOvraPreviewContexto bundles these three for the maker's dialect reader, which
 * sees each control byte, ESC and GS command before the standard switch. An unknown command is
 * drawn as a mark of its first byte. A command cut short by the end of the data marks what is left
 * and ends reading.
 */
#include "OvraPreviewComandos.h"

#include "OvraEscPosBytes.h"
#include "OvraPreviewCodigos.h"
#include "OvraPreviewPapel.h"
#include "OvraPreviewTexto.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace preview {

namespace {

using namespace escpos::controle;

// Bit 1 of the low nibble doubles the width and bit 2 the height. Example: m = '1' (0x31) gives
// width 2 and height 1; m = 3 gives 2 and 2.
int Escala(unsigned char m, int bit) {
    return ((m & 0x0F) & bit) ? 2 : 1;
}

// Little-endian; s must hold bytes i and i+1. Example: 0x40 0x01 gives 320.
std::uint16_t LE2(std::string_view s, std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1])
                                                                             << 8);
}

// Reads a printer's byte stream command by command, its maker's own commands first, and has the
// paper, the text and the symbols drawn.
class Decodificador {
public:
    // fLer and fCtx hold references to fPapel and fEstado. This works because those fields are
    // declared, and so built, first.
    Decodificador(std::string_view bytes, int largura, TOvraPreviewDialeto dialeto)
        : fPapel(largura), fLer(bytes, fPapel), fCtx{fLer, fPapel, fEstado},
          fDialeto(CriarLeitorDialeto(dialeto)) {
        // State and paper start as after ESC @.
        fCtx.Zerar();
    }

    TOvraPreviewImagem Renderizar() {
        // Reading stops at the end of the data or when the paper is full; Terminar gets the whole
        // length.
        while (fLer.pos < fLer.dados.size() && !fPapel.Cheio())
            Comando();
        return fPapel.Terminar(fLer.dados.size());
    }

private:
    void Comando() {
        // `inicio` is kept so that Desconhecido and Truncado can mark the command from its first
        // byte.
        fLer.inicio = fLer.pos;
        fPapel.ComecarComando(fLer.inicio);
        const unsigned char b = fLer.Byte(0);
        ++fLer.pos;
        // With UTF-8 on, a byte from 0x80 up starts a sequence; otherwise every byte from 0x20 up
        // is one character of the current code page.
        if (b >= 0x80 && fEstado.utf8)
            return DesenharCaractere(fPapel, fEstado.estilo, CaractereUtf8(b));
        if (b >= 0x20) {
            DesenharCaractere(fPapel, fEstado.estilo, Tabela(fEstado.pagina)[b]);
            return;
        }
        // The dialect reader returns true when it has handled the byte itself.
        if (fDialeto && fDialeto->Controle(b, fCtx))
            return;
        switch (b) {
        case LF:
            fPapel.ImprimirLinha(true, fPapel.EspacoLinha());
            return;
        case CR:
            return; // with automatic line feed off, as our printers are set, CR does nothing
        case HT:
            Tabular(fPapel, fEstado.estilo, fEstado.tabs);
            return;
        case FF:
            // In page mode FF prints the page; in standard mode it prints the line and adds no
            // feed.
            if (fPapel.EmPagina())
                fPapel.ImprimirPagina(true);
            else
                fPapel.ImprimirLinha(false, 0);
            return;
        case SI:
            fEstado.estilo.fonteB = true;
            return;
        case DC2:
            fEstado.estilo.fonteB = false;
            return;
        case CAN:
            // CAN drops the line not yet printed and, in page mode, the page as well.
            fPapel.LimparLinha();
            if (fPapel.EmPagina())
                fPapel.NovaPagina();
            return;
        case ESC:
            return Esc();
        case GS:
            return Gs();
        case FS:
            return Fs();
        case DLE:
            return Dle();
        default:
            return fLer.Desconhecido();
        }
    }

    void Esc() {
        if (!fLer.Tem(1))
            return fLer.Truncado();
        const unsigned char c = fLer.Byte(0);
        ++fLer.pos;
        if (fDialeto && fDialeto->Esc(c, fCtx))
            return;
        switch (c) {
        case '@':
            fPapel.LimparLinha();
            // Page mode is left before the reset, so the reset always ends in standard mode.
            if (fPapel.EmPagina())
                fPapel.SairDaPagina();
            fCtx.Zerar();
            return;
        case '!':
            // Bit 0 selects font B, bit 3 bold, bit 4 double height, bit 5 double width and bit 7
            // underline. Example: 0x38 gives bold at 2 by 2.
            return fCtx.Parametro([&](unsigned char n) {
                fEstado.estilo.fonteB = n & 0x01;
                fEstado.estilo.negrito = n & 0x08;
                fEstado.estilo.alturaMult = (n & 0x10) ? 2 : 1;
                fEstado.estilo.larguraMult = (n & 0x20) ? 2 : 1;
                fEstado.estilo.sublinhado = (n & 0x80) ? 1 : 0;
            });
        case 'E':
        case 'G':
            return fCtx.Parametro([&](unsigned char n) { fEstado.estilo.negrito = n & 0x01; });
        case '-':
            return fCtx.Parametro([&](unsigned char n) {
                // 0..2 and '0'..'2' both set the thickness through the low nibble; any other value
                // keeps the current one. Example: '1' (0x31) gives 1.
                fEstado.estilo.sublinhado = (n & 0x0F) > 2 ? fEstado.estilo.sublinhado : (n & 0x0F);
            });
        case 'M':
            return fCtx.Parametro([&](unsigned char n) { fEstado.estilo.fonteB = (n & 0x0F) != 0; });
        case 'a':
            return fCtx.Parametro([&](unsigned char n) {
                // The same masking lets 0..2 and '0'..'2' both set the alignment.
                if ((n & 0x0F) <= 2)
                    fPapel.SetAlinhamento(n & 0x0F);
            });
        case '2':
            fPapel.SetEspacoLinha(kEspacoPadrao);
            return;
        case '3':
            return fCtx.Parametro([&](unsigned char n) { fPapel.SetEspacoLinha(n); });
        case ' ':
            return fCtx.Parametro([&](unsigned char n) { fEstado.estilo.espacoDireita = n; });
        case 't':
            return fCtx.Parametro([&](unsigned char n) {
                // An unknown table leaves the current page in use and prints a mark with its
                // number.
                if (auto p = PaginaDoComando(n))
                    fEstado.pagina = *p;
                else
                    fPapel.Faixa(U"TABELA DE CARACTERES " + Numero(n), false, TOvraPreviewMarca::Desconhecido,
                                 n);
            });
        case 'd':
            return fCtx.Parametro([&](unsigned char n) {
                // The line is printed with no feed of its own, then n lines of the current spacing
                // are fed.
                fPapel.ImprimirLinha(false, 0);
                fPapel.Avancar(n * fPapel.EspacoLinha());
            });
        case 'J':
            return fCtx.Parametro([&](unsigned char n) { fPapel.ImprimirLinha(true, n); });
        case 'K':
        case 'e':
        case 'R':
        case '=':
        case '{':
        case 'V':
        case 'U':
        case 'r':
        case '%':
        case '?':
            // Commands that change nothing drawn; their single parameter is read past.
            return fCtx.Parametro([](unsigned char) {});
        case 'c':
            if (!fLer.Tem(2))
                return fLer.Truncado();
            // ESC c is read past with two more bytes.
            fLer.pos += 2;
            return;
        case 'p':
            if (!fLer.Tem(3))
                return fLer.Truncado();
            {
                // The low bit of m chooses drawer 1 or 2; the two pulse times are read past.
                const int gaveta = (fLer.Byte(0) & 0x01) + 1;
                fLer.pos += 3;
                fPapel.Faixa(U"GAVETA " + Numero(gaveta), false, TOvraPreviewMarca::Gaveta, gaveta);
            }
            return;
        case 'B':
            if (!fLer.Tem(2))
                return fLer.Truncado();
            fLer.pos += 2;
            fPapel.Faixa(U"BIPE", false, TOvraPreviewMarca::Bipe);
            return;
        case 'i':
            // true for ESC i and false for ESC m, the same way GS V passes it below.
            return fPapel.Corte(true);
        case 'm':
            return fPapel.Corte(false);
        case '$':
            if (!fLer.Tem(2))
                return fLer.Truncado();
            // Example: bytes 0x40 0x01 move the position to dot 320, or to the area's width when
            // it is narrower.
            fPapel.SetX(std::min<int>(LE2(fLer.dados, fLer.pos), fPapel.AreaLargura()));
            fLer.pos += 2;
            return;
        case '\\':
            if (!fLer.Tem(2))
                return fLer.Truncado();
            // The value is signed, so 0xFFF6 moves 10 dots left; the result is kept within 0 and
            // the area's width.
            fPapel.SetX(std::clamp(fPapel.X() + static_cast<std::int16_t>(LE2(fLer.dados, fLer.pos)), 0,
                                   fPapel.AreaLargura()));
            fLer.pos += 2;
            return;
        case 'D':
            return Tabulacoes();
        case '*':
            return ImagemEmColunas();
        case '&':
            return DefinirCaracteres();
        case '(':
            return EscParenteses();
        // Page mode: the page is drawn left to right whatever direction is asked.
        case 'L':
            return fPapel.EntrarNaPagina();
        case 'S':
            if (fPapel.EmPagina())
                fPapel.SairDaPagina();
            return;
        case FF:
            if (fPapel.EmPagina())
                fPapel.ImprimirPagina(false);
            return;
        case 'T':
            // The direction's parameter is read past.
            return fCtx.Parametro([](unsigned char) {});
        case 'W':
            if (!fLer.Tem(8))
                return fLer.Truncado();
            // Four little-endian values, in the order SetAreaDaPagina takes them.
            fPapel.SetAreaDaPagina(LE2(fLer.dados, fLer.pos), LE2(fLer.dados, fLer.pos + 2),
                                   LE2(fLer.dados, fLer.pos + 4), LE2(fLer.dados, fLer.pos + 6));
            fLer.pos += 8;
            return;
        default:
            return fLer.Desconhecido();
        }
    }

    void Gs() {
        if (!fLer.Tem(1))
            return fLer.Truncado();
        const unsigned char c = fLer.Byte(0);
        ++fLer.pos;
        if (fDialeto && fDialeto->Gs(c, fCtx))
            return;
        switch (c) {
        case '!':
            return fCtx.Parametro([&](unsigned char n) {
                // High nibble is the width, low nibble the height, each 1..8. Example: 0x11 gives
                // 2 by 2.
                fEstado.estilo.larguraMult = ((n >> 4) & 0x07) + 1;
                fEstado.estilo.alturaMult = (n & 0x07) + 1;
            });
        case 'B':
            return fCtx.Parametro([&](unsigned char n) { fEstado.estilo.invertido = n & 0x01; });
        case 'H':
            // The mask lets both 0..3 and '0'..'3' choose the text position.
            return fCtx.Parametro([&](unsigned char n) { fEstado.posicaoHri = n & 0x03; });
        case 'f':
            // Both 1 and '1' choose font B.
            return fCtx.Parametro([&](unsigned char n) { fEstado.hriFonteB = (n & 0x0F) == 1; });
        case 'h':
            // A height of 0 becomes 1.
            return fCtx.Parametro([&](unsigned char n) { fEstado.alturaBarras = std::max<int>(n, 1); });
        case 'w':
            return fCtx.Parametro([&](unsigned char n) {
                // Widths outside 1..6 leave the current one.
                if (n >= 1 && n <= 6)
                    fEstado.moduloBarras = n;
            });
        case 'I':
        case 'r':
        case 'a':
        case 'b':
        case 'E':
            return fCtx.Parametro([](unsigned char) {});
        case 'L':
        case 'W':
        case '$':
        case '\\':
        case 'P':
            // All five take two bytes. Each is consumed even when it is read past, or when the
            // mode ignores it.
            if (!fLer.Tem(2))
                return fLer.Truncado();
            // The left margin and the area's width belong to the standard mode; the vertical position
            // to page mode.
            if (c == 'L' && !fPapel.EmPagina())
                fPapel.SetMargem(LE2(fLer.dados, fLer.pos));
            else if (c == 'W' && !fPapel.EmPagina())
                fPapel.SetAreaLargura(LE2(fLer.dados, fLer.pos));
            else if (c == '$' && fPapel.EmPagina())
                // What is already in the line stays where it was; the horizontal position holds.
                fPapel.SetYNaPagina(LE2(fLer.dados, fLer.pos));
            fLer.pos += 2;
            return;
        case 'V':
            // m 65 and 66 take a feed byte: the line is printed, n is fed, then the paper is cut.
            // 0/48 and 1/49 cut at once.
            return fCtx.Parametro([&](unsigned char m) {
                if (m == 65 || m == 66) {
                    if (!fLer.Tem(1))
                        return fLer.Truncado();
                    const unsigned char n = fLer.Byte(0);
                    ++fLer.pos;
                    fPapel.ImprimirLinha(false, 0);
                    fPapel.Avancar(n);
                    return fPapel.Corte(m == 65);
                }
                if (m == 0 || m == 48)
                    return fPapel.Corte(true);
                if (m == 1 || m == 49)
                    return fPapel.Corte(false);
                // The GS byte is marked, and reading resumes right after it.
                return fLer.Desconhecido();
            });
        case 'v':
            return RasterGsV();
        case 'k':
            return CodigoDeBarras();
        case '(':
        case '8':
            return GsParenteses(c == '8');
        case '*':
            return DefinirImagemGs();
        case '/':
            return fCtx.Parametro([&](unsigned char m) {
                // The stored picture is printed at the scale in m's low bits; without one, a mark
                // is printed.
                if (fEstado.imagemGs)
                    fPapel.Imprimir(Ampliar(*fEstado.imagemGs, Escala(m, 1), Escala(m, 2)));
                else
                    fPapel.Faixa(U"IMAGEM NÃO DEFINIDA", false, TOvraPreviewMarca::Desconhecido, GS);
            });
        default:
            return fLer.Desconhecido();
        }
    }

    void Fs() {
        if (!fLer.Tem(1))
            return fLer.Truncado();
        const unsigned char c = fLer.Byte(0);
        ++fLer.pos;
        switch (c) {
        case 'p': {
            if (!fLer.Tem(2))
                return fLer.Truncado();
            // Logo numbers start at 1, as DefinirImagensFs stores them.
            const int n = fLer.Byte(0);
            const unsigned char m = fLer.Byte(1);
            fLer.pos += 2;
            auto it = fEstado.imagensFs.find(n);
            if (it == fEstado.imagensFs.end())
                return fPapel.Faixa(U"LOGO " + Numero(n), false, TOvraPreviewMarca::Desconhecido, FS);
            return fPapel.Imprimir(Ampliar(it->second, Escala(m, 1), Escala(m, 2)));
        }
        case 'q':
            return DefinirImagensFs();
        case '&':
        // These take no parameter.
        case '.':
            return;
        case '!':
        case '-':
        case 'C':
        case 'W':
            if (!fLer.Tem(1))
                return fLer.Truncado();
            // One parameter byte read past.
            ++fLer.pos;
            return;
        case 'S':
            if (!fLer.Tem(2))
                return fLer.Truncado();
            fLer.pos += 2;
            return;
        default:
            return fLer.Desconhecido();
        }
    }

    // Real-time requests: answered by the printer, nothing printed.
    void Dle() {
        if (!fLer.Tem(2))
            return fLer.Truncado();
        // Nothing is consumed until both bytes are known present.
        const unsigned char c = fLer.Byte(0), n = fLer.Byte(1);
        if (c == EOT || c == ENQ) {
            fLer.pos += 2;
            // DLE EOT 7 and 8 carry one more byte.
            if (c == EOT && (n == 7 || n == 8)) {
                if (!fLer.Tem(1))
                    return fLer.Truncado();
                ++fLer.pos;
            }
            return;
        }
        if (c == DC4 && (n == 1 || n == 2)) {
            if (!fLer.Tem(4))
                return fLer.Truncado();
            // DLE DC4 1 m t: m's low bit chooses the drawer, and only function 1 prints a mark.
            const int gaveta = (fLer.Byte(2) & 0x01) + 1;
            fLer.pos += 4;
            if (n == 1)
                fPapel.Faixa(U"GAVETA " + Numero(gaveta), false, TOvraPreviewMarca::Gaveta, gaveta);
            return;
        }
        return fLer.Desconhecido();
    }

    // GS k m d NUL (m 0..6) or GS k m n d (m 65..79).
    void CodigoDeBarras() {
        if (!fLer.Tem(1))
            return fLer.Truncado();
        unsigned char m = fLer.Byte(0);
        std::string_view dados;
        // The first form's 0..6 are renumbered 65..71 so both forms share one table. Example: 2
        // becomes 67, EAN-13.
        if (m <= 6) {
            const std::size_t fim = fLer.dados.find('\0', fLer.pos + 1);
            if (fim == std::string_view::npos)
                return fLer.Truncado();
            dados = fLer.dados.substr(fLer.pos + 1, fim - fLer.pos - 1);
            fLer.pos = fim + 1;
            m = static_cast<unsigned char>(m + 65);
        } else if (m >= 65 && m <= 79) {
            // The second form's length byte must be present, then that many data bytes.
            if (!fLer.Tem(2) || !fLer.Tem(2 + fLer.Byte(1)))
                return fLer.Truncado();
            dados = fLer.dados.substr(fLer.pos + 2, fLer.Byte(1));
            fLer.pos += 2 + fLer.Byte(1);
        } else {
            return fLer.Desconhecido();
        }
        // Types 75..78 reach DesenharBarras, which prints them as an unknown bar code.
        fCtx.Barras(m, dados, GS);
    }

    // The character a UTF-8 sequence led by `b` writes, reading its other bytes; a sequence that is not
    // UTF-8 is one character the font lacks (drawn as a box), and reading goes on after its first byte.
    char32_t CaractereUtf8(unsigned char b) {
        // The lead byte gives the count of bytes that follow: 3 for 0xF0..0xF7, 1 for 0xC2..0xDF,
        // 0 below 0xC2. The mask keeps the lead's payload bits. Example: 0xC3 0xA9 gives n 1, c 3,
        // then (3 << 6) | 0x29 = U+00E9.
        const int n = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : 0;
        char32_t c = b & (0x3F >> n);
        if (n == 0 || !fLer.Tem(static_cast<std::size_t>(n)))
            return U'\uFFFD';
        for (int i = 0; i < n; ++i) {
            const unsigned char seguinte = fLer.Byte(static_cast<std::size_t>(i));
            // The position has not moved yet, so the byte that broke the sequence is read again as
            // a command of its own.
            if ((seguinte & 0xC0) != 0x80)
                return U'\uFFFD';
            c = (c << 6) | (seguinte & 0x3F);
        }
        fLer.pos += static_cast<std::size_t>(n);
        return c;
    }

    // ---- Text settings that take a list. --------------------------------------------------------

    void Tabulacoes() {
        // The default stops are dropped even when the list is empty, as ESC D NUL clears them all.
        fEstado.tabs.clear();
        int anterior = 0;
        while (true) {
            if (!fLer.Tem(1))
                return fLer.Truncado();
            const unsigned char n = fLer.Byte(0);
            ++fLer.pos;
            if (n == NUL)
                return;
            // Stops must grow; past 32 of them the printer reads on as print data.
            if (n <= anterior || fEstado.tabs.size() == 32) {
                --fLer.pos;
                return;
            }
            fEstado.tabs.push_back(n);
            anterior = n;
        }
    }

    // ESC & y c1 c2 [x d1...d(y*x)]...: user-defined characters. Read past; the preview draws the
    // resident font.
    void DefinirCaracteres() {
        if (!fLer.Tem(3))
            return fLer.Truncado();
        // y is bytes per column; each character then gives its own column count x. Example: y 3, x
        // 12 is 36 bytes.
        const int y = fLer.Byte(0), c1 = fLer.Byte(1), c2 = fLer.Byte(2);
        fLer.pos += 3;
        for (int c = c1; c <= c2; ++c) {
            if (!fLer.Tem(1))
                return fLer.Truncado();
            const std::size_t x = fLer.Byte(0);
            ++fLer.pos;
            if (!fLer.Tem(x * static_cast<std::size_t>(y)))
                return fLer.Truncado();
            fLer.pos += x * static_cast<std::size_t>(y);
        }
    }

    // ---- Pictures. ---------------------------------------------------------------------------------

    // GS v 0 m xL xH yL yH d: rows of x bytes, y of them.
    void RasterGsV() {
        // Six header bytes are needed: '0', m, then x and y. Example: x 2, y 3 is 6 data bytes, a
        // 16 by 3 picture.
        if (!fLer.Tem(6))
            return fLer.Truncado();
        // The literal '0' is required here; a 0 byte is marked as unknown.
        if (fLer.Byte(0) != '0')
            return fLer.Desconhecido();
        const unsigned char m = fLer.Byte(1);
        const int x = LE2(fLer.dados, fLer.pos + 2), y = LE2(fLer.dados, fLer.pos + 4);
        const std::size_t k = static_cast<std::size_t>(x) * static_cast<std::size_t>(y);
        if (!fLer.Tem(6 + k))
            return fLer.Truncado();
        const std::string_view dados = fLer.dados.substr(fLer.pos + 6, k);
        fLer.pos += 6 + k;
        fPapel.Imprimir(DeRaster(dados, x, y, Escala(m, 1), Escala(m, 2)));
    }

    // ESC * m nL nH d: one band of columns, printed in the line like a character.
    void ImagemEmColunas() {
        if (!fLer.Tem(3))
            return fLer.Truncado();
        const unsigned char m = fLer.Byte(0);
        const int n = LE2(fLer.dados, fLer.pos + 1);
        int bytes, sx, sy;
        // Modes 0 and 1 are one byte (8 dots) a column; 32 and 33 are three bytes (24 dots). The
        // lower densities are drawn wider or taller.
        switch (m) {
        case 0:
            bytes = 1, sx = 2, sy = 3;
            break;
        case 1:
            bytes = 1, sx = 1, sy = 3;
            break;
        case 32:
            bytes = 3, sx = 2, sy = 1;
            break;
        case 33:
            bytes = 3, sx = 1, sy = 1;
            break;
        default:
            return fLer.Desconhecido();
        }
        const std::size_t k = static_cast<std::size_t>(n) * static_cast<std::size_t>(bytes);
        if (!fLer.Tem(3 + k))
            return fLer.Truncado();
        const Bitmap b = DeColunas(fLer.dados.substr(fLer.pos + 3, k), n, bytes, sx, sy);
        fLer.pos += 3 + k;
        if (b.largura == 0)
            return;
        // Dots past the printable area are not printed.
        const int w = std::min(b.largura, fPapel.AreaLargura());
        // Laid into the current line as a piece, not printed as a block of its own.
        Bitmap& p = fPapel.NovaPeca(w, b.altura);
        for (int y = 0; y < b.altura; ++y)
            for (int x = 0; x < w; ++x)
                p.At(x, y) = b.At(x, y);
    }

    // GS * x y d: a picture of x*8 columns of y bytes, kept for GS /.
    void DefinirImagemGs() {
        if (!fLer.Tem(2))
            return fLer.Truncado();
        const int x = fLer.Byte(0), y = fLer.Byte(1);
        // Example: x 2, y 3 is 48 bytes, a picture 16 columns wide and 24 dots tall.
        const std::size_t k = static_cast<std::size_t>(x) * static_cast<std::size_t>(y) * 8;
        if (!fLer.Tem(2 + k))
            return fLer.Truncado();
        // It replaces any picture stored before.
        fEstado.imagemGs = DeColunas(fLer.dados.substr(fLer.pos + 2, k), x * 8, y, 1, 1);
        fLer.pos += 2 + k;
    }

    // FS q n [xL xH yL yH d]...: logos in the printer's memory, numbered from 1, each x*8 columns of
    // y bytes. Defining them replaces all those defined before.
    void DefinirImagensFs() {
        if (!fLer.Tem(1))
            return fLer.Truncado();
        const int n = fLer.Byte(0);
        ++fLer.pos;
        // Cleared before reading, so a definition cut short keeps only the logos read before the
        // cut.
        fEstado.imagensFs.clear();
        for (int i = 1; i <= n; ++i) {
            if (!fLer.Tem(4))
                return fLer.Truncado();
            // Sizes here take two bytes each, where GS * takes one.
            const int x = LE2(fLer.dados, fLer.pos), y = LE2(fLer.dados, fLer.pos + 2);
            const std::size_t k = static_cast<std::size_t>(x) * static_cast<std::size_t>(y) * 8;
            if (!fLer.Tem(4 + k))
                return fLer.Truncado();
            fEstado.imagensFs[i] = DeColunas(fLer.dados.substr(fLer.pos + 4, k), x * 8, y, 1, 1);
            fLer.pos += 4 + k;
        }
    }

    // ESC ( fn pL pH ...: of this family only the beep prints anything (a mark).
    void EscParenteses() {
        if (!fLer.Tem(3))
            return fLer.Truncado();
        const unsigned char fn = fLer.Byte(0);
        // The length counts every byte after pL pH, so the whole command is read past even when
        // nothing is drawn.
        const std::size_t p = LE2(fLer.dados, fLer.pos + 1);
        if (!fLer.Tem(3 + p))
            return fLer.Truncado();
        fLer.pos += 3 + p;
        if (fn == 'A')
            fPapel.Faixa(U"BIPE", false, TOvraPreviewMarca::Bipe);
    }

    // GS ( fn pL pH ... and GS 8 L p1 p2 p3 p4 ...: framed commands; the graphics (L) and symbols (k)
    // are drawn, the rest read past.
    void GsParenteses(bool longo) {
        // GS 8 L has a four-byte length, of which the two low pairs are joined; GS ( has two
        // bytes.
        const std::size_t cabeca = longo ? 5 : 3;
        if (!fLer.Tem(cabeca))
            return fLer.Truncado();
        const unsigned char fn = fLer.Byte(0);
        if (longo && fn != 'L')
            return fLer.Desconhecido();
        std::size_t p = LE2(fLer.dados, fLer.pos + 1);
        if (longo)
            p |= static_cast<std::size_t>(LE2(fLer.dados, fLer.pos + 3)) << 16;
        if (!fLer.Tem(cabeca + p))
            return fLer.Truncado();
        // The body starts after the length bytes; for L its first two bytes are m and fn.
        const std::string_view corpo = fLer.dados.substr(fLer.pos + cabeca, p);
        fLer.pos += cabeca + p;
        if (fn == 'L')
            Graficos(corpo);
        else if (fn == 'k')
            Simbolo(corpo);
    }

    void Graficos(std::string_view c) {
        if (c.size() < 2)
            return;
        const unsigned char fn = static_cast<unsigned char>(c[1]);
        switch (fn) {
        case 2:
        case 50: // print the picture kept in the buffer
            // The buffer is emptied whether or not it held a picture.
            if (fEstado.graficoBuffer)
                fPapel.Imprimir(*fEstado.graficoBuffer);
            fEstado.graficoBuffer.reset();
            return;
        case 112: { // a bx by c xL xH yL yH d: a raster kept in the buffer
            if (c.size() < 10)
                return fPapel.Faixa(U"GRÁFICO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            // c[2] is the tone, c[3] and c[4] the scales, c[5] the colour, c[6..9] x and y, and
            // data from c[10].
            const int sx = std::clamp<int>(static_cast<unsigned char>(c[3]), 1, 2);
            const int sy = std::clamp<int>(static_cast<unsigned char>(c[4]), 1, 2);
            const int x = LE2(c, 6), y = LE2(c, 8);
            // Rows are stored in whole bytes. Example: x 10 is 2 bytes a row, drawn 16 wide, then
            // cut to 10.
            const std::size_t k = static_cast<std::size_t>((x + 7) / 8) * static_cast<std::size_t>(y);
            // The size test above keeps this subtraction from going below zero.
            if (c.size() - 10 < k)
                return fPapel.Faixa(U"GRÁFICO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            Bitmap b = DeRaster(c.substr(10, k), (x + 7) / 8, y, sx, sy);
            b = Cortar(b, x * sx);
            fEstado.graficoBuffer = std::move(b);
            return;
        }
        case 67: { // a kc1 kc2 b xL xH yL yH c d: a logo kept by its key codes
            if (c.size() < 12)
                return fPapel.Faixa(U"LOGO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            // Here c[3] and c[4] are the key codes, c[5] b, c[6..9] x and y, c[10] the colour, and
            // data from c[11].
            const int x = LE2(c, 6), y = LE2(c, 8);
            const std::size_t k = static_cast<std::size_t>((x + 7) / 8) * static_cast<std::size_t>(y);
            if (c.size() - 11 < k)
                return fPapel.Faixa(U"LOGO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            // Defining a key that already exists replaces its logo.
            fEstado.logos[{c[3], c[4]}] = Cortar(DeRaster(c.substr(11, k), (x + 7) / 8, y, 1, 1), x);
            return;
        }
        case 69: { // kc1 kc2 x y: print a logo
            if (c.size() < 6)
                return fPapel.Faixa(U"LOGO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            // c[2] and c[3] are the key codes; c[4] and c[5] the scales, kept to 1..2.
            auto it = fEstado.logos.find({c[2], c[3]});
            if (it == fEstado.logos.end())
                return fPapel.Faixa(U"LOGO " + std::u32string{static_cast<unsigned char>(c[2]),
                                                              static_cast<unsigned char>(c[3])},
                                    false, TOvraPreviewMarca::Desconhecido, GS);
            return fPapel.Imprimir(Ampliar(it->second,
                                           std::clamp<int>(static_cast<unsigned char>(c[4]), 1, 2),
                                           std::clamp<int>(static_cast<unsigned char>(c[5]), 1, 2)));
        }
        case 65: // delete every logo
            fEstado.logos.clear();
            return;
        case 66: // kc1 kc2: delete one
            if (c.size() >= 4)
                fEstado.logos.erase({c[2], c[3]});
            return;
        case 68:
        case 113:
            return fPapel.Faixa(U"GRÁFICO EM COLUNAS", false, TOvraPreviewMarca::Desconhecido, GS);
        default:
            return; // capacities, key-code lists, densities: answers or settings, nothing printed
        }
    }

    // GS ( k: cn fn ...; the QR code (cn 49) is drawn; other symbols print as a mark.
    void Simbolo(std::string_view c) {
        if (c.size() < 2)
            return;
        const unsigned char cn = static_cast<unsigned char>(c[0]), fn = static_cast<unsigned char>(c[1]);
        // Symbols other than QR print a mark only when asked to print (fn 81); their settings are
        // read past.
        if (cn != 49) {
            if (fn == 81)
                fPapel.Faixa(U"SÍMBOLO " + Numero(cn), false, TOvraPreviewMarca::Desconhecido, GS);
            return;
        }
        switch (fn) {
        case 67:
            // Module sizes outside 1..16 keep the current one.
            if (c.size() >= 3 && c[2] >= 1 && c[2] <= 16)
                fEstado.moduloQr = c[2];
            return;
        case 69:
            // '0'..'3' become levels 0..3, L to H.
            if (c.size() >= 3 && c[2] >= 48 && c[2] <= 51)
                fEstado.nivelQr = c[2] - 48;
            return;
        case 80:
            // The data starts after cn, fn and m.
            fEstado.dadosQr = c.size() >= 3 ? std::string(c.substr(3)) : std::string();
            return;
        case 81:
            // Printing does not clear the stored data, so a second print draws the same code.
            return fCtx.Qr(GS);
        default:
            return;
        }
    }

    // Declared in this order because the constructor hands fPapel and fEstado to the two members
    // after them.
    TOvraPreviewPapel fPapel;
    TOvraPreviewLeitura fLer;
    TOvraPreviewEstado fEstado;
    TOvraPreviewContexto fCtx;
    // The maker's own commands, read before ESC/POS's; none for ESC/POS itself.
    std::unique_ptr<TOvraPreviewLeitorDialeto> fDialeto;
};

} // namespace

void TOvraPreviewLeitura::Truncado() {
    // Example: 20 bytes left from the command's start gives 16 byte marks and a "+4 BYTES" band.
    constexpr std::size_t kMostrados = 16;
    const std::size_t resto = dados.size() - inicio;
    for (std::size_t i = 0; i < std::min(resto, kMostrados); ++i)
        fPapel.MarcaByte(static_cast<unsigned char>(dados[inicio + i]));
    if (resto > kMostrados)
        fPapel.Faixa(U"+" + Numero(resto - kMostrados) + U" BYTES", false);
    // Reading ends here, because the command's length is no longer known.
    pos = dados.size();
}

void TOvraPreviewLeitura::Desconhecido() {
    // Only the first byte is marked. Reading resumes after it, so the command's other bytes are
    // read again as text or commands.
    fPapel.MarcaByte(static_cast<unsigned char>(dados[inicio]));
    pos = inicio + 1;
}

void TOvraPreviewEstado::Zerar() {
    estilo = TOvraEstiloTexto{};
    pagina = platform::CodePage::cp437;
    utf8 = false;
    tabs.clear();
    // Default stops every 8 columns, 32 of them, up to 256.
    for (int t = 8; t <= 32 * 8; t += 8)
        tabs.push_back(t);
    posicaoHri = 0;
    hriFonteB = false;
    alturaBarras = 162;
    moduloBarras = 3;
    moduloQr = 3;
    nivelQr = 0;
    dadosQr.clear();
    // The graphics buffer is emptied, but GS * pictures, FS q logos and keyed logos are kept.
    graficoBuffer.reset();
}

void TOvraPreviewContexto::Zerar() {
    // State first, then paper.
    estado.Zerar();
    papel.Zerar();
}

void TOvraPreviewContexto::Mostrar(const TOvraSimbolo& s, unsigned char comando) {
    // A refused symbol prints its label as a mark tagged with the command byte.
    if (s.imagem)
        papel.Imprimir(*s.imagem);
    else
        papel.Faixa(s.erro, false, TOvraPreviewMarca::Desconhecido, comando);
}

void TOvraPreviewContexto::Barras(unsigned char tipo, std::string_view dados, unsigned char comando) {
    // The current GS H, GS f, GS h and GS w settings apply; the width limit is the paper's area.
    Mostrar(DesenharBarras(
                {tipo, dados, estado.moduloBarras, estado.alturaBarras, estado.posicaoHri, estado.hriFonteB},
                Tabela(estado.pagina), papel.AreaLargura()),
            comando);
}

void TOvraPreviewContexto::Qr(unsigned char comando) {
    // Uses the data last stored by function 80.
    Mostrar(DesenharQr(estado.dadosQr, estado.moduloQr, estado.nivelQr, papel.AreaLargura()), comando);
}

TOvraPreviewImagem DecodificarEscPos(std::string_view bytes, int largura, TOvraPreviewDialeto dialeto) {
    // The decoder is built and used for this one call only.
    return Decodificador(bytes, largura, dialeto).Renderizar();
}

} // namespace preview
