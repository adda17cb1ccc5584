#include "OvraEscCustomPos.h"
#include "OvraEscPosBytes.h"
#include "OvraEscPosGraficos.h"

#include <algorithm>
#include <iterator>

#include "OvraPosRespostas.h"
#include "platform/Text.h"

using namespace escpos::controle;

namespace {

struct ModeloCustom {
    unsigned valor; // the answer's bytes, first byte highest
    const char* nome;
};
// GS I FF (two bytes) names the models that answer GS I 1 with 8E or FF; GS I 5 (one byte) those
// that answer "_" or "e".
constexpr ModeloCustom kModelosFF[] = {{0x020A, "K3"}, {0x0229, "Q3X"}, {0x024F, "Q3X ETH"}};
constexpr ModeloCustom kModelos05[] = {{0xBC, "KUBE II"}, {0xA6, "KUBE II ETH"}};

// The name of the model an answer of exactly `tamanho` bytes gives; none for any other answer.
template <std::size_t N>
const char* NomeDoModelo(const ModeloCustom (&modelos)[N], const std::string& resposta, std::size_t tamanho) {
    // An answer of the wrong length never matches, whatever its bytes. The bytes are folded
    // first-highest, so an answer of 0x02 0x29 gives 0x0229, which is "Q3X".
    if (resposta.size() != tamanho)
        return nullptr;
    unsigned valor = 0;
    for (char c : resposta)
        valor = (valor << 8) | static_cast<unsigned char>(c);
    for (const ModeloCustom& m : modelos)
        if (valor == m.valor)
            return m.nome;
    return nullptr;
}
} // namespace

// Cleared entries are empty strings, so beep, condensed print and page mode send no bytes on this
// model.
TOvraEscCustomPos::TOvraEscCustomPos(TOvraPosPrinter& AOwner) : TOvraEscPosEpson(AOwner) {
    ModeloStr = "EscCustomPos";
    Cmd.CorteTotal = Bytes({ESC, 0x69});
    Cmd.CorteParcial = Bytes({ESC, 0x6D});
    Cmd.Beep.clear();
    Cmd.ImprimePagina.clear();
    Cmd.LigaModoPagina.clear();
    Cmd.DesligaModoPagina.clear();
    Cmd.LigaCondensado.clear();
    Cmd.DesligaCondensado.clear();
    // Italics stay without commands of their own, as in Epson's table: they are a bit of ESC !.
    TagsNaoSuportadas = {"<msi>",          "</beep>",      "<mp>",          "</mp>",
                         "</mp_imprimir>", "<mp_direcao>", "<mp_esquerda>", "<mp_topo>",
                         "<mp_largura>",   "<mp_altura>",  "<mp_espaco>",   "</mp_configurar>"};
}

std::string TOvraEscCustomPos::ComandoFonte(TOvraPosTipoFonte TipoFonte, bool Ligar) {
    // Normal, inverted and font B go to Epson's handling unchanged; every other font sends the
    // whole resulting state as one ESC ! byte.
    if (TipoFonte == ftNormal || TipoFonte == ftInvertido || TipoFonte == ftFonteB)
        return TOvraEscPosEpson::ComandoFonte(TipoFonte, Ligar);
    TOvraPosFonte estado = FonteResultante(TipoFonte, Ligar);
    auto n = ModoImpressao(estado);
    // Italics are bit 0x40 of that byte, while inverted print, when in the state, is appended
    // through its own command.
    if (estado.Contem(ftItalico))
        n |= 0x40;
    std::string r = Bytes({ESC, 0x21, n});
    if (estado.Contem(ftInvertido))
        r += Cmd.LigaInvertido;
    return r;
}

std::string TOvraEscCustomPos::ComandoConfiguraModoPagina() {
    return {};
}

// The model falls back to the last answer received, shown through platform::ToLogText. For
// example, if GS I 1 answers 0x8E and GS I FF answers three bytes, NomeDoModelo finds nothing and
// those three bytes are shown.
std::string TOvraEscCustomPos::LerInfo() {
    Info.clear();
    TOvraPosPrinter& p = PosPrinter();
    AddInfo("Fabricante", "CUSTOM");
    AddInfo("Firmware", p.TxRx(Bytes({GS, 0x49, 0x03}), 4, 0, false));
    // The model byte of GS I 1 names a family; two families need a second question.
    std::string ultima = p.TxRx(Bytes({GS, 0x49, 0x01}), 1, 0, false);
    const char* modelo = nullptr;
    if (ultima.size() == 1) {
        auto b = static_cast<unsigned char>(ultima[0]);
        if (b == 0x8E || b == 0xFF) {
            ultima = p.TxRx(Bytes({GS, 0x49, 0xFF}), 2, 0, false);
            modelo = NomeDoModelo(kModelosFF, ultima, 2);
        } else if (b == '_' || b == 'e') {
            ultima = p.TxRx(Bytes({GS, 0x49, 0x05}), 1, 0, false);
            modelo = NomeDoModelo(kModelos05, ultima, 1);
        }
    }
    AddInfo("Modelo", modelo ? std::string(modelo) : platform::ToLogText(ultima));
    // The cutter entry appears only when GS I 2 answers at least one byte.
    if (auto tipo = ByteDaResposta(p.TxRx(Bytes({GS, 0x49, 0x02}), 1, 0, false), 1))
        AddInfo("Guilhotina", BitLigado(*tipo, 1));
    return InfoComoTexto();
}

void TOvraEscCustomPos::VerificarKeyCodes() {
    ExigirKeyCodesFixos("Custom");
}

std::string TOvraEscCustomPos::ComandoQrCode(const std::string& ACodigo) {
    // The length sent counts the three bytes 0x31 0x50 0x31 ahead of the data, so the data may be
    // at most 65532 bytes; 100 bytes go out as a length of 103.
    if (ACodigo.size() > 65535 - 3)
        throw EPosPrinterException("QRCode muito grande");
    const TOvraConfigQRCode& cfg = PosPrinter().ConfigQRCode;
    const unsigned char m = cfg.Tipo() == 2 ? 0 : 1;
    // Module widths under 2 are raised to 2; a Tipo of 2 selects 0 as the model byte, and any
    // other value selects 1.
    const auto s = static_cast<unsigned char>(std::max(2, cfg.LarguraModulo()));
    const auto e = static_cast<unsigned char>(cfg.ErrorLevel());
    return Bytes({GS, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x41, m}) +
           Bytes({GS, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x42, s}) +
           Bytes({GS, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, e}) + Bytes({GS, 0x28, 0x6B}) +
           escpos::LE2(ACodigo.size() + 3) + Bytes({0x31, 0x50, 0x31}) + ACodigo +
           Bytes({GS, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x31});
}

std::string TOvraEscCustomPos::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth,
                                                              int AHeight) {
    return escpos::ImagemEmColunas(*this, RasterStr, AWidth, AHeight, true);
}

// Always throws, so nothing is sent.
std::string TOvraEscCustomPos::ComandoGravarLogoRasterStr(const std::string&, int, int) {
    throw EPosPrinterException("Comando GravarLogoRasterStr ainda não suportado na CustomPos");
}

std::string TOvraEscCustomPos::ComandoApagarLogo() {
    throw EPosPrinterException("Comando ApagarLogo ainda não suportado na CustomPos");
}
