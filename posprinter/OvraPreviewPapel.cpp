#include "OvraPreviewPapel.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace preview {

namespace {

// The label of a mark the preview adds (a cut, a drawer kick) is drawn in font B with this much room.
constexpr int kAlturaFaixa = 21;
// Print stops this far down the paper: the rows below, to kAlturaMaxima, are kept for the band that
// says where and how much was left undrawn.
constexpr int kAlturaUtil = kAlturaMaxima - kAlturaFaixa;

void Ponto(std::uint8_t* linha, int px, int largura) {
    if (px >= 0 && px < largura)
        linha[px / 8] |= static_cast<std::uint8_t>(0x80 >> (px % 8));
}

// Blackens the dots [de, ate) of a row of the sheet: a mask for the bytes at each end, whole bytes
// between them.
void Pintar(std::uint8_t* linha, int de, int ate) {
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

// Writes `texto` in font B into `b` at (x0, y0), black or (branco) white.
void Escrever(Bitmap& b, int x0, int y0, std::u32string_view texto, bool branco) {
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

} // namespace

std::u32string Numero(std::size_t n) {
    std::u32string r;
    do {
        r.insert(r.begin(), static_cast<char32_t>(U'0' + n % 10));
        n /= 10;
    } while (n);
    return r;
}

TOvraPreviewPapel::TOvraPreviewPapel(int largura) : fLargura(std::clamp(largura, 64, 2048)) {
    fImagem.Largura = fLargura;
}

TOvraPreviewImagem TOvraPreviewPapel::Terminar(std::size_t total) {
    // What is still held at the end is drawn (a printer would print it with the next receipt).
    if (fPadrao)
        ImprimirPagina(true);
    ImprimirLinha(false, 0);
    if (fCheio)
        MarcarFimDoPapel(total);
    // Only the rows drawn on were kept while drawing; the blank paper below them is added once.
    fImagem.Altura = std::max(fY, 1);
    fImagem.Pontos.resize(static_cast<std::size_t>(fImagem.Altura) * fImagem.BytesPorLinha(), 0);
    return std::move(fImagem);
}

void TOvraPreviewPapel::SetMargem(int pontos) {
    fMargem = std::min(pontos, fLargura - 8);
}

int TOvraPreviewPapel::AreaLargura() const {
    const int disponivel = fLargura - fMargem;
    return fAreaLargura > 0 ? std::min(fAreaLargura, disponivel) : disponivel;
}

void TOvraPreviewPapel::Zerar() {
    fAlinhamento = 0;
    fEspacoLinha = kEspacoPadrao;
    fMargem = 0;
    fAreaLargura = 0;
    fPaginaX = fPaginaY = fPaginaL = fPaginaA = 0;
}

// ---- The line being gathered and the paper. ------------------------------------------------------

TOvraPreviewPapel::Peca& TOvraPreviewPapel::NovaPecaGlifo(int w, int h) {
    NovaPeca(w, h, false);
    return fPecas[fPecasUsadas - 1];
}

Bitmap& TOvraPreviewPapel::NovaPeca(int w, int h, bool comPontos, std::uint8_t fundo) {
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
    p.caractere = 0;
    if (comPontos)
        p.imagem.pontos.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fundo);
    fX += w;
    return p.imagem;
}

void TOvraPreviewPapel::LimparLinha() {
    fPecasUsadas = 0;
    fX = 0;
}

void TOvraPreviewPapel::ImprimirLinha(bool alimentar, int avanco) {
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
        if (p.caractere)
            AnotarTexto(p, deslocamento + p.x);
    }
    LimparLinha();
    Avancar(std::max(avanco, altura));
}

int TOvraPreviewPapel::Alinhar(int largura) const {
    const int sobra = std::max(AreaLargura() - largura, 0);
    return fAlinhamento == 1 ? sobra / 2 : fAlinhamento == 2 ? sobra : 0;
}

void TOvraPreviewPapel::Avancar(int pontos) {
    fY += pontos;
    if (fY > kAlturaUtil) {
        fY = kAlturaUtil;
        PapelAcabou(fInicio);
    }
}

void TOvraPreviewPapel::SetYNaPagina(int y) {
    const int x = fX;
    if (fPecasUsadas > 0)
        ImprimirLinha(false, 0);
    fX = x;
    fY = std::min(fPaginaY + y, kAlturaUtil);
}

// The input from byte `desde` on did not fit on the paper: reading stops, and what is not drawn is
// counted from the earliest such byte.
void TOvraPreviewPapel::PapelAcabou(std::size_t desde) {
    fCheio = true;
    fNaoDesenhadoDesde = std::min(fNaoDesenhadoDesde, desde);
}

// The sheet holds the rows drawn on so far, never more: blank paper fed past them costs nothing until
// the end. Grows it to `linhas` rows, or to the paper's end; false when they do not all fit.
bool TOvraPreviewPapel::Garantir(int linhas) {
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
int TOvraPreviewPapel::LinhasDaFolha() const {
    return static_cast<int>(fImagem.Pontos.size() / fImagem.BytesPorLinha());
}

void TOvraPreviewPapel::DesenharGlifo(const Peca& p, int x0, int y0) {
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
        const int xLinha = x0 + (p.italico ? Inclinacao(f, y) * p.lw : 0);
        for (int j = 0; j < p.lh && y0 + y * p.lh + j < linhas; ++j) {
            std::uint8_t* linha = fImagem.Pontos.data() + static_cast<std::size_t>(y0 + y * p.lh + j) * bpl;
            for (int x = 0; x < f.Largura; ++x)
                if (bits & (1u << (f.Largura - 1 - x)))
                    for (int i = 0; i < p.lw; ++i)
                        Ponto(linha, xLinha + x * p.lw + i, fLargura);
        }
    }
    for (int k = 0; k < p.sublinhado; ++k) {
        if (y0 + p.imagem.altura - 1 - k >= linhas)
            continue;
        std::uint8_t* linha =
            fImagem.Pontos.data() + static_cast<std::size_t>(y0 + p.imagem.altura - 1 - k) * bpl;
        for (int x = 0; x < p.imagem.largura; ++x)
            Ponto(linha, x0 + x, fLargura);
    }
}

// The character joins the line's last run of text when it follows it in the same modes.
void TOvraPreviewPapel::AnotarTexto(const Peca& p, int x0) {
    TOvraPreviewTexto t;
    t.X = x0;
    t.Y = fY;
    t.Largura = p.imagem.largura;
    t.Negrito = p.negrito;
    t.Sublinhado = p.sublinhado > 0;
    t.Invertido = p.invertido;
    t.FonteB = p.fonteB;
    t.Italico = p.italico;
    t.LarguraMult = p.lw;
    t.AlturaMult = p.lh;
    std::vector<TOvraPreviewTexto>& textos = fImagem.Textos;
    if (textos.empty() || textos.back().Y != t.Y || textos.back().X + textos.back().Largura != t.X ||
        !textos.back().MesmoModo(t))
        textos.push_back(std::move(t));
    else
        textos.back().Largura += t.Largura;
    // As UTF-8.
    std::string& s = textos.back().Texto;
    const char32_t c = p.caractere;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void TOvraPreviewPapel::Desenhar(const Bitmap& b, int x0, int y0) {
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
        // Run by run: most of a piece is one colour, and the library's byte search finds where each
        // run ends far faster than a look at every dot.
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

void TOvraPreviewPapel::Imprimir(const Bitmap& b) {
    ImprimirLinha(false, 0);
    if (b.altura == 0)
        return;
    if (!Garantir(fY + b.altura))
        PapelAcabou(fInicio);
    Desenhar(b, fMargem + Alinhar(b.largura), fY);
    Avancar(b.altura);
}

// ---- Page mode. ------------------------------------------------------------------------------------

void TOvraPreviewPapel::EntrarNaPagina() {
    if (fPadrao)
        return;
    ImprimirLinha(false, 0);
    fPadrao = Padrao{std::move(fImagem), fPrimeiraLinha, fY, fMargem, fAreaLargura};
    fInicioPagina = fInicio;
    NovaPagina();
}

void TOvraPreviewPapel::NovaPagina() {
    fImagem = TOvraPreviewImagem{};
    fImagem.Largura = fLargura;
    fPrimeiraLinha = kNenhumaLinha;
    AplicarAreaDaPagina();
}

void TOvraPreviewPapel::SetAreaDaPagina(int x, int y, int largura, int altura) {
    fPaginaX = x;
    fPaginaY = y;
    fPaginaL = largura;
    fPaginaA = altura;
    if (fPadrao) {
        ImprimirLinha(false, 0);
        AplicarAreaDaPagina();
    }
}

void TOvraPreviewPapel::AplicarAreaDaPagina() {
    fMargem = std::min(fPaginaX, fLargura - 8);
    fAreaLargura = fPaginaL;
    fY = std::min(fPaginaY, kAlturaUtil);
    fX = 0;
}

void TOvraPreviewPapel::SairDaPagina(bool imprimir) {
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
        // The paper stops at its height limit, and a mark near the bottom of a tall page stops with
        // it.
        m.y = std::min(m.y + fY, kAlturaUtil);
        fImagem.Marcas.push_back(m);
    }
    for (TOvraPreviewTexto t : pagina.Textos)
        if (t.Y < altura) {
            t.Y = std::min(t.Y + fY, kAlturaUtil);
            fImagem.Textos.push_back(std::move(t));
        }
    Avancar(altura);
    // Marks of what fell below the page's area are not lost with it: a band after the page counts
    // them, and they are kept at its row.
    if (!fora.empty()) {
        Faixa(U"FORA DA PÁGINA: " + Numero(fora.size()), false);
        fImagem.Marcas.pop_back();
        for (TOvraPreviewMarca m : fora) {
            m.y = std::max(fY - kAlturaFaixa, 0);
            fImagem.Marcas.push_back(m);
        }
    }
}

void TOvraPreviewPapel::ImprimirPagina(bool sair) {
    ImprimirLinha(false, 0);
    SairDaPagina(true);
    if (!sair)
        EntrarNaPagina();
}

// ---- Marks. ----------------------------------------------------------------------------------------

void TOvraPreviewPapel::MarcaByte(unsigned char byte) {
    static constexpr char32_t kHex[] = U"0123456789ABCDEF";
    const std::u32string texto{kHex[byte >> 4], kHex[byte & 0x0F]};
    const int w = 2 * FonteB().Largura + 4;
    Bitmap& p = NovaPeca(w, FonteB().Altura + 2);
    std::fill(p.pontos.begin(), p.pontos.end(), 1);
    Escrever(p, 2, 1, texto, true);
    fImagem.Marcas.push_back({TOvraPreviewMarca::Desconhecido, fY, byte});
}

void TOvraPreviewPapel::Faixa(std::u32string_view rotulo, bool tracejada, TOvraPreviewMarca::Tipo tipo,
                              int numero) {
    ImprimirLinha(false, 0);
    fImagem.Marcas.push_back({tipo, fY, numero});
    const Bitmap b = DesenharFaixa(rotulo, tracejada, !tracejada);
    if (!Garantir(fY + b.altura))
        PapelAcabou(fInicio);
    Desenhar(b, 0, fY);
    Avancar(b.altura);
}

// The band's picture: a dashed line across the paper, a label white on black, or both.
Bitmap TOvraPreviewPapel::DesenharFaixa(std::u32string_view rotulo, bool tracejada,
                                        bool rotuloInvertido) const {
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

// The paper ran out before the input did: under the last row that fitted, a torn edge with the count
// of the bytes left undrawn, in the rows kept for it.
void TOvraPreviewPapel::MarcarFimDoPapel(std::size_t total) {
    fImagem.BytesNaoDesenhados = total - std::min(fNaoDesenhadoDesde, total);
    fImagem.Marcas.push_back({TOvraPreviewMarca::FimDoPapel, fY, 0});
    const Bitmap b =
        DesenharFaixa(U"PRÉVIA CORTADA: +" + Numero(fImagem.BytesNaoDesenhados) + U" BYTES", true, true);
    const std::size_t necessario = static_cast<std::size_t>(fY + b.altura) * fImagem.BytesPorLinha();
    if (fImagem.Pontos.size() < necessario)
        fImagem.Pontos.resize(necessario, 0);
    Desenhar(b, 0, fY);
    fY += b.altura;
}

void TOvraPreviewPapel::Corte(bool total) {
    Faixa(total ? U"CORTE TOTAL" : U"CORTE PARCIAL", true,
          total ? TOvraPreviewMarca::CorteTotal : TOvraPreviewMarca::CorteParcial);
}

} // namespace preview
