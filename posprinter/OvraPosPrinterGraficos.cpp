// The printer component's graphic operations: bar-code data cleaning and the QR height estimate.

#include "OvraPosPrinter.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::size_t kMaxCodBarras = 255;

bool Digito(char c) {
    return c >= '0' && c <= '9';
}

std::string Filtrar(const std::string& s, bool (*manter)(char)) {
    std::string r;
    std::copy_if(s.begin(), s.end(), std::back_inserter(r), manter);
    return r;
}

// Fixed-length codes: padded on the left with "0", or their first digits kept.
std::string Ajustar(std::string digitos, std::size_t tamanho) {
    if (digitos.size() >= tamanho)
        return digitos.substr(0, tamanho);
    return std::string(tamanho - digitos.size(), '0') + digitos;
}

} // namespace

std::string TOvraPosPrinter::AjustarCodBarras(const std::string& ABarCode,
                                              const std::string& ABarCodeTag) const {
    std::string r;
    const std::string& t = ABarCodeTag;
    if (t == "<upca>")
        r = Ajustar(Filtrar(ABarCode, Digito), 11);
    else if (t == "<ean13>")
        r = Ajustar(Filtrar(ABarCode, Digito), 12);
    else if (t == "<ean8>")
        r = Ajustar(Filtrar(ABarCode, Digito), 7);
    else if (t == "<upce>" || t == "<code128c>" || t == "<std>" || t == "<code11>" || t == "<msi>")
        r = Filtrar(ABarCode, Digito);
    else if (t == "<inter>") {
        r = Filtrar(ABarCode, Digito);
        if (r.size() % 2 != 0)
            r.insert(r.begin(), '0');
    } else if (t == "<code39>")
        r = Filtrar(ABarCode, [](char c) {
            return Digito(c) || (c >= 'A' && c <= 'Z') ||
                   std::string_view(" $%*+-./").find(c) != std::string_view::npos;
        });
    else if (t == "<code93>")
        r = Filtrar(ABarCode, [](char c) { return static_cast<unsigned char>(c) <= 127; });
    else if (t == "<codabar>")
        r = Filtrar(ABarCode, [](char c) {
            return Digito(c) || (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd') ||
                   std::string_view("$+-./:").find(c) != std::string_view::npos;
        });
    else
        r = ABarCode;
    if (r.size() > kMaxCodBarras)
        r.resize(kMaxCodBarras);
    return r;
}

int TOvraPosPrinter::CalcularAlturaQRCodeAlfaNumM(const std::string& QRCodeData) const {
    // Alphanumeric capacities of versions 1 to 15 at level M; a text of exactly a capacity is
    // reckoned in the next version.
    static constexpr std::pair<std::size_t, int> kVersoes[] = {
        {20, 21},  {38, 25},  {61, 29},  {90, 33},  {122, 37}, {154, 41}, {178, 45}, {221, 49},
        {262, 53}, {311, 57}, {366, 61}, {419, 65}, {483, 69}, {528, 73}, {600, 77},
    };
    const std::size_t n = QRCodeData.size();
    for (const auto& [limite, modulos] : kVersoes)
        if (n < limite)
            return (modulos + 10) * 8;
    throw EPosPrinterException("QRCode muito grande");
}
