#pragma once

// The preview's reading of a printer's byte stream: which command each byte begins, and what it asks
// of the paper, the text and the symbols. The ESC/POS reading is the base; a maker's dialect reads its
// own commands first and leaves the rest to it.

#include "OvraPreview.h"
#include "OvraPreviewBitmap.h"
#include "OvraPreviewCodigos.h"
#include "OvraPreviewPapel.h"
#include "OvraPreviewTexto.h"

#include "platform/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace preview {

// The input as it is read: every read is checked against its end.
class TOvraPreviewLeitura {
public:
    TOvraPreviewLeitura(std::string_view bytes, TOvraPreviewPapel& papel) : dados(bytes), fPapel(papel) {}

    std::string_view dados;
    std::size_t pos = 0;    // the next byte to read
    std::size_t inicio = 0; // the first byte of the command being read

    bool Tem(std::size_t n) const { return dados.size() - pos >= n; }
    unsigned char Byte(std::size_t deslocamento) const {
        return static_cast<unsigned char>(dados[pos + deslocamento]);
    }
    std::uint16_t LE2(std::size_t deslocamento) const {
        return static_cast<std::uint16_t>(Byte(deslocamento) | Byte(deslocamento + 1) << 8);
    }
    // The command at `inicio` needs more bytes than the input has: its bytes are shown and reading
    // ends.
    void Truncado();
    // The command at `inicio` is not one the reader knows: its first byte is shown and reading goes on
    // with the next, which then prints as what it is.
    void Desconhecido();

private:
    TOvraPreviewPapel& fPapel;
};

// What the commands set and the printer keeps until ESC @: print modes, code page, tab stops, the
// bar code's and the QR code's settings, the pictures stored.
struct TOvraPreviewEstado {
    TOvraEstiloTexto estilo;
    platform::CodePage pagina = platform::CodePage::cp437;
    bool utf8 = false; // text in UTF-8 instead of the code page (a maker's table for it)
    std::vector<int> tabs;
    int posicaoHri = 0;
    bool hriFonteB = false;
    int alturaBarras = 162;
    int moduloBarras = 3;
    int moduloQr = 3;
    int nivelQr = 0;
    std::string dadosQr;
    std::optional<Bitmap> graficoBuffer;
    std::optional<Bitmap> imagemGs;
    std::map<std::pair<char, char>, Bitmap> logos;
    std::map<int, Bitmap> imagensFs;

    // ESC @: the settings of a printer just switched on; the stored pictures stay.
    void Zerar();
};

// What a dialect reads and draws through.
struct TOvraPreviewContexto {
    TOvraPreviewLeitura& ler;
    TOvraPreviewPapel& papel;
    TOvraPreviewEstado& estado;

    // A command with one parameter byte: the byte goes to `acao`, or the command was cut short.
    template <typename Acao> void Parametro(Acao&& acao) {
        if (!ler.Tem(1))
            return ler.Truncado();
        const unsigned char n = ler.Byte(0);
        ++ler.pos;
        acao(n);
    }
    // Reads past a command's `n` parameter bytes.
    void Pular(std::size_t n) {
        if (!ler.Tem(n))
            return ler.Truncado();
        ler.pos += n;
    }
    // A command whose `cabecalho` parameter bytes end with the count of the data after them, in
    // `largura` bytes (1, or 2 low byte first): its parameters and data, read past; nothing when the
    // input ends first (the command is shown cut short and reading ends).
    struct TBloco {
        std::string_view parametros, dados;
        unsigned char Parametro(std::size_t i) const { return static_cast<unsigned char>(parametros[i]); }
    };
    std::optional<TBloco> Bloco(std::size_t cabecalho, std::size_t largura = 2) {
        if (!ler.Tem(cabecalho)) {
            ler.Truncado();
            return std::nullopt;
        }
        const std::size_t n = largura == 1 ? ler.Byte(cabecalho - 1) : ler.LE2(cabecalho - 2);
        if (!ler.Tem(cabecalho + n)) {
            ler.Truncado();
            return std::nullopt;
        }
        const TBloco b{ler.dados.substr(ler.pos, cabecalho), ler.dados.substr(ler.pos + cabecalho, n)};
        ler.pos += cabecalho + n;
        return b;
    }
    // A symbol on lines of its own, or the label saying why the printer prints none; `comando` is the
    // byte that began its command, for the mark.
    void Mostrar(const TOvraSimbolo& s, unsigned char comando);
    // A bar code of the given ESC/POS type with the bar-code settings.
    void Barras(unsigned char tipo, std::string_view dados, unsigned char comando);
    // The QR code of the stored data with the QR settings.
    void Qr(unsigned char comando);
    // ESC @.
    void Zerar();
};

// A maker's own commands. Each reader is called with the command's first bytes read (ESC c, GS c, or
// a control byte b) and the position past them; it answers false, having read nothing more, for a
// command it leaves to the ESC/POS reading.
class TOvraPreviewLeitorDialeto {
public:
    virtual ~TOvraPreviewLeitorDialeto() = default;
    virtual bool Controle(unsigned char, TOvraPreviewContexto&) { return false; }
    virtual bool Esc(unsigned char, TOvraPreviewContexto&) { return false; }
    virtual bool Gs(unsigned char, TOvraPreviewContexto&) { return false; }
};

// The reader of a dialect's own commands; nullptr for ESC/POS itself.
std::unique_ptr<TOvraPreviewLeitorDialeto> CriarLeitorDialeto(TOvraPreviewDialeto dialeto);

TOvraPreviewImagem DecodificarEscPos(std::string_view bytes, int largura, TOvraPreviewDialeto dialeto);

} // namespace preview
