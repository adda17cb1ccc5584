#include "OvraPreview.h"

#include "OvraEscPosBytes.h"
#include "OvraPreviewFonte.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace preview {

const std::uint16_t* TOvraFonteBitmap::Glifo(char32_t c) const {
    const char32_t* fim = Codigos + Quantos;
    const char32_t* p = std::lower_bound(Codigos, fim, c);
    if (p == fim || *p != c)
        return nullptr;
    return Linhas + static_cast<std::size_t>(p - Codigos) * static_cast<std::size_t>(Altura);
}

namespace {

using namespace escpos::controle;

// The printer's default line spacing, 1/6 inch at 180 dots an inch.
constexpr int kEspacoPadrao = 30;
// The label of a mark the preview adds (a cut, a drawer kick) is drawn in font B with this much room.
constexpr int kAlturaFaixa = 21;
// Print stops this far down the paper: the rows below, to kAlturaMaxima, are kept for the band that
// says where and how much was left undrawn.
constexpr int kAlturaUtil = kAlturaMaxima - kAlturaFaixa;

// What each byte of a code page is, as a character; built once a page.
using TabelaPagina = std::array<char32_t, 256>;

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

const TabelaPagina& Tabela(platform::CodePage pagina) {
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

// ESC t n: the tables our command sets select.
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

// A picture one byte a dot, 1 black; the pieces of a line and the symbols are drawn in it first.
struct Bitmap {
    int largura = 0;
    int altura = 0;
    std::vector<std::uint8_t> pontos;

    Bitmap() = default;
    Bitmap(int l, int a)
        : largura(l), altura(a), pontos(static_cast<std::size_t>(l) * static_cast<std::size_t>(a), 0) {}
    std::uint8_t& At(int x, int y) {
        return pontos[static_cast<std::size_t>(y) * static_cast<std::size_t>(largura) +
                      static_cast<std::size_t>(x)];
    }
    std::uint8_t At(int x, int y) const {
        return pontos[static_cast<std::size_t>(y) * static_cast<std::size_t>(largura) +
                      static_cast<std::size_t>(x)];
    }
};

// Rows of 1-bit dots (the layout of a raster command), each dot drawn sx by sy.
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

// Columns of `bytesPorColuna` bytes each, the top dot in the highest bit, each dot drawn sx by sy.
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

int Escala(unsigned char m, int bit) {
    return ((m & 0x0F) & bit) ? 2 : 1;
}

std::uint16_t LE2(std::string_view s, std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1])
                                                                             << 8);
}

// The readable text of a Code 128 command's data: "{A", "{B", "{C" choose the code set, "{{" is a
// brace, the other "{x" are function codes with no text; in code set C each byte is two digits.
// Data that chooses no code set is read as code set B.
std::optional<std::string> TextoCode128(std::string_view d) {
    std::string r;
    char conjunto = 'B';
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (d[i] == '{' && i + 1 < d.size()) {
            const char c = d[++i];
            if (c == 'A' || c == 'B' || c == 'C')
                conjunto = c;
            else if (c == '{')
                r += '{';
            continue;
        }
        if (conjunto == 'C') {
            const auto v = static_cast<unsigned char>(d[i]);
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
    if (texto.size() != semDigito ||
        !std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return texto;
    int soma = 0;
    for (std::size_t i = 0; i < texto.size(); ++i)
        soma += (texto[texto.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return texto + static_cast<char>('0' + (10 - soma % 10) % 10);
}

std::wstring Largo(std::string_view s) {
    std::wstring r;
    r.reserve(s.size());
    for (char c : s)
        r += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return r;
}

class Renderizador {
public:
    explicit Renderizador(int largura) : fLargura(std::clamp(largura, 64, 2048)) {
        fImagem.Largura = fLargura;
        Zerar();
    }

    TOvraPreviewImagem Renderizar(std::string_view bytes) {
        fDados = bytes;
        fPos = 0;
        while (fPos < fDados.size() && !fCheio)
            Comando();
        // What is still held at the end is drawn (a printer would print it with the next receipt).
        if (fPadrao)
            ImprimirPagina(true);
        ImprimirLinha(false, 0);
        if (fCheio)
            MarcarFimDoPapel();
        // Only the rows drawn on were kept while drawing; the blank paper below them is added once.
        fImagem.Altura = std::max(fY, 1);
        fImagem.Pontos.resize(static_cast<std::size_t>(fImagem.Altura) * fImagem.BytesPorLinha(), 0);
        return std::move(fImagem);
    }

private:
    // ---- Reading the input: every read is checked against its end. --------------------------------

    bool Tem(std::size_t n) const { return fDados.size() - fPos >= n; }
    unsigned char Byte(std::size_t deslocamento) const {
        return static_cast<unsigned char>(fDados[fPos + deslocamento]);
    }

    // The command at fInicio needs more bytes than the input has: its bytes are shown and reading
    // ends.
    void Truncado() {
        constexpr std::size_t kMostrados = 16;
        const std::size_t resto = fDados.size() - fInicio;
        for (std::size_t i = 0; i < std::min(resto, kMostrados); ++i)
            MarcaByte(static_cast<unsigned char>(fDados[fInicio + i]));
        if (resto > kMostrados)
            Faixa(U"+" + Numero(resto - kMostrados) + U" BYTES", false);
        fPos = fDados.size();
    }

    // The command at fInicio is not one this renderer knows: its first byte is shown and reading
    // goes on with the next, which then prints as what it is.
    void Desconhecido() {
        MarcaByte(static_cast<unsigned char>(fDados[fInicio]));
        fPos = fInicio + 1;
    }

    void Comando() {
        fInicio = fPos;
        const unsigned char b = Byte(0);
        ++fPos;
        if (b >= 0x20) {
            Caractere(Tabela(fPagina)[b]);
            return;
        }
        switch (b) {
        case LF:
            ImprimirLinha(true, fEspacoLinha);
            return;
        case CR:
            return; // with automatic line feed off, as our printers are set, CR does nothing
        case HT:
            Tabulacao();
            return;
        case FF:
            if (fPadrao)
                ImprimirPagina(true);
            else
                ImprimirLinha(false, 0);
            return;
        case SI:
            fFonteB = true;
            return;
        case DC2:
            fFonteB = false;
            return;
        case CAN:
            LimparLinha();
            if (fPadrao)
                NovaPagina();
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
            return Desconhecido();
        }
    }

    // A command with one parameter byte: the byte goes to `acao`, or the command was cut short.
    template <typename Acao> void Parametro(Acao&& acao) {
        if (!Tem(1))
            return Truncado();
        const unsigned char n = Byte(0);
        ++fPos;
        acao(n);
    }

    void Esc() {
        if (!Tem(1))
            return Truncado();
        const unsigned char c = Byte(0);
        ++fPos;
        switch (c) {
        case '@':
            LimparLinha();
            if (fPadrao)
                SairDaPagina();
            Zerar();
            return;
        case '!':
            return Parametro([&](unsigned char n) {
                fFonteB = n & 0x01;
                fNegrito = n & 0x08;
                fAlturaMult = (n & 0x10) ? 2 : 1;
                fLarguraMult = (n & 0x20) ? 2 : 1;
                fSublinhado = (n & 0x80) ? 1 : 0;
            });
        case 'E':
        case 'G':
            return Parametro([&](unsigned char n) { fNegrito = n & 0x01; });
        case '-':
            return Parametro(
                [&](unsigned char n) { fSublinhado = (n & 0x0F) > 2 ? fSublinhado : (n & 0x0F); });
        case 'M':
            return Parametro([&](unsigned char n) { fFonteB = (n & 0x0F) != 0; });
        case 'a':
            return Parametro(
                [&](unsigned char n) { fAlinhamento = (n & 0x0F) > 2 ? fAlinhamento : (n & 0x0F); });
        case '2':
            fEspacoLinha = kEspacoPadrao;
            return;
        case '3':
            return Parametro([&](unsigned char n) { fEspacoLinha = n; });
        case ' ':
            return Parametro([&](unsigned char n) { fEspacoDireita = n; });
        case 't':
            return Parametro([&](unsigned char n) {
                if (auto p = PaginaDoComando(n))
                    fPagina = *p;
                else
                    Faixa(U"TABELA DE CARACTERES " + Numero(n), false, TOvraPreviewMarca::Desconhecido, n);
            });
        case 'd':
            return Parametro([&](unsigned char n) {
                ImprimirLinha(false, 0);
                Avancar(n * fEspacoLinha);
            });
        case 'J':
            return Parametro([&](unsigned char n) { ImprimirLinha(true, n); });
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
            return Parametro([](unsigned char) {});
        case 'c':
            if (!Tem(2))
                return Truncado();
            fPos += 2;
            return;
        case 'p':
            if (!Tem(3))
                return Truncado();
            {
                const int gaveta = (Byte(0) & 0x01) + 1;
                fPos += 3;
                Faixa(U"GAVETA " + Numero(gaveta), false, TOvraPreviewMarca::Gaveta, gaveta);
            }
            return;
        case 'B':
            if (!Tem(2))
                return Truncado();
            fPos += 2;
            Faixa(U"BIPE", false, TOvraPreviewMarca::Bipe);
            return;
        case 'i':
            return Corte(true);
        case 'm':
            return Corte(false);
        case '$':
            if (!Tem(2))
                return Truncado();
            fX = std::min<int>(LE2(fDados, fPos), AreaLargura());
            fPos += 2;
            return;
        case '\\':
            if (!Tem(2))
                return Truncado();
            fX = std::clamp(fX + static_cast<std::int16_t>(LE2(fDados, fPos)), 0, AreaLargura());
            fPos += 2;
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
            return EntrarNaPagina();
        case 'S':
            if (fPadrao)
                SairDaPagina();
            return;
        case FF:
            if (fPadrao)
                ImprimirPagina(false);
            return;
        case 'T':
            return Parametro([](unsigned char) {});
        case 'W':
            if (!Tem(8))
                return Truncado();
            fPaginaX = LE2(fDados, fPos);
            fPaginaY = LE2(fDados, fPos + 2);
            fPaginaL = LE2(fDados, fPos + 4);
            fPaginaA = LE2(fDados, fPos + 6);
            fPos += 8;
            if (fPadrao) {
                ImprimirLinha(false, 0);
                AplicarAreaDaPagina();
            }
            return;
        default:
            return Desconhecido();
        }
    }

    void Gs() {
        if (!Tem(1))
            return Truncado();
        const unsigned char c = Byte(0);
        ++fPos;
        switch (c) {
        case '!':
            return Parametro([&](unsigned char n) {
                fLarguraMult = ((n >> 4) & 0x07) + 1;
                fAlturaMult = (n & 0x07) + 1;
            });
        case 'B':
            return Parametro([&](unsigned char n) { fInvertido = n & 0x01; });
        case 'H':
            return Parametro([&](unsigned char n) { fPosicaoHri = n & 0x03; });
        case 'f':
            return Parametro([&](unsigned char n) { fHriFonteB = (n & 0x0F) == 1; });
        case 'h':
            return Parametro([&](unsigned char n) { fAlturaBarras = std::max<int>(n, 1); });
        case 'w':
            return Parametro([&](unsigned char n) {
                if (n >= 1 && n <= 6)
                    fModuloBarras = n;
            });
        case 'I':
        case 'r':
        case 'a':
        case 'b':
        case 'E':
            return Parametro([](unsigned char) {});
        case 'L':
        case 'W':
        case '$':
        case '\\':
        case 'P':
            if (!Tem(2))
                return Truncado();
            // The left margin and the area's width belong to the standard mode; the vertical position
            // to page mode.
            if (c == 'L' && !fPadrao)
                fMargem = std::min<int>(LE2(fDados, fPos), fLargura - 8);
            else if (c == 'W' && !fPadrao)
                fAreaLargura = LE2(fDados, fPos);
            else if (c == '$' && fPadrao) {
                // What is already in the line stays where it was; the horizontal position holds.
                const int x = fX;
                if (fPecasUsadas > 0)
                    ImprimirLinha(false, 0);
                fX = x;
                fY = std::min(fPaginaY + LE2(fDados, fPos), kAlturaUtil);
            }
            fPos += 2;
            return;
        case 'V':
            return Parametro([&](unsigned char m) {
                if (m == 65 || m == 66) {
                    if (!Tem(1))
                        return Truncado();
                    const unsigned char n = Byte(0);
                    ++fPos;
                    ImprimirLinha(false, 0);
                    Avancar(n);
                    return Corte(m == 65);
                }
                if (m == 0 || m == 48)
                    return Corte(true);
                if (m == 1 || m == 49)
                    return Corte(false);
                return Desconhecido();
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
            return Parametro([&](unsigned char m) {
                if (fImagemGs)
                    Imprimir(Ampliar(*fImagemGs, Escala(m, 1), Escala(m, 2)));
                else
                    Faixa(U"IMAGEM NÃO DEFINIDA", false, TOvraPreviewMarca::Desconhecido, GS);
            });
        default:
            return Desconhecido();
        }
    }

    void Fs() {
        if (!Tem(1))
            return Truncado();
        const unsigned char c = Byte(0);
        ++fPos;
        switch (c) {
        case 'p': {
            if (!Tem(2))
                return Truncado();
            const int n = Byte(0);
            const unsigned char m = Byte(1);
            fPos += 2;
            auto it = fImagensFs.find(n);
            if (it == fImagensFs.end())
                return Faixa(U"LOGO " + Numero(n), false, TOvraPreviewMarca::Desconhecido, FS);
            return Imprimir(Ampliar(it->second, Escala(m, 1), Escala(m, 2)));
        }
        case 'q':
            return DefinirImagensFs();
        case '&':
        case '.':
            return;
        case '!':
        case '-':
        case 'C':
        case 'W':
            if (!Tem(1))
                return Truncado();
            ++fPos;
            return;
        case 'S':
            if (!Tem(2))
                return Truncado();
            fPos += 2;
            return;
        default:
            return Desconhecido();
        }
    }

    // Real-time requests: answered by the printer, nothing printed.
    void Dle() {
        if (!Tem(2))
            return Truncado();
        const unsigned char c = Byte(0), n = Byte(1);
        if (c == EOT || c == ENQ) {
            fPos += 2;
            if (c == EOT && (n == 7 || n == 8)) {
                if (!Tem(1))
                    return Truncado();
                ++fPos;
            }
            return;
        }
        if (c == DC4 && (n == 1 || n == 2)) {
            if (!Tem(4))
                return Truncado();
            const int gaveta = (Byte(2) & 0x01) + 1;
            fPos += 4;
            if (n == 1)
                Faixa(U"GAVETA " + Numero(gaveta), false, TOvraPreviewMarca::Gaveta, gaveta);
            return;
        }
        return Desconhecido();
    }

    // ---- Text. -------------------------------------------------------------------------------------

    const TOvraFonteBitmap& Fonte() const { return fFonteB ? FonteB() : FonteA(); }
    int AreaLargura() const {
        const int disponivel = fLargura - fMargem;
        return fAreaLargura > 0 ? std::min(fAreaLargura, disponivel) : disponivel;
    }

    void Caractere(char32_t c) {
        const TOvraFonteBitmap& f = Fonte();
        const int lw = fLarguraMult, lh = fAlturaMult;
        const int w = (f.Largura + fEspacoDireita) * lw, h = f.Altura * lh;
        const std::uint16_t* g = f.Glifo(c);
        if (g && !fInvertido) {
            Peca& peca = NovaPecaGlifo(w, h);
            peca.glifo = g;
            peca.fonte = &f;
            peca.lw = lw;
            peca.lh = lh;
            peca.sublinhado = fSublinhado;
            peca.negrito = fNegrito;
            return;
        }
        // Reverse print: the cell starts black and the character is drawn white.
        const std::uint8_t tinta = fInvertido ? 0 : 1;
        Bitmap& p = NovaPeca(w, h, true, fInvertido ? 1 : 0);
        for (int y = 0; y < f.Altura; ++y) {
            unsigned linha;
            if (g) {
                linha = g[y];
                if (fNegrito)
                    linha |= linha >> 1;
            } else {
                // A character the font lacks: an empty box in its cell.
                const unsigned borda = (1u << (f.Largura - 2)) | 2u;
                linha = (y == 3 || y == f.Altura - 4) ? ((1u << (f.Largura - 1)) - 2u)
                        : (y > 3 && y < f.Altura - 4) ? borda
                                                      : 0;
            }
            for (int x = 0; x < f.Largura; ++x)
                if (linha & (1u << (f.Largura - 1 - x)))
                    for (int j = 0; j < lh; ++j)
                        for (int i = 0; i < lw; ++i)
                            p.At(x * lw + i, y * lh + j) = tinta;
        }
        for (int k = 0; k < fSublinhado; ++k)
            for (int x = 0; x < w; ++x)
                p.At(x, h - 1 - k) = tinta;
    }

    void Tabulacao() {
        const int coluna = Fonte().Largura + fEspacoDireita;
        for (int t : fTabs) {
            const int x = t * coluna;
            if (x > fX) {
                if (x <= AreaLargura())
                    fX = x;
                return;
            }
        }
    }

    void Tabulacoes() {
        fTabs.clear();
        int anterior = 0;
        while (true) {
            if (!Tem(1))
                return Truncado();
            const unsigned char n = Byte(0);
            ++fPos;
            if (n == NUL)
                return;
            // Stops must grow; past 32 of them the printer reads on as print data.
            if (n <= anterior || fTabs.size() == 32) {
                fPos = fPos - 1;
                return;
            }
            fTabs.push_back(n);
            anterior = n;
        }
    }

    // ESC & y c1 c2 [x d1...d(y*x)]...: user-defined characters. Read past; the preview draws the
    // resident font.
    void DefinirCaracteres() {
        if (!Tem(3))
            return Truncado();
        const int y = Byte(0), c1 = Byte(1), c2 = Byte(2);
        fPos += 3;
        for (int c = c1; c <= c2; ++c) {
            if (!Tem(1))
                return Truncado();
            const std::size_t x = Byte(0);
            ++fPos;
            if (!Tem(x * static_cast<std::size_t>(y)))
                return Truncado();
            fPos += x * static_cast<std::size_t>(y);
        }
    }

    // ---- The line being gathered and the paper. ----------------------------------------------------

    // A piece of the line: a picture, or (the common case, drawn straight onto the paper) a glyph of
    // the font with its print modes; `imagem` then holds only its size.
    struct Peca {
        int x;
        Bitmap imagem;
        const std::uint16_t* glifo = nullptr;
        const TOvraFonteBitmap* fonte = nullptr;
        int lw = 1, lh = 1, sublinhado = 0;
        bool negrito = false;
    };

    Peca& NovaPecaGlifo(int w, int h) {
        NovaPeca(w, h, false);
        return fPecas[fPecasUsadas - 1];
    }

    Bitmap& NovaPeca(int w, int h, bool comPontos = true, std::uint8_t fundo = 0) {
        if (fX + w > AreaLargura() && fX > 0)
            ImprimirLinha(true, fEspacoLinha);
        if (fPecasUsadas == fPecas.size())
            fPecas.emplace_back();
        if (fPecasUsadas == 0)
            fInicioLinha = fInicio;
        Peca& p = fPecas[fPecasUsadas++];
        p.x = fX;
        p.imagem.largura = w;
        p.imagem.altura = h;
        p.glifo = nullptr;
        if (comPontos)
            p.imagem.pontos.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fundo);
        fX += w;
        return p.imagem;
    }

    void LimparLinha() {
        fPecasUsadas = 0;
        fX = 0;
    }

    // Prints the gathered line; the paper then moves on by `avanco` dots or by the line's height,
    // whichever is more. An empty line moves the paper only when `alimentar` says so.
    void ImprimirLinha(bool alimentar, int avanco) {
        if (fPecasUsadas == 0 && fX == 0) {
            if (alimentar)
                Avancar(avanco);
            return;
        }
        int altura = 0;
        for (std::size_t i = 0; i < fPecasUsadas; ++i)
            altura = std::max(altura, fPecas[i].imagem.altura);
        const int deslocamento = fMargem + Alinhar(fX);
        if (!Garantir(fY + altura))
            PapelAcabou(fInicioLinha);
        for (std::size_t i = 0; i < fPecasUsadas; ++i) {
            const Peca& p = fPecas[i];
            if (p.glifo)
                DesenharGlifo(p, deslocamento + p.x, fY + altura - p.imagem.altura);
            else
                Desenhar(p.imagem, deslocamento + p.x, fY + altura - p.imagem.altura);
        }
        LimparLinha();
        Avancar(std::max(avanco, altura));
    }

    int Alinhar(int largura) const {
        const int sobra = std::max(AreaLargura() - largura, 0);
        return fAlinhamento == 1 ? sobra / 2 : fAlinhamento == 2 ? sobra : 0;
    }

    void Avancar(int pontos) {
        fY += pontos;
        if (fY > kAlturaUtil) {
            fY = kAlturaUtil;
            PapelAcabou(fInicio);
        }
    }

    // The input from byte `desde` on did not fit on the paper: reading stops, and what is not drawn
    // is counted from the earliest such byte.
    void PapelAcabou(std::size_t desde) {
        fCheio = true;
        fNaoDesenhadoDesde = std::min(fNaoDesenhadoDesde, desde);
    }

    // The sheet holds the rows drawn on so far, never more: blank paper fed past them costs nothing
    // until the end. Grows it to `linhas` rows, or to the paper's end; false when they do not all fit.
    bool Garantir(int linhas) {
        const std::size_t necessario =
            static_cast<std::size_t>(std::min(linhas, kAlturaUtil)) * fImagem.BytesPorLinha();
        if (fImagem.Pontos.size() < necessario) {
            if (fImagem.Pontos.capacity() < necessario)
                fImagem.Pontos.reserve(std::max(necessario, fImagem.Pontos.capacity() * 2));
            fImagem.Pontos.resize(necessario, 0);
        }
        return linhas <= kAlturaUtil;
    }

    // The rows of the sheet so far; drawing below them is what did not fit, and is left out.
    int LinhasDaFolha() const { return static_cast<int>(fImagem.Pontos.size() / fImagem.BytesPorLinha()); }

    void Ponto(std::uint8_t* linha, int px) {
        if (px >= 0 && px < fLargura)
            linha[px / 8] |= static_cast<std::uint8_t>(0x80 >> (px % 8));
    }

    void DesenharGlifo(const Peca& p, int x0, int y0) {
        const std::size_t bpl = fImagem.BytesPorLinha();
        const TOvraFonteBitmap& f = *p.fonte;
        const int linhas = LinhasDaFolha();
        if (y0 < linhas)
            fPrimeiraLinha = std::min(fPrimeiraLinha, y0);
        for (int y = 0; y < f.Altura; ++y) {
            unsigned bits = p.glifo[y];
            if (p.negrito)
                bits |= bits >> 1;
            if (!bits)
                continue;
            for (int j = 0; j < p.lh && y0 + y * p.lh + j < linhas; ++j) {
                std::uint8_t* linha =
                    fImagem.Pontos.data() + static_cast<std::size_t>(y0 + y * p.lh + j) * bpl;
                for (int x = 0; x < f.Largura; ++x)
                    if (bits & (1u << (f.Largura - 1 - x)))
                        for (int i = 0; i < p.lw; ++i)
                            Ponto(linha, x0 + x * p.lw + i);
            }
        }
        for (int k = 0; k < p.sublinhado; ++k) {
            if (y0 + p.imagem.altura - 1 - k >= linhas)
                continue;
            std::uint8_t* linha =
                fImagem.Pontos.data() + static_cast<std::size_t>(y0 + p.imagem.altura - 1 - k) * bpl;
            for (int x = 0; x < p.imagem.largura; ++x)
                Ponto(linha, x0 + x);
        }
    }

    void Desenhar(const Bitmap& b, int x0, int y0) {
        const std::size_t bpl = fImagem.BytesPorLinha();
        const int linhas = std::min(b.altura, LinhasDaFolha() - y0);
        if (linhas > 0)
            fPrimeiraLinha = std::min(fPrimeiraLinha, y0);
        // Only the columns that fall on the paper are looked at: a piece can be far wider.
        const int xInicio = std::max(0, -x0), xFim = std::min(b.largura, fLargura - x0);
        for (int y = 0; y < linhas; ++y) {
            std::uint8_t* linha = fImagem.Pontos.data() + static_cast<std::size_t>(y0 + y) * bpl;
            const std::uint8_t* origem =
                b.pontos.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.largura);
            // Run by run: most of a piece is one colour, and the library's byte search finds where
            // each run ends far faster than a look at every dot.
            for (int x = xInicio; x < xFim;) {
                const void* preto = std::memchr(origem + x, 1, static_cast<std::size_t>(xFim - x));
                if (!preto)
                    break;
                const int inicio = static_cast<int>(static_cast<const std::uint8_t*>(preto) - origem);
                const void* branco = std::memchr(origem + inicio, 0, static_cast<std::size_t>(xFim - inicio));
                x = branco ? static_cast<int>(static_cast<const std::uint8_t*>(branco) - origem) : xFim;
                Pintar(linha, x0 + inicio, x0 + x);
            }
        }
    }

    // Blackens the dots [de, ate) of a row of the sheet: a mask for the bytes at each end, whole bytes
    // between them.
    static void Pintar(std::uint8_t* linha, int de, int ate) {
        if (de >= ate)
            return;
        const int primeiro = de / 8, ultimo = (ate - 1) / 8;
        const auto inicio = static_cast<std::uint8_t>(0xFF >> (de % 8));
        const auto fim = static_cast<std::uint8_t>(0xFF << (7 - (ate - 1) % 8));
        if (primeiro == ultimo) {
            linha[primeiro] |= inicio & fim;
            return;
        }
        linha[primeiro] |= inicio;
        std::memset(linha + primeiro + 1, 0xFF, static_cast<std::size_t>(ultimo - primeiro - 1));
        linha[ultimo] |= fim;
    }

    // A picture printed on lines of its own (a raster, a logo, a symbol), aligned as text is.
    void Imprimir(const Bitmap& b) {
        ImprimirLinha(false, 0);
        if (b.altura == 0)
            return;
        if (!Garantir(fY + b.altura))
            PapelAcabou(fInicio);
        Desenhar(b, fMargem + Alinhar(b.largura), fY);
        Avancar(b.altura);
    }

    static Bitmap Ampliar(const Bitmap& b, int sx, int sy) {
        if (sx == 1 && sy == 1)
            return b;
        Bitmap r(b.largura * sx, b.altura * sy);
        for (int y = 0; y < r.altura; ++y)
            for (int x = 0; x < r.largura; ++x)
                r.At(x, y) = b.At(x / sx, y / sy);
        return r;
    }

    // ---- Page mode: the page is drawn on a sheet of its own and laid on the paper when printed. -----

    struct Padrao {
        TOvraPreviewImagem imagem;
        int primeiraLinha;
        int y;
        int margem;
        int areaLargura;
    };

    void EntrarNaPagina() {
        if (fPadrao)
            return;
        ImprimirLinha(false, 0);
        fPadrao = Padrao{std::move(fImagem), fPrimeiraLinha, fY, fMargem, fAreaLargura};
        fInicioPagina = fInicio;
        NovaPagina();
    }

    void NovaPagina() {
        fImagem = TOvraPreviewImagem{};
        fImagem.Largura = fLargura;
        fPrimeiraLinha = kNenhumaLinha;
        AplicarAreaDaPagina();
    }

    void AplicarAreaDaPagina() {
        fMargem = std::min(fPaginaX, fLargura - 8);
        fAreaLargura = fPaginaL;
        fY = std::min(fPaginaY, kAlturaUtil);
        fX = 0;
    }

    // Back to the paper; the page is laid on it first unless it is discarded.
    void SairDaPagina(bool imprimir = false) {
        LimparLinha();
        TOvraPreviewImagem pagina = std::move(fImagem);
        const int usado = fY, primeira = fPrimeiraLinha;
        fImagem = std::move(fPadrao->imagem);
        fPrimeiraLinha = fPadrao->primeiraLinha;
        fY = fPadrao->y;
        fMargem = fPadrao->margem;
        fAreaLargura = fPadrao->areaLargura;
        fPadrao.reset();
        if (!imprimir)
            return;
        // A page whose area was given prints the whole area; otherwise down to its last line. Only its
        // rows drawn on are laid: the rest is blank paper.
        const int altura = std::min(fPaginaA > 0 ? fPaginaY + fPaginaA : usado, kAlturaUtil);
        if (fY + altura > kAlturaUtil)
            PapelAcabou(fInicioPagina);
        const std::size_t bpl = fImagem.BytesPorLinha();
        const int desenhadas = std::min(altura, static_cast<int>(pagina.Pontos.size() / bpl));
        if (desenhadas > primeira) {
            Garantir(fY + desenhadas);
            const int fim = std::min(desenhadas, LinhasDaFolha() - fY);
            const std::vector<std::uint8_t> vazia(bpl, 0);
            for (int y = primeira; y < fim; ++y) {
                const std::uint8_t* origem = pagina.Pontos.data() + static_cast<std::size_t>(y) * bpl;
                if (std::memcmp(origem, vazia.data(), bpl) == 0)
                    continue; // a blank row of the page leaves the paper as it is
                std::uint8_t* destino = fImagem.Pontos.data() + static_cast<std::size_t>(fY + y) * bpl;
                for (std::size_t i = 0; i < bpl; ++i)
                    destino[i] |= origem[i];
            }
        }
        std::vector<TOvraPreviewMarca> fora;
        for (TOvraPreviewMarca m : pagina.Marcas) {
            if (m.y >= altura) {
                fora.push_back(m);
                continue;
            }
            // The paper stops at its height limit, and a mark near the bottom of a tall page stops
            // with it.
            m.y = std::min(m.y + fY, kAlturaUtil);
            fImagem.Marcas.push_back(m);
        }
        Avancar(altura);
        // Marks of what fell below the page's area are not lost with it: a band after the page
        // counts them, and they are kept at its row.
        if (!fora.empty()) {
            Faixa(U"FORA DA PÁGINA: " + Numero(fora.size()), false);
            fImagem.Marcas.pop_back();
            for (TOvraPreviewMarca m : fora) {
                m.y = std::max(fY - kAlturaFaixa, 0);
                fImagem.Marcas.push_back(m);
            }
        }
    }

    // FF prints the page and leaves page mode; ESC FF prints it and starts a new one.
    void ImprimirPagina(bool sair) {
        ImprimirLinha(false, 0);
        SairDaPagina(true);
        if (!sair)
            EntrarNaPagina();
    }

    // ---- Marks. ------------------------------------------------------------------------------------

    static std::u32string Numero(std::size_t n) {
        std::u32string r;
        do {
            r.insert(r.begin(), static_cast<char32_t>(U'0' + n % 10));
            n /= 10;
        } while (n);
        return r;
    }

    // Writes `texto` in font B into `b` at (x0, y0), black or (invertido) white.
    static void Escrever(Bitmap& b, int x0, int y0, std::u32string_view texto, bool branco) {
        const TOvraFonteBitmap& f = FonteB();
        for (std::size_t k = 0; k < texto.size(); ++k) {
            const std::uint16_t* g = f.Glifo(texto[k]);
            if (!g)
                continue;
            for (int y = 0; y < f.Altura; ++y)
                for (int x = 0; x < f.Largura; ++x) {
                    const int px = x0 + static_cast<int>(k) * f.Largura + x, py = y0 + y;
                    if ((g[y] & (1u << (f.Largura - 1 - x))) && px >= 0 && px < b.largura && py >= 0 &&
                        py < b.altura)
                        b.At(px, py) = branco ? 0 : 1;
                }
        }
    }

    // A byte no command explains, in the line where it came: its value in hexadecimal, white on black.
    void MarcaByte(unsigned char byte) {
        static constexpr char32_t kHex[] = U"0123456789ABCDEF";
        const std::u32string texto{kHex[byte >> 4], kHex[byte & 0x0F]};
        const int w = 2 * FonteB().Largura + 4;
        Bitmap& p = NovaPeca(w, FonteB().Altura + 2);
        std::fill(p.pontos.begin(), p.pontos.end(), 1);
        Escrever(p, 2, 1, texto, true);
        fImagem.Marcas.push_back({TOvraPreviewMarca::Desconhecido, fY, byte});
    }

    // A band across the paper for something the printer does rather than prints: a dashed line with
    // its name for a cut, its name white on black for the rest.
    void Faixa(std::u32string_view rotulo, bool tracejada,
               TOvraPreviewMarca::Tipo tipo = TOvraPreviewMarca::Desconhecido, int numero = 0) {
        ImprimirLinha(false, 0);
        fImagem.Marcas.push_back({tipo, fY, numero});
        const Bitmap b = DesenharFaixa(rotulo, tracejada, !tracejada);
        if (!Garantir(fY + b.altura))
            PapelAcabou(fInicio);
        Desenhar(b, 0, fY);
        Avancar(b.altura);
    }

    // The band's picture: a dashed line across the paper, a label white on black, or both.
    Bitmap DesenharFaixa(std::u32string_view rotulo, bool tracejada, bool rotuloInvertido) const {
        Bitmap b(fLargura, kAlturaFaixa);
        const int larguraRotulo = std::min(static_cast<int>(rotulo.size()) * FonteB().Largura + 8, fLargura);
        const int x0 = (fLargura - larguraRotulo) / 2;
        if (tracejada)
            for (int x = 0; x < fLargura; ++x)
                if (x % 10 < 6 && (x < x0 || x >= x0 + larguraRotulo))
                    b.At(x, kAlturaFaixa / 2) = b.At(x, kAlturaFaixa / 2 + 1) = 1;
        if (rotuloInvertido)
            for (int y = 0; y < kAlturaFaixa; ++y)
                for (int x = x0; x < x0 + larguraRotulo; ++x)
                    b.At(x, y) = 1;
        Escrever(b, x0 + 4, 2, rotulo, rotuloInvertido);
        return b;
    }

    // The paper ran out before the input did: under the last row that fitted, a torn edge with the
    // count of the bytes left undrawn, in the rows kept for it.
    void MarcarFimDoPapel() {
        fImagem.BytesNaoDesenhados = fDados.size() - std::min(fNaoDesenhadoDesde, fDados.size());
        fImagem.Marcas.push_back({TOvraPreviewMarca::FimDoPapel, fY, 0});
        const Bitmap b =
            DesenharFaixa(U"PRÉVIA CORTADA: +" + Numero(fImagem.BytesNaoDesenhados) + U" BYTES", true, true);
        const std::size_t necessario = static_cast<std::size_t>(fY + b.altura) * fImagem.BytesPorLinha();
        if (fImagem.Pontos.size() < necessario)
            fImagem.Pontos.resize(necessario, 0);
        Desenhar(b, 0, fY);
        fY += b.altura;
    }

    void Corte(bool total) {
        Faixa(total ? U"CORTE TOTAL" : U"CORTE PARCIAL", true,
              total ? TOvraPreviewMarca::CorteTotal : TOvraPreviewMarca::CorteParcial);
    }

    // ---- Pictures. ---------------------------------------------------------------------------------

    // GS v 0 m xL xH yL yH d: rows of x bytes, y of them.
    void RasterGsV() {
        if (!Tem(6))
            return Truncado();
        if (Byte(0) != '0')
            return Desconhecido();
        const unsigned char m = Byte(1);
        const int x = LE2(fDados, fPos + 2), y = LE2(fDados, fPos + 4);
        const std::size_t k = static_cast<std::size_t>(x) * static_cast<std::size_t>(y);
        if (!Tem(6 + k))
            return Truncado();
        const std::string_view dados = fDados.substr(fPos + 6, k);
        fPos += 6 + k;
        Imprimir(DeRaster(dados, x, y, Escala(m, 1), Escala(m, 2)));
    }

    // ESC * m nL nH d: one band of columns, printed in the line like a character.
    void ImagemEmColunas() {
        if (!Tem(3))
            return Truncado();
        const unsigned char m = Byte(0);
        const int n = LE2(fDados, fPos + 1);
        int bytes, sx, sy;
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
            return Desconhecido();
        }
        const std::size_t k = static_cast<std::size_t>(n) * static_cast<std::size_t>(bytes);
        if (!Tem(3 + k))
            return Truncado();
        const Bitmap b = DeColunas(fDados.substr(fPos + 3, k), n, bytes, sx, sy);
        fPos += 3 + k;
        if (b.largura == 0)
            return;
        // Dots past the printable area are not printed.
        const int w = std::min(b.largura, AreaLargura());
        Bitmap& p = NovaPeca(w, b.altura);
        for (int y = 0; y < b.altura; ++y)
            for (int x = 0; x < w; ++x)
                p.At(x, y) = b.At(x, y);
    }

    // GS * x y d: a picture of x*8 columns of y bytes, kept for GS /.
    void DefinirImagemGs() {
        if (!Tem(2))
            return Truncado();
        const int x = Byte(0), y = Byte(1);
        const std::size_t k = static_cast<std::size_t>(x) * static_cast<std::size_t>(y) * 8;
        if (!Tem(2 + k))
            return Truncado();
        fImagemGs = DeColunas(fDados.substr(fPos + 2, k), x * 8, y, 1, 1);
        fPos += 2 + k;
    }

    // FS q n [xL xH yL yH d]...: logos in the printer's memory, numbered from 1, each x*8 columns of
    // y bytes. Defining them replaces all those defined before.
    void DefinirImagensFs() {
        if (!Tem(1))
            return Truncado();
        const int n = Byte(0);
        ++fPos;
        fImagensFs.clear();
        for (int i = 1; i <= n; ++i) {
            if (!Tem(4))
                return Truncado();
            const int x = LE2(fDados, fPos), y = LE2(fDados, fPos + 2);
            const std::size_t k = static_cast<std::size_t>(x) * static_cast<std::size_t>(y) * 8;
            if (!Tem(4 + k))
                return Truncado();
            fImagensFs[i] = DeColunas(fDados.substr(fPos + 4, k), x * 8, y, 1, 1);
            fPos += 4 + k;
        }
    }

    // ESC ( fn pL pH ...: of this family only the beep prints anything (a mark).
    void EscParenteses() {
        if (!Tem(3))
            return Truncado();
        const unsigned char fn = Byte(0);
        const std::size_t p = LE2(fDados, fPos + 1);
        if (!Tem(3 + p))
            return Truncado();
        fPos += 3 + p;
        if (fn == 'A')
            Faixa(U"BIPE", false, TOvraPreviewMarca::Bipe);
    }

    // GS ( fn pL pH ... and GS 8 L p1 p2 p3 p4 ...: framed commands; the graphics (L) and symbols (k)
    // are drawn, the rest read past.
    void GsParenteses(bool longo) {
        const std::size_t cabeca = longo ? 5 : 3;
        if (!Tem(cabeca))
            return Truncado();
        const unsigned char fn = Byte(0);
        if (longo && fn != 'L')
            return Desconhecido();
        std::size_t p = LE2(fDados, fPos + 1);
        if (longo)
            p |= static_cast<std::size_t>(LE2(fDados, fPos + 3)) << 16;
        if (!Tem(cabeca + p))
            return Truncado();
        const std::string_view corpo = fDados.substr(fPos + cabeca, p);
        fPos += cabeca + p;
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
            if (fGraficoBuffer)
                Imprimir(*fGraficoBuffer);
            fGraficoBuffer.reset();
            return;
        case 112: { // a bx by c xL xH yL yH d: a raster kept in the buffer
            if (c.size() < 10)
                return Faixa(U"GRÁFICO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            const int sx = std::clamp<int>(static_cast<unsigned char>(c[3]), 1, 2);
            const int sy = std::clamp<int>(static_cast<unsigned char>(c[4]), 1, 2);
            const int x = LE2(c, 6), y = LE2(c, 8);
            const std::size_t k = static_cast<std::size_t>((x + 7) / 8) * static_cast<std::size_t>(y);
            if (c.size() - 10 < k)
                return Faixa(U"GRÁFICO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            Bitmap b = DeRaster(c.substr(10, k), (x + 7) / 8, y, sx, sy);
            b = Cortar(b, x * sx);
            fGraficoBuffer = std::move(b);
            return;
        }
        case 67: { // a kc1 kc2 b xL xH yL yH c d: a logo kept by its key codes
            if (c.size() < 12)
                return Faixa(U"LOGO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            const int x = LE2(c, 6), y = LE2(c, 8);
            const std::size_t k = static_cast<std::size_t>((x + 7) / 8) * static_cast<std::size_t>(y);
            if (c.size() - 11 < k)
                return Faixa(U"LOGO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            fLogos[{c[3], c[4]}] = Cortar(DeRaster(c.substr(11, k), (x + 7) / 8, y, 1, 1), x);
            return;
        }
        case 69: { // kc1 kc2 x y: print a logo
            if (c.size() < 6)
                return Faixa(U"LOGO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            auto it = fLogos.find({c[2], c[3]});
            if (it == fLogos.end())
                return Faixa(U"LOGO " + std::u32string{static_cast<unsigned char>(c[2]),
                                                       static_cast<unsigned char>(c[3])},
                             false, TOvraPreviewMarca::Desconhecido, GS);
            return Imprimir(Ampliar(it->second, std::clamp<int>(static_cast<unsigned char>(c[4]), 1, 2),
                                    std::clamp<int>(static_cast<unsigned char>(c[5]), 1, 2)));
        }
        case 65: // delete every logo
            fLogos.clear();
            return;
        case 66: // kc1 kc2: delete one
            if (c.size() >= 4)
                fLogos.erase({c[2], c[3]});
            return;
        case 68:
        case 113:
            return Faixa(U"GRÁFICO EM COLUNAS", false, TOvraPreviewMarca::Desconhecido, GS);
        default:
            return; // capacities, key-code lists, densities: answers or settings, nothing printed
        }
    }

    static Bitmap Cortar(const Bitmap& b, int largura) {
        if (largura >= b.largura)
            return b;
        Bitmap r(largura, b.altura);
        for (int y = 0; y < b.altura; ++y)
            for (int x = 0; x < largura; ++x)
                r.At(x, y) = b.At(x, y);
        return r;
    }

    // GS ( k: cn fn ...; the QR code (cn 49) is drawn; other symbols print as a mark.
    void Simbolo(std::string_view c) {
        if (c.size() < 2)
            return;
        const unsigned char cn = static_cast<unsigned char>(c[0]), fn = static_cast<unsigned char>(c[1]);
        if (cn != 49) {
            if (fn == 81)
                Faixa(U"SÍMBOLO " + Numero(cn), false, TOvraPreviewMarca::Desconhecido, GS);
            return;
        }
        switch (fn) {
        case 67:
            if (c.size() >= 3 && c[2] >= 1 && c[2] <= 16)
                fModuloQr = c[2];
            return;
        case 69:
            if (c.size() >= 3 && c[2] >= 48 && c[2] <= 51)
                fNivelQr = c[2] - 48;
            return;
        case 80:
            fDadosQr = c.size() >= 3 ? std::string(c.substr(3)) : std::string();
            return;
        case 81:
            return ImprimirQr();
        default:
            return;
        }
    }

    void ImprimirQr() {
        if (fDadosQr.empty())
            return Faixa(U"QR CODE VAZIO", false, TOvraPreviewMarca::Desconhecido, GS);
        // zxing's levels 0..8: L is 1, M 3, Q 5, H 7.
        static constexpr int kNivel[] = {1, 3, 5, 7};
        Bitmap b;
        try {
            const ZXing::BitMatrix m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                           .setMargin(0)
                                           .setEccLevel(kNivel[fNivelQr])
                                           .setEncoding(ZXing::CharacterSet::ISO8859_1)
                                           .encode(Largo(fDadosQr), 0, 0);
            b = Bitmap(m.width() * fModuloQr, m.height() * fModuloQr);
            for (int y = 0; y < b.altura; ++y)
                for (int x = 0; x < b.largura; ++x)
                    b.At(x, y) = m.get(x / fModuloQr, y / fModuloQr) ? 1 : 0;
        } catch (const std::exception&) {
            return Faixa(U"QR CODE INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
        }
        if (b.largura > AreaLargura())
            return Faixa(U"QR CODE LARGO DEMAIS", false, TOvraPreviewMarca::Desconhecido, GS);
        Imprimir(b);
    }

    // GS k m d NUL (m 0..6) or GS k m n d (m 65..79).
    void CodigoDeBarras() {
        if (!Tem(1))
            return Truncado();
        unsigned char m = Byte(0);
        std::string_view dados;
        if (m <= 6) {
            const std::size_t fim = fDados.find('\0', fPos + 1);
            if (fim == std::string_view::npos)
                return Truncado();
            dados = fDados.substr(fPos + 1, fim - fPos - 1);
            fPos = fim + 1;
            m = static_cast<unsigned char>(m + 65);
        } else if (m >= 65 && m <= 79) {
            if (!Tem(2) || !Tem(2 + Byte(1)))
                return Truncado();
            dados = fDados.substr(fPos + 2, Byte(1));
            fPos += 2 + Byte(1);
        } else {
            return Desconhecido();
        }
        DesenharBarras(m, dados);
    }

    void DesenharBarras(unsigned char m, std::string_view dados) {
        using ZXing::BarcodeFormat;
        std::optional<std::string> texto = std::string(dados);
        BarcodeFormat formato;
        switch (m) {
        case 65:
            formato = BarcodeFormat::UPCA;
            break;
        case 66:
            formato = BarcodeFormat::UPCE;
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
            texto = TextoCode128(dados);
            break;
        case 79:
            formato = BarcodeFormat::Code128;
            break;
        default:
            return Faixa(U"CÓDIGO DE BARRAS " + Numero(m), false, TOvraPreviewMarca::Desconhecido, GS);
        }
        Bitmap barras;
        try {
            if (!texto || texto->empty())
                throw std::invalid_argument("empty");
            const ZXing::BitMatrix linha =
                ZXing::MultiFormatWriter(formato).setMargin(0).encode(Largo(*texto), 0, 1);
            barras = Bitmap(linha.width() * fModuloBarras, fAlturaBarras);
            for (int x = 0; x < barras.largura; ++x)
                if (linha.get(x / fModuloBarras, 0))
                    for (int y = 0; y < barras.altura; ++y)
                        barras.At(x, y) = 1;
        } catch (const std::exception&) {
            return Faixa(U"CÓDIGO DE BARRAS INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
        }
        if (m == 65 || m == 67 || m == 68)
            texto = ComDigito(*texto, m == 65 ? 11 : m == 67 ? 12 : 7);
        // The printer prints no bar code wider than its area.
        if (barras.largura > AreaLargura())
            return Faixa(U"CÓDIGO DE BARRAS LARGO DEMAIS", false, TOvraPreviewMarca::Desconhecido, GS);

        const TOvraFonteBitmap& f = fHriFonteB ? FonteB() : FonteA();
        const bool acima = fPosicaoHri & 1, abaixo = fPosicaoHri & 2;
        const int hri = f.Altura + 2;
        Bitmap b(barras.largura, barras.altura + (acima ? hri : 0) + (abaixo ? hri : 0));
        const int yBarras = acima ? hri : 0;
        for (int y = 0; y < barras.altura; ++y)
            for (int x = 0; x < barras.largura; ++x)
                b.At(x, yBarras + y) = barras.At(x, y);
        const int larguraTexto = static_cast<int>(texto->size()) * f.Largura;
        const int xTexto = std::max((b.largura - larguraTexto) / 2, 0);
        const TabelaPagina& tabela = Tabela(fPagina);
        auto escreverHri = [&](int y0) {
            for (std::size_t k = 0; k < texto->size(); ++k) {
                const std::uint16_t* g = f.Glifo(tabela[static_cast<unsigned char>((*texto)[k])]);
                if (!g)
                    continue;
                for (int y = 0; y < f.Altura; ++y)
                    for (int x = 0; x < f.Largura; ++x) {
                        const int px = xTexto + static_cast<int>(k) * f.Largura + x;
                        if ((g[y] & (1u << (f.Largura - 1 - x))) && px < b.largura)
                            b.At(px, y0 + y) = 1;
                    }
            }
        };
        if (acima)
            escreverHri(0);
        if (abaixo)
            escreverHri(yBarras + barras.altura + 2);
        Imprimir(b);
    }

    // ---- State. ------------------------------------------------------------------------------------

    void Zerar() {
        fFonteB = fNegrito = fInvertido = false;
        fSublinhado = 0;
        fLarguraMult = fAlturaMult = 1;
        fEspacoDireita = 0;
        fAlinhamento = 0;
        fEspacoLinha = kEspacoPadrao;
        fMargem = 0;
        fAreaLargura = 0;
        fPagina = platform::CodePage::cp437;
        fTabs.clear();
        for (int t = 8; t <= 32 * 8; t += 8)
            fTabs.push_back(t);
        fPosicaoHri = 0;
        fHriFonteB = false;
        fAlturaBarras = 162;
        fModuloBarras = 3;
        fModuloQr = 3;
        fNivelQr = 0;
        fDadosQr.clear();
        fGraficoBuffer.reset();
        fPaginaX = fPaginaY = fPaginaL = fPaginaA = 0;
    }

    const int fLargura;
    TOvraPreviewImagem fImagem;
    std::string_view fDados;
    std::size_t fPos = 0;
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

    bool fFonteB = false, fNegrito = false, fInvertido = false;
    int fSublinhado = 0;
    int fLarguraMult = 1, fAlturaMult = 1;
    int fEspacoDireita = 0;
    int fAlinhamento = 0;
    int fEspacoLinha = kEspacoPadrao;
    int fMargem = 0;
    int fAreaLargura = 0;
    platform::CodePage fPagina = platform::CodePage::cp437;
    std::vector<int> fTabs;
    int fPosicaoHri = 0;
    bool fHriFonteB = false;
    int fAlturaBarras = 162;
    int fModuloBarras = 3;
    int fModuloQr = 3;
    int fNivelQr = 0;
    std::string fDadosQr;
    std::optional<Bitmap> fGraficoBuffer;
    std::optional<Bitmap> fImagemGs;
    std::map<std::pair<char, char>, Bitmap> fLogos;
    std::map<int, Bitmap> fImagensFs;
    std::optional<Padrao> fPadrao; // in page mode: the paper and the standard mode's settings, waiting
    int fPaginaX = 0, fPaginaY = 0, fPaginaL = 0, fPaginaA = 0;
};

void EscreverPng(png_structp png, png_bytep dados, png_size_t tamanho) {
    auto* saida = static_cast<std::string*>(png_get_io_ptr(png));
    saida->append(reinterpret_cast<const char*>(dados), tamanho);
}

void SemFlush(png_structp) {}

// libpng reports its failures by a long jump back here; nothing with a destructor lives in this frame.
bool EscreverLinhas(png_structp png, png_infop info, const TOvraPreviewImagem& imagem,
                    const std::uint8_t* vazia) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int largura = std::max(imagem.Largura, 1), altura = std::max(imagem.Altura, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(largura), static_cast<png_uint_32>(altura), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // A gray PNG's 1 is white; the picture's 1 is a black dot.
    png_set_invert_mono(png);
    const std::size_t bpl = imagem.BytesPorLinha();
    for (int y = 0; y < altura; ++y) {
        const std::size_t inicio = static_cast<std::size_t>(y) * bpl;
        const bool tem = imagem.Largura > 0 && inicio + bpl <= imagem.Pontos.size();
        png_write_row(png, const_cast<png_bytep>(tem ? imagem.Pontos.data() + inicio : vazia));
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

TOvraPreviewImagem RenderizarEscPos(std::string_view bytes, int largura) {
    return Renderizador(largura).Renderizar(bytes);
}

std::string PreviewParaPng(const TOvraPreviewImagem& imagem) {
    std::string saida;
    std::vector<std::uint8_t> vazia(static_cast<std::size_t>(std::max(imagem.Largura, 1) + 7) / 8, 0);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool certo = false;
    if (png && info) {
        png_set_write_fn(png, &saida, EscreverPng, SemFlush);
        certo = EscreverLinhas(png, info, imagem, vazia.data());
    }
    png_destroy_write_struct(&png, &info);
    if (!certo)
        throw std::runtime_error("cannot encode the preview as PNG");
    return saida;
}

void GravarPreviewPng(const TOvraPreviewImagem& imagem, const std::string& caminho) {
    platform::WriteFileDurable(caminho, PreviewParaPng(imagem));
}

} // namespace preview
