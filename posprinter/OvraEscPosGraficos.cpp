#include "OvraEscPosGraficos.h"

#include <algorithm>

namespace escpos {

namespace {

constexpr std::size_t kMaxDadosCodBarras = 255;
// GS ( k frames the data plus three bytes of function in two length bytes.
constexpr std::size_t kMaxDadosQrCode = 65535 - 3;

struct Simbologia {
    const char* tag;
    unsigned char m;
    const char* subconjunto; // Code 128 only
};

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
    if (s->subconjunto && SubconjuntoCode128 && (dados.empty() || dados.front() != '{')) {
        if (s->subconjunto[1] == 'C')
            dados = EmparelharDigitos(dados);
        dados = s->subconjunto + dados;
    }
    // A longer tail would run as printer commands once the length byte is spent.
    if (dados.size() > kMaxDadosCodBarras)
        dados.resize(kMaxDadosCodBarras);

    const TOvraECFConfigBarras& cfg = APrinter.ConfigBarras;
    const int largura = cfg.LarguraLinha == 0 ? 2 : std::clamp(cfg.LarguraLinha, 1, 4);
    const int altura = cfg.Altura == 0 ? 50 : std::clamp(cfg.Altura, 1, 255);
    return Bytes({0x1D, 0x77, static_cast<unsigned char>(largura), 0x1D, 0x68,
                  static_cast<unsigned char>(altura), 0x1D, 0x48,
                  static_cast<unsigned char>(cfg.MostrarCodigo ? 2 : 0), 0x1D, 0x6B, s->m,
                  static_cast<unsigned char>(dados.size())}) +
           dados;
}

std::string ComandoQrCode(const TOvraPosPrinter& APrinter, const std::string& AModelo,
                          const std::string& ADados, unsigned char APrefixo) {
    if (ADados.size() > kMaxDadosQrCode)
        throw EPosPrinterException("QRCode muito grande");
    const TOvraConfigQRCode& cfg = APrinter.ConfigQRCode;
    const unsigned char p = APrefixo;
    return AModelo +
           Bytes({p, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, static_cast<unsigned char>(cfg.LarguraModulo())}) +
           Bytes(
               {p, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, static_cast<unsigned char>('0' + cfg.ErrorLevel())}) +
           Bytes({p, 0x28, 0x6B}) + LE2(ADados.size() + 3) + Bytes({0x31, 0x50, 0x30}) + ADados +
           Bytes({p, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30});
}

} // namespace escpos
