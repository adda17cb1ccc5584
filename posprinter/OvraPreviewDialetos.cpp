#include "OvraPreviewComandos.h"

#include "OvraEscPosBytes.h"

#include <algorithm>

// The makers' own commands, each read as the maker's command manual describes it. A reader takes only
// what its maker defines differently from ESC/POS or adds to it; the rest is read as ESC/POS.

namespace preview {

namespace {

using namespace escpos::controle;

// Reads past `n` parameter bytes; false when the input ends first (the command is shown cut short).
bool Pular(TOvraPreviewContexto& c, std::size_t n) {
    if (!c.ler.Tem(n)) {
        c.ler.Truncado();
        return false;
    }
    c.ler.pos += n;
    return true;
}

// The bytes up to the next NUL and past it; nullopt (the command shown cut short) when none comes.
std::optional<std::string_view> AteNul(TOvraPreviewContexto& c) {
    const std::size_t fim = c.ler.dados.find('\0', c.ler.pos);
    if (fim == std::string_view::npos) {
        c.ler.Truncado();
        return std::nullopt;
    }
    const std::string_view r = c.ler.dados.substr(c.ler.pos, fim - c.ler.pos);
    c.ler.pos = fim + 1;
    return r;
}

// The error level's letter as the QR code's level (0 L, 1 M, 2 Q, 3 H).
std::optional<int> NivelDaLetra(unsigned char letra) {
    switch (letra) {
    case 'L':
        return 0;
    case 'M':
        return 1;
    case 'Q':
        return 2;
    case 'H':
        return 3;
    default:
        return std::nullopt;
    }
}

// A maker's own QR command: the code of `dados` at error level `nivel` (0 L to 3 H) with modules of
// `modulo` dots, kept as the QR settings; the printer prints none, and the paper says so, when the
// level is not one or the module is outside 1 to `moduloMaximo` dots.
void QrDoFabricante(TOvraPreviewContexto& ctx, std::string_view dados, std::optional<int> nivel, int modulo,
                    int moduloMaximo, unsigned char comando) {
    ctx.estado.dadosQr = std::string(dados);
    if (!nivel || modulo < 1 || modulo > moduloMaximo)
        return ctx.papel.Faixa(U"QR CODE INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, comando);
    ctx.estado.nivelQr = *nivel;
    ctx.estado.moduloQr = modulo;
    ctx.Qr(comando);
}

// n on (bit 0, or the digit "1") or off.
bool Ligado(unsigned char n) {
    return (n & 0x01) != 0;
}

// GS ( k pL pH cn fn [parameters]: the frame of ESC/POS's symbol functions, here with the QR code's
// functions (cn 49) read by `funcao` (given fn and the parameters). Frames of other symbols go back to
// the ESC/POS reading; false then, with nothing read.
template <typename Funcao> bool FuncoesQr(TOvraPreviewContexto& c, Funcao&& funcao) {
    if (!c.ler.Tem(1) || c.ler.Byte(0) != 'k')
        return false;
    if (!c.ler.Tem(5))
        return false; // cut short: the ESC/POS reading shows it
    if (c.ler.Byte(3) != 49)
        return false;
    const std::size_t p = c.ler.LE2(1);
    if (!c.ler.Tem(3 + p))
        return false;
    const std::string_view corpo = c.ler.dados.substr(c.ler.pos + 3, p);
    c.ler.pos += 3 + p;
    if (corpo.size() >= 2)
        funcao(static_cast<unsigned char>(corpo[1]), corpo.substr(2));
    return true;
}

// ESC ! n as ESC/POS reads it (1 font B, 8 bold, 16 double height, 32 double width, 128 underline), with
// bit 6 for italic, as the makers that have italic give it.
void ModoComItalico(TOvraPreviewContexto& ctx) {
    ctx.Parametro([&](unsigned char n) {
        TOvraEstiloTexto& e = ctx.estado.estilo;
        e.fonteB = n & 0x01;
        e.negrito = n & 0x08;
        e.alturaMult = (n & 0x10) ? 2 : 1;
        e.larguraMult = (n & 0x20) ? 2 : 1;
        e.italico = n & 0x40;
        e.sublinhado = (n & 0x80) ? 1 : 0;
    });
}

// ---- Star (the ESC/POS mode of Star's receipt printers). --------------------------------------------

class LeitorStar : public TOvraPreviewLeitorDialeto {
public:
    bool Esc(unsigned char c, TOvraPreviewContexto& ctx) override {
        // ESC GS BEL m t1 t2: the external buzzer, m sounds for t1 and t2 (x 20 ms) in turn.
        if (c != GS || !ctx.ler.Tem(1) || ctx.ler.Byte(0) != BEL)
            return false;
        ++ctx.ler.pos;
        if (Pular(ctx, 3))
            ctx.papel.Faixa(U"BIPE", false, TOvraPreviewMarca::Bipe);
        return true;
    }
};

// ---- Sunmi (its printers' ESC/POS): Star's buzzer command, and italic in ESC !. ---------------------

class LeitorSunmi : public LeitorStar {
public:
    bool Esc(unsigned char c, TOvraPreviewContexto& ctx) override {
        if (c != '!')
            return LeitorStar::Esc(c, ctx);
        ModoComItalico(ctx);
        return true;
    }
};

// ---- Bematech (its own mode, ESC/Bema). -------------------------------------------------------------

class LeitorBematech : public TOvraPreviewLeitorDialeto {
public:
    bool Esc(unsigned char c, TOvraPreviewContexto& ctx) override {
        if (fEscPos)
            return false;
        TOvraEstiloTexto& e = ctx.estado.estilo;
        switch (c) {
        case 'E': // bold on and off, no parameter
            e.negrito = true;
            return true;
        case 'F':
            e.negrito = false;
            return true;
        case 'W': // double width
            ctx.Parametro([&](unsigned char n) { e.larguraMult = Ligado(n) ? 2 : 1; });
            return true;
        case 'd': // double height
            ctx.Parametro([&](unsigned char n) { e.alturaMult = Ligado(n) ? 2 : 1; });
            return true;
        case '4': // italic on and off
        case '5':
            e.italico = c == '4';
            return true;
        case SI: // condensed on (the narrow font) and off
            e.fonteB = true;
            return true;
        case 'H':
            e.fonteB = false;
            return true;
        case 'w': // the full cut; ESC m, the partial one, is ESC/POS's
            ctx.papel.Corte(true);
            return true;
        case 'v': // drawer 1, drawer 2: the pulse's length
        case 0x80:
            ctx.Parametro([&](unsigned char) {
                const int gaveta = c == 'v' ? 1 : 2;
                ctx.papel.Faixa(U"GAVETA " + Numero(gaveta), false, TOvraPreviewMarca::Gaveta, gaveta);
            });
            return true;
        case 't': // the code table, numbered as Bematech numbers them (8: text in UTF-8)
            ctx.Parametro([&](unsigned char n) {
                ctx.estado.utf8 = n == 8;
                switch (n) {
                case 8:
                    break;
                case 2:
                    ctx.estado.pagina = platform::CodePage::cp850;
                    break;
                case 3:
                    ctx.estado.pagina = platform::CodePage::cp437;
                    break;
                case 4:
                    ctx.estado.pagina = platform::CodePage::cp860;
                    break;
                default:
                    ctx.papel.Faixa(U"TABELA DE CARACTERES " + Numero(n), false,
                                    TOvraPreviewMarca::Desconhecido, n);
                }
            });
            return true;
        default:
            return false;
        }
    }

    bool Gs(unsigned char c, TOvraPreviewContexto& ctx) override {
        switch (c) {
        case 0xF9: // GS F9 fn n: settings; fn 20 chooses the command set (0 this one, 1 ESC/POS)
            if (ctx.ler.Tem(2) && ctx.ler.Byte(0) == 0x20 && ctx.ler.Byte(1) <= 1)
                fEscPos = ctx.ler.Byte(1) == 1;
            Pular(ctx, 2);
            return true;
        case 0xF8: // GS F8 n: status, answered
            Pular(ctx, 1);
            return true;
        case 'k':
            return !fEscPos && CodigoDeBarras(ctx);
        default:
            return false;
        }
    }

protected:
    // Switched to ESC/POS (GS F9 20 1): only the switch back is read here.
    bool fEscPos = false;

    // GS k Q e s v c nL nH d: the QR code, e its error level (0 L to 3 H), s its module in dots, v its
    // version (0: the smallest that holds the data), c the data's encoding. GS k 73 n d: Code 128 of the
    // data as given, the printer choosing the code sets. Other symbologies as ESC/POS.
    virtual bool CodigoDeBarras(TOvraPreviewContexto& ctx) {
        if (!ctx.ler.Tem(1))
            return false;
        const unsigned char m = ctx.ler.Byte(0);
        if (m == 'Q') {
            if (const auto b = ctx.Bloco(7)) {
                const unsigned char nivel = b->Parametro(1);
                QrDoFabricante(ctx, b->dados, nivel <= 3 ? std::optional<int>(nivel) : std::nullopt,
                               b->Parametro(2), 24, GS);
            }
            return true;
        }
        if (m == 73) {
            if (const auto b = ctx.Bloco(2, 1))
                ctx.Barras(79, b->dados, GS);
            return true;
        }
        return false;
    }
};

// ---- Elgin (its ESC/Bema-compatible printers). -------------------------------------------------------

class LeitorElgin : public LeitorBematech {
public:
    bool Esc(unsigned char c, TOvraPreviewContexto& ctx) override {
        if (c != 'v' || fEscPos)
            return LeitorBematech::Esc(c, ctx);
        // ESC v n t: the drawer, its pulse t.
        if (Pular(ctx, 2))
            ctx.papel.Faixa(U"GAVETA 1", false, TOvraPreviewMarca::Gaveta, 1);
        return true;
    }

    bool Gs(unsigned char c, TOvraPreviewContexto& ctx) override {
        if (c != 'o' || fEscPos)
            return LeitorBematech::Gs(c, ctx);
        // GS o n1 s n3 t: the QR code's settings, s its module in dots, t its model.
        if (ctx.ler.Tem(4))
            ctx.estado.moduloQr = std::clamp<int>(ctx.ler.Byte(1), 1, 16);
        Pular(ctx, 4);
        return true;
    }

protected:
    // GS k 11 e m "," d NUL: the QR code, e its error level's letter, m the input mode ("A" automatic,
    // "M" manual), the data up to the NUL.
    bool CodigoDeBarras(TOvraPreviewContexto& ctx) override {
        if (!ctx.ler.Tem(1) || ctx.ler.Byte(0) != 11)
            return LeitorBematech::CodigoDeBarras(ctx);
        ++ctx.ler.pos;
        const auto dados = AteNul(ctx);
        if (!dados)
            return true;
        const auto nivel =
            dados->size() >= 3 ? NivelDaLetra(static_cast<unsigned char>((*dados)[0])) : std::nullopt;
        if (!nivel || (*dados)[2] != ',') {
            ctx.papel.Faixa(U"QR CODE INVÁLIDO", false, TOvraPreviewMarca::Desconhecido, GS);
            return true;
        }
        ctx.estado.nivelQr = *nivel;
        ctx.estado.dadosQr = std::string(dados->substr(3));
        ctx.Qr(GS);
        return true;
    }
};

// ---- Daruma (its own mode, ESC/Daruma). -------------------------------------------------------------

class LeitorDaruma : public TOvraPreviewLeitorDialeto {
public:
    bool Controle(unsigned char b, TOvraPreviewContexto& ctx) override {
        switch (b) {
        case BEL: // the buzzer
            ctx.papel.Faixa(U"BIPE", false, TOvraPreviewMarca::Bipe);
            return true;
        case SO: // double width on and off, as the older printers' one-line expansion
            ctx.estado.estilo.larguraMult = 2;
            return true;
        case DC4:
            ctx.estado.estilo.larguraMult = 1;
            return true;
        case ENQ: // status, answered
            return true;
        case SYN: // SYN n: the stored logo (SYN BS prints it, SYN HT ends it)
            if (Pular(ctx, 1) && ctx.ler.dados[ctx.ler.pos - 1] == BS)
                ctx.papel.Faixa(U"LOGO", false, TOvraPreviewMarca::Desconhecido, SYN);
            return true;
        default:
            return false;
        }
    }

    bool Esc(unsigned char c, TOvraPreviewContexto& ctx) override {
        TOvraEstiloTexto& e = ctx.estado.estilo;
        switch (c) {
        case 'E':
            e.negrito = true;
            return true;
        case 'F':
            e.negrito = false;
            return true;
        case 'W':
            ctx.Parametro([&](unsigned char n) { e.larguraMult = Ligado(n) ? 2 : 1; });
            return true;
        case 'w': // double height
            ctx.Parametro([&](unsigned char n) { e.alturaMult = Ligado(n) ? 2 : 1; });
            return true;
        case '4': // italic, on or off
            ctx.Parametro([&](unsigned char n) { e.italico = Ligado(n); });
            return true;
        case SI: // condensed (the narrow font); DC2 ends it, as in ESC/POS
            e.fonteB = true;
            return true;
        case 'j': // alignment: 0 left, 1 centre, 2 right
            ctx.Parametro([&](unsigned char n) {
                if ((n & 0x0F) <= 2)
                    ctx.papel.SetAlinhamento(n & 0x0F);
            });
            return true;
        case 'm': // the guillotine: a full cut
            ctx.papel.Corte(true);
            return true;
        case 'p': // the drawer, no parameter
            ctx.papel.Faixa(U"GAVETA 1", false, TOvraPreviewMarca::Gaveta, 1);
            return true;
        case 'b':
            CodigoDeBarras(ctx);
            return true;
        case 0x81:
            QrCode(ctx);
            return true;
        case 0xC6: // the printer's configuration: 40 bytes
            Pular(ctx, 40);
            return true;
        case 0xC3: // the model, firmware and settings asked for, answered
        case 0xC7:
        case 0xE5:
            return true;
        default:
            return false;
        }
    }

    bool Gs(unsigned char c, TOvraPreviewContexto&) override {
        return c == ENQ; // GS ENQ: status, answered
    }

private:
    // ESC b t w h p d NUL: t the symbology, w the narrow bar in dots (2 to 5), h the height in dots
    // (50 to 200), p 1 to print the digits below.
    static void CodigoDeBarras(TOvraPreviewContexto& ctx) {
        if (!ctx.ler.Tem(4))
            return ctx.ler.Truncado();
        const unsigned char t = ctx.ler.Byte(0), w = ctx.ler.Byte(1), h = ctx.ler.Byte(2),
                            p = ctx.ler.Byte(3);
        ctx.ler.pos += 4;
        const auto dados = AteNul(ctx);
        if (!dados)
            return;
        // 1 EAN-13, 2 EAN-8, 3 2 of 5, 4 interleaved 2 of 5, 5 Code 128, 6 Code 39, 7 Code 93, 8 UPC-A,
        // 9 Codabar, 10 MSI, 11 Code 11; as ESC/POS numbers them (0: none the preview draws).
        static constexpr unsigned char kTipo[] = {0, 67, 68, 0, 70, 79, 69, 72, 65, 71, 0, 0};
        const unsigned char tipo = t < sizeof kTipo ? kTipo[t] : 0;
        if (tipo == 0)
            return ctx.papel.Faixa(U"CÓDIGO DE BARRAS " + Numero(t), false, TOvraPreviewMarca::Desconhecido,
                                   ESC);
        ctx.Mostrar(DesenharBarras({tipo, *dados, std::clamp<int>(w, 2, 5), std::clamp<int>(h, 50, 200),
                                    p == 1 ? 2 : 0, false},
                                   Tabela(ctx.estado.pagina), ctx.papel.AreaLargura()),
                    ESC);
    }

    // ESC 81 nL nH s c d: n counts s, c and the data; s the module in dots, c the error level's letter
    // (M, Q or H; 0 leaves it to the printer, which uses M).
    static void QrCode(TOvraPreviewContexto& ctx) {
        const auto b = ctx.Bloco(2);
        if (!b)
            return;
        if (b->dados.size() < 2)
            return ctx.papel.Faixa(U"QR CODE VAZIO", false, TOvraPreviewMarca::Desconhecido, ESC);
        const auto s = static_cast<unsigned char>(b->dados[0]),
                   letra = static_cast<unsigned char>(b->dados[1]);
        QrDoFabricante(ctx, b->dados.substr(2), letra == 0 ? std::optional<int>(1) : NivelDaLetra(letra), s,
                       16, ESC);
    }
};

// ---- ESC/P2 (Epson's dot-matrix printers). ---------------------------------------------------------

class LeitorEscP2 : public TOvraPreviewLeitorDialeto {
public:
    bool Controle(unsigned char b, TOvraPreviewContexto& ctx) override {
        switch (b) {
        case SO: // double width for the line, and its end
            ctx.estado.estilo.larguraMult = 2;
            return true;
        case DC4:
            ctx.estado.estilo.larguraMult = 1;
            return true;
        case GS: // no ESC/P2 command begins with these
        case FS:
        case DLE:
            ctx.ler.Desconhecido();
            return true;
        default:
            return false;
        }
    }

    bool Esc(unsigned char c, TOvraPreviewContexto& ctx) override {
        TOvraEstiloTexto& e = ctx.estado.estilo;
        switch (c) {
        case 'E': // emphasized, and double-strike: both print bold
        case 'G':
            e.negrito = true;
            return true;
        case 'F':
        case 'H':
            e.negrito = false;
            return true;
        case 'W':
            ctx.Parametro([&](unsigned char n) { e.larguraMult = Ligado(n) ? 2 : 1; });
            return true;
        case 'w':
            ctx.Parametro([&](unsigned char n) { e.alturaMult = Ligado(n) ? 2 : 1; });
            return true;
        case '-':
            ctx.Parametro([&](unsigned char n) { e.sublinhado = Ligado(n) ? 1 : 0; });
            return true;
        case '4': // italic on and off
        case '5':
            e.italico = c == '4';
            return true;
        case 'T': // super- and subscript off
        case 'O': // skip-over-perforation off
            return true;
        case 'P': // 10 characters an inch (the wide font); 12 and 15 the narrow one
            e.fonteB = false;
            return true;
        case 'M':
        case 'g':
            e.fonteB = true;
            return true;
        case '!': // master select: 1 elite and 4 condensed (the narrow font), 8 emphasized, 16
                  // double-strike, 32 double width, 64 italic, 128 underline
            ctx.Parametro([&](unsigned char n) {
                e.fonteB = (n & 0x05) != 0;
                e.negrito = (n & 0x18) != 0;
                e.larguraMult = (n & 0x20) ? 2 : 1;
                e.italico = (n & 0x40) != 0;
                e.sublinhado = (n & 0x80) ? 1 : 0;
            });
            return true;
        case '0': // line spacing 1/8 inch, 1/6 (ESC 2, as ESC/POS), n/180 (ESC 3, as ESC/POS), n/60, n/360
            ctx.papel.SetEspacoLinha(180 / 8);
            return true;
        case 'A':
            ctx.Parametro([&](unsigned char n) { ctx.papel.SetEspacoLinha(n * 3); });
            return true;
        case '+':
            ctx.Parametro([&](unsigned char n) { ctx.papel.SetEspacoLinha(n / 2); });
            return true;
        case 'a': // justification: 0 left, 1 centre, 2 right, 3 full (drawn left)
            ctx.Parametro([&](unsigned char n) { ctx.papel.SetAlinhamento(n <= 2 ? n : 0); });
            return true;
        case 'i': // one-parameter settings: incremental mode, control codes, proportional, superscript,
        case 'm': // typeface, margins, skip-over-perforation, character table, draft or letter quality
        case 'p':
        case 'S':
        case 'k':
        case 'l':
        case 'Q':
        case 'N':
        case 't':
        case 'x':
        case 'j': // reverse feed: not drawn
            ctx.Parametro([](unsigned char) {});
            return true;
        case 'C': // page length in lines (n) or inches (NUL n)
            if (ctx.ler.Tem(1) && ctx.ler.Byte(0) == NUL)
                Pular(ctx, 2);
            else
                Pular(ctx, 1);
            return true;
        case 'B': // vertical tab stops, up to NUL
            AteNul(ctx);
            return true;
        case '$': // the absolute position in 1/60 inch
            if (ctx.ler.Tem(2))
                ctx.papel.SetX(std::min(ctx.ler.LE2(0) * 3, ctx.papel.AreaLargura()));
            Pular(ctx, 2);
            return true;
        case 'K': // 8-dot bit images: n columns of one byte, top dot in the highest bit
        case 'L':
        case 'Y':
        case 'Z':
            ImagemDe8Pontos(ctx);
            return true;
        default:
            return false;
        }
    }

    bool Gs(unsigned char, TOvraPreviewContexto&) override { return false; }

private:
    static void ImagemDe8Pontos(TOvraPreviewContexto& ctx) {
        const auto colunas = ctx.Bloco(2);
        if (!colunas)
            return;
        // The pins are 1/72 inch apart: about 2.5 of the paper's dots.
        const Bitmap b = DeColunas(colunas->dados, static_cast<int>(colunas->dados.size()), 1, 1, 3);
        const int w = std::min(b.largura, ctx.papel.AreaLargura());
        if (w == 0)
            return;
        Bitmap& p = ctx.papel.NovaPeca(w, b.altura);
        for (int y = 0; y < b.altura; ++y)
            for (int x = 0; x < w; ++x)
                p.At(x, y) = b.At(x, y);
    }
};

// ---- Custom (Custom's ESC/POS printers). ------------------------------------------------------------

class LeitorCustom : public TOvraPreviewLeitorDialeto {
public:
    bool Esc(unsigned char c, TOvraPreviewContexto& ctx) override {
        if (c != '!')
            return false;
        ModoComItalico(ctx);
        return true;
    }

    // GS ( k ... cn 49: the QR code, with Custom's functions: 65 the model, 66 the module in dots, 69
    // the error level (0 L to 3 H), 80 m d the data, 81 m print.
    bool Gs(unsigned char c, TOvraPreviewContexto& ctx) override {
        if (c != '(')
            return false;
        return FuncoesQr(ctx, [&](unsigned char fn, std::string_view p) {
            TOvraPreviewEstado& e = ctx.estado;
            if (fn == 66 && !p.empty())
                e.moduloQr = std::clamp<int>(static_cast<unsigned char>(p[0]), 1, 16);
            else if (fn == 69 && !p.empty() && (static_cast<unsigned char>(p[0]) & 0x0F) <= 3)
                e.nivelQr = static_cast<unsigned char>(p[0]) & 0x0F;
            else if (fn == 80)
                e.dadosQr = p.empty() ? std::string() : std::string(p.substr(1));
            else if (fn == 81)
                ctx.Qr(GS);
        });
    }
};

// ---- Diebold (Diebold's receipt printers). ----------------------------------------------------------

class LeitorDiebold : public TOvraPreviewLeitorDialeto {
public:
    bool Esc(unsigned char c, TOvraPreviewContexto& ctx) override {
        switch (c) {
        case '4': // italic on and off
        case '5':
            ctx.estado.estilo.italico = c == '4';
            return true;
        case '(':
            // ESC ( k ... cn 49: the QR code: 66 its alignment ("0" left, "1" centre, "2" right), 67
            // the module, 69 the error level ("0" L to "3" H), 80 "0" d the data, 81 "0" print.
            return FuncoesQr(ctx, [&](unsigned char fn, std::string_view p) {
                TOvraPreviewEstado& e = ctx.estado;
                const int v = p.empty() ? -1 : (static_cast<unsigned char>(p[0]) & 0x0F);
                if (fn == 66 && v >= 0 && v <= 2)
                    fAlinhamentoQr = v;
                else if (fn == 67 && v >= 0 && p[0] >= 1 && p[0] <= 16)
                    e.moduloQr = p[0];
                else if (fn == 69 && v >= 0 && v <= 3)
                    e.nivelQr = v;
                else if (fn == 80)
                    e.dadosQr = p.empty() ? std::string() : std::string(p.substr(1));
                else if (fn == 81) {
                    const int alinhamento = ctx.papel.Alinhamento();
                    if (fAlinhamentoQr)
                        ctx.papel.SetAlinhamento(*fAlinhamentoQr);
                    ctx.Qr(ESC);
                    ctx.papel.SetAlinhamento(alinhamento);
                }
            });
        default:
            return false;
        }
    }

    bool Gs(unsigned char c, TOvraPreviewContexto& ctx) override {
        // GS "0" "9" n: the stored logo n.
        if (c == '0' && ctx.ler.Tem(1) && ctx.ler.Byte(0) == '9') {
            if (!ctx.ler.Tem(2)) {
                ctx.ler.Truncado();
                return true;
            }
            const unsigned char n = ctx.ler.Byte(1);
            ctx.ler.pos += 2;
            ctx.papel.Faixa(U"LOGO " + Numero(n), false, TOvraPreviewMarca::Desconhecido, GS);
            return true;
        }
        // GS k 73 n d: Code 128 of the data as given, the printer choosing the code sets.
        if (c == 'k' && ctx.ler.Tem(1) && ctx.ler.Byte(0) == 73) {
            if (const auto b = ctx.Bloco(2, 1))
                ctx.Barras(79, b->dados, GS);
            return true;
        }
        return false;
    }

private:
    std::optional<int> fAlinhamentoQr;
};

// ---- ZJiang (its ESC/POS printers). -----------------------------------------------------------------

class LeitorZJiang : public TOvraPreviewLeitorDialeto {
public:
    // ESC Z v e k nL nH d: the QR code, v its version (0: the smallest that holds the data), e its
    // error level's letter, k its module in dots.
    bool Esc(unsigned char c, TOvraPreviewContexto& ctx) override {
        if (c != 'Z')
            return false;
        if (const auto b = ctx.Bloco(5))
            QrDoFabricante(ctx, b->dados, NivelDaLetra(b->Parametro(1)), b->Parametro(2), 16, ESC);
        return true;
    }
};

// ---- Datecs (its ESC/POS printers). -----------------------------------------------------------------

class LeitorDatecs : public TOvraPreviewLeitorDialeto {
public:
    bool Controle(unsigned char b, TOvraPreviewContexto& ctx) override {
        if (b != BEL)
            return false;
        ctx.papel.Faixa(U"BIPE", false, TOvraPreviewMarca::Bipe);
        return true;
    }

    bool Gs(unsigned char c, TOvraPreviewContexto& ctx) override {
        switch (c) {
        case 'S': // GS S n: the 2D symbols' settings, printing nothing
            Pular(ctx, 1);
            return true;
        case 'Q': // GS Q t ...: a 2D symbol; t 6 is the QR code: s its module in dots, e its error level
                  // (1 L to 4 H), nL nH the data's length
            if (!ctx.ler.Tem(1) || ctx.ler.Byte(0) != 6)
                return false;
            if (const auto b = ctx.Bloco(5)) {
                const unsigned char e = b->Parametro(2);
                QrDoFabricante(ctx, b->dados, e >= 1 && e <= 4 ? std::optional<int>(e - 1) : std::nullopt,
                               b->Parametro(1), 16, GS);
            }
            return true;
        default:
            return false;
        }
    }
};

} // namespace

std::unique_ptr<TOvraPreviewLeitorDialeto> CriarLeitorDialeto(TOvraPreviewDialeto dialeto) {
    switch (dialeto) {
    case TOvraPreviewDialeto::Star:
        return std::make_unique<LeitorStar>();
    case TOvraPreviewDialeto::Sunmi:
        return std::make_unique<LeitorSunmi>();
    case TOvraPreviewDialeto::ZJiang:
        return std::make_unique<LeitorZJiang>();
    case TOvraPreviewDialeto::Datecs:
        return std::make_unique<LeitorDatecs>();
    case TOvraPreviewDialeto::Bematech:
        return std::make_unique<LeitorBematech>();
    case TOvraPreviewDialeto::Elgin:
        return std::make_unique<LeitorElgin>();
    case TOvraPreviewDialeto::Daruma:
        return std::make_unique<LeitorDaruma>();
    case TOvraPreviewDialeto::EscP2:
        return std::make_unique<LeitorEscP2>();
    case TOvraPreviewDialeto::Custom:
        return std::make_unique<LeitorCustom>();
    case TOvraPreviewDialeto::Diebold:
        return std::make_unique<LeitorDiebold>();
    case TOvraPreviewDialeto::EscPos:
        break;
    }
    return nullptr;
}

} // namespace preview
