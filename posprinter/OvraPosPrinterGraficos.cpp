// The printer component's graphic operations: bar-code data, the QR height estimate, images and logos.

#include "OvraImage.h"
#include "OvraPosPrinter.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>

namespace {

// Bar-code data longer than this is cut to this many bytes after filtering.
constexpr std::size_t kMaxCodBarras = 255;

bool Digito(char c) {
    return c >= '0' && c <= '9';
}

// Keeps, in their original order, only the characters the predicate accepts.
std::string Filtrar(const std::string& s, bool (*manter)(char)) {
    std::string r;
    std::copy_if(s.begin(), s.end(), std::back_inserter(r), manter);
    return r;
}

// Fixed-length codes: padded on the left with "0", or their first digits kept.
std::string Ajustar(std::string digitos, std::size_t tamanho) {
    // Pads on the left with zeros or keeps the leading digits. With size 11, "123" becomes
    // "00000000123". With size 12, "1234567890123" becomes "123456789012".
    if (digitos.size() >= tamanho)
        return digitos.substr(0, tamanho);
    return std::string(tamanho - digitos.size(), '0') + digitos;
}

} // namespace

std::string TOvraPosPrinter::AjustarCodBarras(const std::string& ABarCode,
                                              const std::string& ABarCodeTag) const {
    std::string r;
    const std::string& t = ABarCodeTag;
    // UPC-A, EAN-13 and EAN-8 are fitted to 11, 12 and 7 digits. These are one fewer than their
    // full symbol lengths, which include a check digit. Any non-digit is removed before fitting.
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
        // Interleaved 2 of 5 encodes digits in pairs, so an odd count gets a leading zero: "12345"
        // becomes "012345".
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
    // The first version whose capacity exceeds the length gives the module count. For example, 25
    // characters is below 38, so 25 modules give (25+10)*8 = 280. An empty text gives (21+10)*8 =
    // 248. Text of 600 or more characters throws.
    const std::size_t n = QRCodeData.size();
    for (const auto& [limite, modulos] : kVersoes)
        if (n < limite)
            return (modulos + 10) * 8;
    throw EPosPrinterException("QRCode muito grande");
}

namespace {

// The file's bytes, from a regular file of bounded size only; nullopt when it cannot be used.
std::optional<std::string> LerArquivoImagem(const std::string& AArquivo, bool& GrandeDemais) {
    GrandeDemais = false;
    std::error_code ec;
    // A FIFO would block until some writer came; a device could feed without end.
    std::string conteudo;
    // Reads at most kMaxBytesArquivoImagem bytes. Only the file_too_large error sets GrandeDemais;
    // a missing file or a non-regular file just returns nullopt.
    if (!platform::ReadRegularFile(AArquivo, conteudo, ec, kMaxBytesArquivoImagem)) {
        GrandeDemais = ec == std::errc::file_too_large;
        return std::nullopt;
    }
    return conteudo;
}

std::string ArgumentosLog(std::initializer_list<int> AArgs) {
    std::string r;
    // Joins the values with ", ", so {1, 2, -1} becomes "1, 2, -1".
    for (int a : AArgs)
        r += (r.empty() ? "" : ", ") + std::to_string(a);
    return r;
}

} // namespace

std::string ArquivoImagemToRasterStr(const std::string& AArquivo, int& AWidth, int& AHeight) {
    // The sizes are zeroed first, so any early return or throw leaves them at 0. A blank path
    // returns an empty raster without throwing.
    AWidth = AHeight = 0;
    const std::string caminho = platform::Trim(AArquivo);
    if (caminho.empty())
        return {};
    bool grande = false;
    const auto conteudo = LerArquivoImagem(caminho, grande);
    if (grande)
        throw EOvraImage("Imagem não é BMP Monocromática");
    if (!conteudo)
        throw EPosPrinterException("Arquivo: " + caminho + " não encontrado");
    return ImagemToRasterStr(*conteudo, AWidth, AHeight);
}

// In the base these raster commands emit nothing, so plain text prints no image or logo.
std::string TOvraPosPrinterClass::ComandoImprimirImagemRasterStr(const std::string&, int, int) {
    return {};
}
std::string TOvraPosPrinterClass::ComandoGravarLogoRasterStr(const std::string&, int, int) {
    return {};
}
std::string TOvraPosPrinterClass::ComandoApagarLogo() {
    return {};
}

// The file is read and converted before the command is built, so a missing or oversized file
// throws from here.
std::string TOvraPosPrinterClass::ComandoImprimirImagemArquivo(const std::string& ArquivoBMP) {
    int w = 0, h = 0;
    const std::string raster = ArquivoImagemToRasterStr(ArquivoBMP, w, h);
    return ComandoImprimirImagemRasterStr(raster, w, h);
}

// The stream goes through BMPMonoToRasterStr directly, without the size cap that file reads get.
std::string TOvraPosPrinterClass::ComandoImprimirImagemStream(const std::string& ABMPStream) {
    int w = 0, h = 0;
    const std::string raster = BMPMonoToRasterStr(ABMPStream, true, w, h);
    return ComandoImprimirImagemRasterStr(raster, w, h);
}

std::string TOvraPosPrinterClass::ComandoGravarLogoArquivo(const std::string& ArquivoBMP) {
    int w = 0, h = 0;
    const std::string raster = ArquivoImagemToRasterStr(ArquivoBMP, w, h);
    return ComandoGravarLogoRasterStr(raster, w, h);
}

std::string TOvraPosPrinterClass::ComandoGravarLogoStream(const std::string& ABMPStream) {
    int w = 0, h = 0;
    const std::string raster = BMPMonoToRasterStr(ABMPStream, true, w, h);
    return ComandoGravarLogoRasterStr(raster, w, h);
}

// Returns false for a path that cannot be read, a file that is too large, or one that is not a
// monochrome BMP. The path is trimmed first, as in ArquivoImagemToRasterStr.
bool TOvraPosPrinter::ValidaLogoBmp(const std::string& APathLogo) const {
    bool grande = false;
    const auto conteudo = LerArquivoImagem(platform::Trim(APathLogo), grande);
    return conteudo && IsBMPMonocromatico(*conteudo);
}

void TOvraPosPrinter::ImprimirImagemArquivo(const std::string& ArquivoBMP) {
    // An invalid file is logged and skipped, with no exception and nothing sent to the printer.
    if (!ValidaLogoBmp(ArquivoBMP)) {
        GravarLog("ImprimirImagemArquivo( " + ArquivoBMP + " ) é inválido");
        return;
    }
    GravarLog("ImprimirImagemArquivo( " + ArquivoBMP + " )");
    ImprimirCmd(fpPosPrinter->ComandoImprimirImagemArquivo(ArquivoBMP));
}

void TOvraPosPrinter::ImprimirImagemStream(const std::string& ABMPStream) {
    GravarLog("ImprimirImagemStream( " + std::to_string(ABMPStream.size()) + " bytes )");
    ImprimirCmd(fpPosPrinter->ComandoImprimirImagemStream(ABMPStream));
}

void TOvraPosPrinter::ImprimirImagemRasterStr(const std::string& ARasterStr, int AWidth, int AHeight) {
    GravarLog("ImprimirImagemRasterStr( " + std::to_string(ARasterStr.size()) + " bytes, " +
              std::to_string(AWidth) + ", " + std::to_string(AHeight) + " )");
    ImprimirCmd(fpPosPrinter->ComandoImprimirImagemRasterStr(ARasterStr, AWidth, AHeight));
}

namespace {
// A negative argument keeps the stored setting and anything above 255 is stored as 255. So -1
// leaves a key code as it was, and 300 becomes 255.
void Atualizar(std::uint8_t& AValor, int ANovo) {
    if (ANovo >= 0)
        AValor = static_cast<std::uint8_t>(std::min(ANovo, 255));
}
} // namespace

void TOvraPosPrinter::ImprimirLogo(int AKC1, int AKC2, int AFatorX, int AFatorY) {
    GravarLog("ImprimirLogo( " + ArgumentosLog({AKC1, AKC2, AFatorX, AFatorY}) + " )");
    // The settings are updated before the command is built. ComandoLogo takes no arguments, so a
    // command built from ConfigLogo sees the new values.
    Atualizar(ConfigLogo.KeyCode1, AKC1);
    Atualizar(ConfigLogo.KeyCode2, AKC2);
    Atualizar(ConfigLogo.FatorX, AFatorX);
    Atualizar(ConfigLogo.FatorY, AFatorY);
    ImprimirCmd(fpPosPrinter->ComandoLogo());
}

void TOvraPosPrinter::GravarLogoArquivo(const std::string& ArquivoBMP, int AKC1, int AKC2) {
    GravarLog("GravarLogoArquivo( " + ArquivoBMP + ", " + ArgumentosLog({AKC1, AKC2}) + " )");
    Atualizar(ConfigLogo.KeyCode1, AKC1);
    Atualizar(ConfigLogo.KeyCode2, AKC2);
    ImprimirCmd(fpPosPrinter->ComandoGravarLogoArquivo(ArquivoBMP));
}

void TOvraPosPrinter::GravarLogoStream(const std::string& ABMPStream, int AKC1, int AKC2) {
    GravarLog("GravarLogoStream( " + std::to_string(ABMPStream.size()) + " bytes, " +
              ArgumentosLog({AKC1, AKC2}) + " )");
    Atualizar(ConfigLogo.KeyCode1, AKC1);
    Atualizar(ConfigLogo.KeyCode2, AKC2);
    ImprimirCmd(fpPosPrinter->ComandoGravarLogoStream(ABMPStream));
}

void TOvraPosPrinter::ApagarLogo(int AKC1, int AKC2) {
    GravarLog("ApagarLogo( " + ArgumentosLog({AKC1, AKC2}) + " )");
    Atualizar(ConfigLogo.KeyCode1, AKC1);
    Atualizar(ConfigLogo.KeyCode2, AKC2);
    ImprimirCmd(fpPosPrinter->ComandoApagarLogo());
}

// Accepts three forms of image text, tested in this order: a 0/1 drawing, base64 of a BMP, then a
// file path.
std::string TOvraPosPrinter::TraduzirBmp(const std::string& AConteudo) {
    const std::string conteudo = platform::Trim(AConteudo);
    if (conteudo.empty())
        return {};
    const std::string_view inicio = std::string_view(conteudo).substr(0, 10);
    // Only the first ten characters are checked, so even a one-character "1" counts as a 0/1
    // drawing. This test comes before the base64 one because a run of 0s and 1s could also look
    // like base64.
    if (std::all_of(inicio.begin(), inicio.end(), [](char c) { return c == '0' || c == '1'; })) {
        int w = 0, h = 0;
        const std::string raster = AscIIToRasterStr(conteudo, w, h);
        // A drawing that yields no raster or a zero size prints nothing.
        if (raster.empty() || w < 1 || h < 1)
            return {};
        return fpPosPrinter->ComandoImprimirImagemRasterStr(raster, w, h);
    }
    if (IsBase64(conteudo))
        return fpPosPrinter->ComandoImprimirImagemStream(DecodificarBase64(conteudo));
    if (!fpImagensDeArquivo) {
        // Not an image this text may carry: nothing is printed for it, and the file is not opened.
        GravarLog("TraduzirBmp: imagem por caminho de arquivo recusada (" + conteudo + ")");
        return {};
    }
    return fpPosPrinter->ComandoImprimirImagemArquivo(conteudo);
}
