/*
 * Builds the ESC/POS byte sequences for bar codes, QR codes, column and raster images and stored
 * logos, shared by several command sets. Bar codes look up their tag in a fixed table of
 * symbologies, and their data is cut to what GS k's one length byte frames. QR codes and GS ( L
 * bodies carry lengths written low byte first by LE2. Image and logo helpers take a raster string
 * checked by ValidarRasterStr and reshape it into columns where a command wants them. The logo
 * helpers turn the configured key codes into the numbers and positions the legacy FS p and FS q
 * forms take.
 */
#include "OvraEscPosGraficos.h"
#include "OvraEscPosBytes.h"

#include "OvraImage.h"

#include <algorithm>

using namespace escpos::controle;

namespace escpos {

namespace {

constexpr std::size_t kMaxDadosCodBarras = 255;
// GS ( k frames the data plus three bytes of function in two length bytes.
constexpr std::size_t kMaxDadosQrCode = 65535 - 3;

// Each tag maps to its GS k symbology byte; the Code 128 tags also carry the subset prefix that
// goes in front of their data.
struct Simbologia {
    const char* tag;
    unsigned char m;
    const char* subconjunto; // Code 128 only
};

// Lookup is by exact tag text; "<code128>" shares the "{B" subset with "<code128b>".
constexpr Simbologia kSimbologias[] = {
    {"<upca>", 65, nullptr},    {"<upce>", 66, nullptr},   {"<ean13>", 67, nullptr},
    {"<ean8>", 68, nullptr},    {"<code39>", 69, nullptr}, {"<inter>", 70, nullptr},
    {"<codabar>", 71, nullptr}, {"<code93>", 72, nullptr}, {"<code128>", 73, "{B"},
    {"<code128b>", 73, "{B"},   {"<code128a>", 73, "{A"},  {"<code128c>", 73, "{C"},
    {"<msi>", 82, nullptr},
};

const Simbologia* AcharSimbologia(const std::string& ATag) {
    for (const auto& s : kSimbologias)
        if (ATag == s.tag)
            return &s;
    return nullptr;
}

// Subset C carries two digits a byte: "12345" goes as 0, 12, 34 and 45 ("012345" in pairs).
std::string EmparelharDigitos(const std::string& ADados) {
    // Non-digits are dropped before pairing, so "12-34" packs as 12 and 34.
    std::string digitos;
    for (char c : ADados)
        if (c >= '0' && c <= '9')
            digitos += c;
    if (digitos.size() % 2 != 0)
        digitos.insert(digitos.begin(), '0');
    std::string r;
    for (std::size_t i = 0; i < digitos.size(); i += 2)
        r += static_cast<char>((digitos[i] - '0') * 10 + (digitos[i + 1] - '0'));
    return r;
}

} // namespace

std::string LE2(std::size_t AValor) {
    return std::string{static_cast<char>(AValor & 0xFF), static_cast<char>((AValor >> 8) & 0xFF)};
}

std::optional<unsigned char> SimbologiaCodBarras(const std::string& ATag) {
    const Simbologia* s = AcharSimbologia(ATag);
    if (!s)
        return std::nullopt;
    return s->m;
}

std::string ComandoCodBarras(const TOvraPosPrinter& APrinter, const std::string& ATag,
                             const std::string& ADados, bool SubconjuntoCode128) {
    const Simbologia* s = AcharSimbologia(ATag);
    if (!s)
        return ADados;
    std::string dados = ADados;
    // The subset is added only when asked for and when the data does not already open with "{", so
    // data with its own subset choice is left as given; "<code128c>" with "12345" sends "{C" then
    // 0, 12, 34, 45.
    if (s->subconjunto && SubconjuntoCode128 && (dados.empty() || dados.front() != '{')) {
        if (s->subconjunto[1] == 'C')
            dados = EmparelharDigitos(dados);
        dados = s->subconjunto + dados;
    }
    // A longer tail would run as printer commands once the length byte is spent.
    if (dados.size() > kMaxDadosCodBarras)
        dados.resize(kMaxDadosCodBarras);

    const TOvraECFConfigBarras& cfg = APrinter.ConfigBarras;
    // Zero settings take defaults and others are clamped: width 0 gives 2 and 7 gives 4; height 0
    // gives 50 and 300 gives 255.
    const int largura = cfg.LarguraLinha == 0 ? 2 : std::clamp(cfg.LarguraLinha, 1, 4);
    const int altura = cfg.Altura == 0 ? 50 : std::clamp(cfg.Altura, 1, 255);
    // GS H gets 2 when MostrarCodigo is set, else 0; the length byte is the data size after the
    // cut, at most 255.
    return Bytes({GS, 0x77, static_cast<unsigned char>(largura), GS, 0x68, static_cast<unsigned char>(altura),
                  GS, 0x48, static_cast<unsigned char>(cfg.MostrarCodigo ? 2 : 0), GS, 0x6B, s->m,
                  static_cast<unsigned char>(dados.size())}) +
           dados;
}

std::string ComandoQrCode(const TOvraPosPrinter& APrinter, const std::string& AModelo,
                          const std::string& ADados, unsigned char APrefixo) {
    // The limit keeps the store command's length, data plus 3, within two bytes: 65532 bytes frame
    // as 0xFF 0xFF.
    if (ADados.size() > kMaxDadosQrCode)
        throw EPosPrinterException("QRCode muito grande");
    const TOvraConfigQRCode& cfg = APrinter.ConfigQRCode;
    const unsigned char p = APrefixo;
    // Order: the caller's model command, module size, error level, store, then print; 100 bytes of
    // data frame as 0x67 0x00.
    return AModelo +
           Bytes({p, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, static_cast<unsigned char>(cfg.LarguraModulo())}) +
           Bytes(
               {p, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, static_cast<unsigned char>('0' + cfg.ErrorLevel())}) +
           Bytes({p, 0x28, 0x6B}) + LE2(ADados.size() + 3) + Bytes({0x31, 0x50, 0x30}) + ADados +
           Bytes({p, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30});
}

} // namespace escpos

namespace escpos {

std::string ImagemEmColunas(TOvraPosPrinterClass& AClasse, const std::string& ARasterStr, int AWidth,
                            int AHeight, bool ComLF) {
    const std::vector<std::string> bandas = RasterStrToColunas(ARasterStr, AWidth, AHeight, 24);
    const std::size_t colunas = BytesPorLinha(AWidth) * 8;
    // Spacing is set before the first band and restored to the owner's current spacing after the
    // last, through the class's own ComandoEspacoEntreLinhas so a dialect's form is used.
    std::string r = AClasse.ComandoEspacoEntreLinhas(16);
    for (const auto& banda : bandas) {
        // Each band is preceded by ESC * and its column count in two bytes.
        r += Bytes({ESC, 0x2A, 0x21}) + LE2(colunas) + banda;
        if (ComLF)
            r += '\n';
    }
    return r + AClasse.ComandoEspacoEntreLinhas(AClasse.PosPrinter().EspacoEntreLinhas());
}

std::string EnquadrarGraficos(const std::string& ACorpo) {
    // A 1000-byte body gets GS ( L 0xE8 0x03; a 70000-byte body gets GS 8 L 0x70 0x11 0x01 0x00.
    if (ACorpo.size() <= 65535)
        return Bytes({GS, 0x28, 0x4C}) + LE2(ACorpo.size()) + ACorpo;
    return Bytes({GS, 0x38, 0x4C}) + LE2(ACorpo.size() & 0xFFFF) + LE2(ACorpo.size() >> 16) + ACorpo;
}

std::string ImagemRaster(const std::string& ARasterStr, int AWidth, int AHeight) {
    // The raster is checked before framing; the trailing GS ( L command prints what the first one
    // stored.
    ValidarRasterStr(ARasterStr, AWidth, AHeight);
    const std::string corpo = Bytes({0x30, 0x70, 0x30, 0x01, 0x01, 0x31}) +
                              LE2(static_cast<std::size_t>(AWidth)) + LE2(static_cast<std::size_t>(AHeight)) +
                              ARasterStr;
    return EnquadrarGraficos(corpo) + Bytes({GS, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32});
}

int NumeroLogo(std::uint8_t AKeyCode) {
    // '3' gives 3; 'A' gives 65.
    return AKeyCode >= '0' && AKeyCode <= '9' ? AKeyCode - '0' : AKeyCode;
}

std::optional<int> NumeroDosKeyCodes(const TOvraConfigLogo& ALogo) {
    const auto digito = [](std::uint8_t c) { return c >= '0' && c <= '9'; };
    if (!digito(ALogo.KeyCode1) || !digito(ALogo.KeyCode2))
        return std::nullopt;
    // '1' and '2' give 12; '1' with 'A' gives none.
    return (ALogo.KeyCode1 - '0') * 10 + (ALogo.KeyCode2 - '0');
}

unsigned char FatorEscala(const TOvraConfigLogo& ALogo) {
    // FatorX 2 with FatorY 1 gives 1; both 2 give 3; factors of 0 or 1 add nothing.
    return static_cast<unsigned char>((ALogo.FatorX > 1 ? 1 : 0) + (ALogo.FatorY > 1 ? 2 : 0));
}

namespace {
void ExigirPosicaoLegada(const TOvraConfigLogo& ALogo) {
    // Checked through NumeroLogo, so a KeyCode1 of 1 or of '1' passes.
    if (NumeroLogo(ALogo.KeyCode1) != 1)
        throw EPosPrinterException(
            "OvraPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\"");
}
} // namespace

std::string GravarLogoLegado(const TOvraConfigLogo& ALogo, const std::string& ARasterStr, int AWidth,
                             int AHeight) {
    ExigirPosicaoLegada(ALogo);
    ValidarRasterStr(ARasterStr, AWidth, AHeight);
    // y is the height in whole bytes: height 50 gives 7, one band 56 dots high.
    const std::size_t y = (static_cast<std::size_t>(AHeight) + 7) / 8;
    // The whole picture as one band: one column of y bytes per dot of the width.
    std::string dados = RasterStrToColunas(ARasterStr, AWidth, AHeight, static_cast<int>(y * 8)).front();
    // The band is padded with zero bytes, or cut, to AWidth × y × 8 bytes: width 100 and height 50
    // give 5600 bytes.
    dados.resize(static_cast<std::size_t>(AWidth) * y * 8, '\0');
    return Bytes({FS, 0x71, 0x01}) + LE2(static_cast<std::size_t>(AWidth)) + LE2(y) + dados;
}

std::string ApagarLogoLegado(const TOvraConfigLogo& ALogo) {
    ExigirPosicaoLegada(ALogo);
    // A blank picture stored over position 1: both counts are 1 and its 1 × 1 × 8 data bytes are
    // zero, in the layout GravarLogoLegado uses.
    return Bytes({FS, 0x71, 0x01, 0x01, 0x00, 0x01, 0x00}) + std::string(8, '\0');
}

} // namespace escpos
