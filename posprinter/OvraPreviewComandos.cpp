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

int Escala(unsigned char m, int bit) {
    return ((m & 0x0F) & bit) ? 2 : 1;
}

std::uint16_t LE2(std::string_view s, std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1])
                                                                             << 8);
}

// Reads a printer's byte stream command by command and has the paper, the text and the symbols drawn.
class Decodificador {
public:
    explicit Decodificador(int largura) : fPapel(largura) { Zerar(); }

    TOvraPreviewImagem Renderizar(std::string_view bytes) {
        fDados = bytes;
        fPos = 0;
        while (fPos < fDados.size() && !fPapel.Cheio())
            Comando();
        return fPapel.Terminar(fDados.size());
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
            fPapel.MarcaByte(static_cast<unsigned char>(fDados[fInicio + i]));
        if (resto > kMostrados)
            fPapel.Faixa(U"+" + Numero(resto - kMostrados) + U" BYTES", false);
        fPos = fDados.size();
    }

    // The command at fInicio is not one this renderer knows: its first byte is shown and reading
    // goes on with the next, which then prints as what it is.
    void Desconhecido() {
        fPapel.MarcaByte(static_cast<unsigned char>(fDados[fInicio]));
        fPos = fInicio + 1;
    }

    void Comando() {
        fInicio = fPos;
        fPapel.ComecarComando(fInicio);
        const unsigned char b = Byte(0);
        ++fPos;
        if (b >= 0x20) {
            DesenharCaractere(fPapel, fEstilo, Tabela(fPagina)[b]);
            return;
        }
        switch (b) {
        case LF:
            fPapel.ImprimirLinha(true, fPapel.EspacoLinha());
            return;
        case CR:
            return; // with automatic line feed off, as our printers are set, CR does nothing
        case HT:
            Tabular(fPapel, fEstilo, fTabs);
            return;
        case FF:
            if (fPapel.EmPagina())
                fPapel.ImprimirPagina(true);
            else
                fPapel.ImprimirLinha(false, 0);
            return;
        case SI:
            fEstilo.fonteB = true;
            return;
        case DC2:
            fEstilo.fonteB = false;
            return;
        case CAN:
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
            fPapel.LimparLinha();
            if (fPapel.EmPagina())
                fPapel.SairDaPagina();
            Zerar();
            return;
        case '!':
            return Parametro([&](unsigned char n) {
                fEstilo.fonteB = n & 0x01;
                fEstilo.negrito = n & 0x08;
                fEstilo.alturaMult = (n & 0x10) ? 2 : 1;
                fEstilo.larguraMult = (n & 0x20) ? 2 : 1;
                fEstilo.sublinhado = (n & 0x80) ? 1 : 0;
            });
        case 'E':
        case 'G':
            return Parametro([&](unsigned char n) { fEstilo.negrito = n & 0x01; });
        case '-':
            return Parametro([&](unsigned char n) {
                fEstilo.sublinhado = (n & 0x0F) > 2 ? fEstilo.sublinhado : (n & 0x0F);
            });
        case 'M':
            return Parametro([&](unsigned char n) { fEstilo.fonteB = (n & 0x0F) != 0; });
        case 'a':
            return Parametro([&](unsigned char n) {
                if ((n & 0x0F) <= 2)
                    fPapel.SetAlinhamento(n & 0x0F);
            });
        case '2':
            fPapel.SetEspacoLinha(kEspacoPadrao);
            return;
        case '3':
            return Parametro([&](unsigned char n) { fPapel.SetEspacoLinha(n); });
        case ' ':
            return Parametro([&](unsigned char n) { fEstilo.espacoDireita = n; });
        case 't':
            return Parametro([&](unsigned char n) {
                if (auto p = PaginaDoComando(n))
                    fPagina = *p;
                else
                    fPapel.Faixa(U"TABELA DE CARACTERES " + Numero(n), false, TOvraPreviewMarca::Desconhecido,
                                 n);
            });
        case 'd':
            return Parametro([&](unsigned char n) {
                fPapel.ImprimirLinha(false, 0);
                fPapel.Avancar(n * fPapel.EspacoLinha());
            });
        case 'J':
            return Parametro([&](unsigned char n) { fPapel.ImprimirLinha(true, n); });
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
                fPapel.Faixa(U"GAVETA " + Numero(gaveta), false, TOvraPreviewMarca::Gaveta, gaveta);
            }
            return;
        case 'B':
            if (!Tem(2))
                return Truncado();
            fPos += 2;
            fPapel.Faixa(U"BIPE", false, TOvraPreviewMarca::Bipe);
            return;
        case 'i':
            return fPapel.Corte(true);
        case 'm':
            return fPapel.Corte(false);
        case '$':
            if (!Tem(2))
                return Truncado();
            fPapel.SetX(std::min<int>(LE2(fDados, fPos), fPapel.AreaLargura()));
            fPos += 2;
            return;
        case '\\':
            if (!Tem(2))
                return Truncado();
            fPapel.SetX(std::clamp(fPapel.X() + static_cast<std::int16_t>(LE2(fDados, fPos)), 0,
                                   fPapel.AreaLargura()));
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
            return Parametro([](unsigned char) {});
        case 'W':
            if (!Tem(8))
                return Truncado();
            fPapel.SetAreaDaPagina(LE2(fDados, fPos), LE2(fDados, fPos + 2), LE2(fDados, fPos + 4),
                                   LE2(fDados, fPos + 6));
            fPos += 8;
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
                fEstilo.larguraMult = ((n >> 4) & 0x07) + 1;
                fEstilo.alturaMult = (n & 0x07) + 1;
            });
        case 'B':
            return Parametro([&](unsigned char n) { fEstilo.invertido = n & 0x01; });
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
            if (c == 'L' && !fPapel.EmPagina())
                fPapel.SetMargem(LE2(fDados, fPos));
            else if (c == 'W' && !fPapel.EmPagina())
                fPapel.SetAreaLargura(LE2(fDados, fPos));
            else if (c == '$' && fPapel.EmPagina())
                // What is already in the line stays where it was; the horizontal position holds.
                fPapel.SetYNaPagina(LE2(fDados, fPos));
            fPos += 2;
            return;
        case 'V':
            return Parametro([&](unsigned char m) {
                if (m == 65 || m == 66) {
                    if (!Tem(1))
                        return Truncado();
                    const unsigned char n = Byte(0);
                    ++fPos;
                    fPapel.ImprimirLinha(false, 0);
                    fPapel.Avancar(n);
                    return fPapel.Corte(m == 65);
                }
                if (m == 0 || m == 48)
                    return fPapel.Corte(true);
                if (m == 1 || m == 49)
                    return fPapel.Corte(false);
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
                    fPapel.Imprimir(Ampliar(*fImagemGs, Escala(m, 1), Escala(m, 2)));
                else
                    fPapel.Faixa(U"IMAGEM NÃO DEFINIDA", false, TOvraPreviewMarca::Desconhecido, GS);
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
                return fPapel.Faixa(U"LOGO " + Numero(n), false, TOvraPreviewMarca::Desconhecido, FS);
            return fPapel.Imprimir(Ampliar(it->second, Escala(m, 1), Escala(m, 2)));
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
                fPapel.Faixa(U"GAVETA " + Numero(gaveta), false, TOvraPreviewMarca::Gaveta, gaveta);
            return;
        }
        return Desconhecido();
    }

    // ---- Text settings that take a list. --------------------------------------------------------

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
                --fPos;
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
        fPapel.Imprimir(DeRaster(dados, x, y, Escala(m, 1), Escala(m, 2)));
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
        const int w = std::min(b.largura, fPapel.AreaLargura());
        Bitmap& p = fPapel.NovaPeca(w, b.altura);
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
            fPapel.Faixa(U"BIPE", false, TOvraPreviewMarca::Bipe);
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
                fPapel.Imprimir(*fGraficoBuffer);
            fGraficoBuffer.reset();
            return;
        case 112: { // a bx by c xL xH yL yH d: a raster kept in the buffer
            if (c.size() < 10)
                return fPapel.Faixa(U"GRÁFICO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            const int sx = std::clamp<int>(static_cast<unsigned char>(c[3]), 1, 2);
            const int sy = std::clamp<int>(static_cast<unsigned char>(c[4]), 1, 2);
            const int x = LE2(c, 6), y = LE2(c, 8);
            const std::size_t k = static_cast<std::size_t>((x + 7) / 8) * static_cast<std::size_t>(y);
            if (c.size() - 10 < k)
                return fPapel.Faixa(U"GRÁFICO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            Bitmap b = DeRaster(c.substr(10, k), (x + 7) / 8, y, sx, sy);
            b = Cortar(b, x * sx);
            fGraficoBuffer = std::move(b);
            return;
        }
        case 67: { // a kc1 kc2 b xL xH yL yH c d: a logo kept by its key codes
            if (c.size() < 12)
                return fPapel.Faixa(U"LOGO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            const int x = LE2(c, 6), y = LE2(c, 8);
            const std::size_t k = static_cast<std::size_t>((x + 7) / 8) * static_cast<std::size_t>(y);
            if (c.size() - 11 < k)
                return fPapel.Faixa(U"LOGO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            fLogos[{c[3], c[4]}] = Cortar(DeRaster(c.substr(11, k), (x + 7) / 8, y, 1, 1), x);
            return;
        }
        case 69: { // kc1 kc2 x y: print a logo
            if (c.size() < 6)
                return fPapel.Faixa(U"LOGO INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            auto it = fLogos.find({c[2], c[3]});
            if (it == fLogos.end())
                return fPapel.Faixa(U"LOGO " + std::u32string{static_cast<unsigned char>(c[2]),
                                                              static_cast<unsigned char>(c[3])},
                                    false, TOvraPreviewMarca::Desconhecido, GS);
            return fPapel.Imprimir(Ampliar(it->second,
                                           std::clamp<int>(static_cast<unsigned char>(c[4]), 1, 2),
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
        if (cn != 49) {
            if (fn == 81)
                fPapel.Faixa(U"SÍMBOLO " + Numero(cn), false, TOvraPreviewMarca::Desconhecido, GS);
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

    void ImprimirQr() { Mostrar(DesenharQr(fDadosQr, fModuloQr, fNivelQr, fPapel.AreaLargura()), GS); }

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
        Mostrar(preview::DesenharBarras({m, dados, fModuloBarras, fAlturaBarras, fPosicaoHri, fHriFonteB},
                                        Tabela(fPagina), fPapel.AreaLargura()),
                GS);
    }

    // A symbol on lines of its own, or the label saying why the printer prints none.
    void Mostrar(const TOvraSimbolo& s, unsigned char comando) {
        if (s.imagem)
            fPapel.Imprimir(*s.imagem);
        else
            fPapel.Faixa(s.erro, false, TOvraPreviewMarca::Desconhecido, comando);
    }

    // ---- State. ------------------------------------------------------------------------------------

    void Zerar() {
        fEstilo = TOvraEstiloTexto{};
        fPapel.Zerar();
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
    }

    TOvraPreviewPapel fPapel;
    std::string_view fDados;
    std::size_t fPos = 0;
    std::size_t fInicio = 0;

    TOvraEstiloTexto fEstilo;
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
};

} // namespace

TOvraPreviewImagem DecodificarEscPos(std::string_view bytes, int largura) {
    return Decodificador(largura).Renderizar(bytes);
}

} // namespace preview
