/*
 * Turns images into the raster strings the printers take, and back again. A raster holds rows top
 * to bottom, each BytesPorLinha(width) bytes long, with the leftmost dot of a byte in its high
 * bit; RGB and text input set a bit for each dark dot. Monochrome BMP files are copied row by row.
 * Other formats are decoded by stb_image when built with QUENDO_STB_IMAGE and then thresholded by
 * brightness. Each conversion checks its dimensions with VerificarDimensoes before building a
 * buffer. The same code splits a raster into column bands, writes it back as text, and checks and
 * decodes Base64.
 */
#include "OvraImage.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

#ifdef QUENDO_STB_IMAGE
#include <stb/stb_image.h>
#endif

namespace {

constexpr std::size_t kTamanhoCabecalhoBMP = 38; // through the image-size field at offset 34

std::uint16_t LE16(std::string_view s, std::size_t pos) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[pos]) |
                                      (static_cast<unsigned char>(s[pos + 1]) << 8));
}

std::uint32_t LE32(std::string_view s, std::size_t pos) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
    return v;
}

// Taking long long lets out-of-range values be refused rather than wrapped; even within both
// limits, width and height together must fit kMaxBytesRaster.
void VerificarDimensoes(long long AWidth, long long AHeight) {
    if (AWidth < 1 || AWidth > kMaxLarguraImagem)
        throw EOvraImage("Largura do Bitmap [" + std::to_string(AWidth) + "] inválida");
    if (AHeight < 1 || AHeight > kMaxAlturaImagem)
        throw EOvraImage("Altura do Bitmap [" + std::to_string(AHeight) + "] inválida");
    if (BytesPorLinha(static_cast<int>(AWidth)) * static_cast<std::size_t>(AHeight) > kMaxBytesRaster)
        throw EOvraImage("Bitmap muito grande [" + std::to_string(AWidth) + " x " + std::to_string(AHeight) +
                         "]");
}

[[noreturn]] void ForaDoArquivo() {
    throw EOvraImage("Bitmap inválido: dados além do fim da imagem");
}

} // namespace

bool IsBMPMonocromatico(std::string_view ABMPStream) {
    // Requires the BM signature and, at offsets 26 and 28, one plane and one bit per pixel; 30
    // bytes are enough to read those two fields.
    return ABMPStream.size() >= 30 && ABMPStream[0] == 'B' && ABMPStream[1] == 'M' &&
           LE16(ABMPStream, 26) == 1 && LE16(ABMPStream, 28) == 1;
}

std::string BMPMonoToRasterStr(std::string_view ABMPStream, bool Inverter, int& AWidth, int& AHeight) {
    if (!IsBMPMonocromatico(ABMPStream))
        throw EOvraImage("Imagem não é BMP Monocromática");
    if (ABMPStream.size() < kTamanhoCabecalhoBMP)
        ForaDoArquivo();
    const std::uint64_t inicio = LE32(ABMPStream, 10);
    const auto largura = static_cast<std::int32_t>(LE32(ABMPStream, 18));
    const auto altura = static_cast<std::int32_t>(LE32(ABMPStream, 22));
    std::uint64_t tamanho = LE32(ABMPStream, 34);
    // A zero or negative height, as in a top-down file, is refused here.
    if (altura < 1)
        throw EOvraImage("Altura do Bitmap [" + std::to_string(altura) + "] inválida");
    VerificarDimensoes(largura, altura);
    if (inicio < kTamanhoCabecalhoBMP || inicio >= ABMPStream.size())
        ForaDoArquivo();
    const std::uint64_t disponivel = ABMPStream.size() - inicio;
    if (tamanho == 0)
        tamanho = disponivel;
    // The stride follows from the stated image size, whatever padding the writer used.
    const std::uint64_t h = static_cast<std::uint64_t>(altura);
    // For example, an image size of 1600 bytes for 100 rows gives (12800 / 100 + 7) / 8 = 16 bytes
    // per row. A zero size in the header falls back to everything after the pixel offset.
    const std::uint64_t stride = (tamanho * 8 / h + 7) / 8;
    const std::size_t bytesLinha = BytesPorLinha(largura);
    // Each row read must lie inside the stream: the stride cannot be shorter than a row, nor the
    // rows run past the end.
    if (stride < bytesLinha || stride > disponivel || stride * (h - 1) + bytesLinha > disponivel)
        ForaDoArquivo();

    // The width reported is rounded up to whole bytes, not the file's width in pixels.
    AWidth = static_cast<int>(bytesLinha * 8);
    AHeight = altura;
    const int sobra = largura % 8;
    // For example, a width of 100 leaves 4 pixels in the last byte, so its low four bits, 0x0F,
    // are filler.
    const unsigned char preenche = sobra == 0 ? 0 : static_cast<unsigned char>(0xFF >> sobra);
    std::string raster;
    raster.reserve(bytesLinha * h);
    // Rows are read from the last in the file to the first, since a positive-height BMP stores the
    // bottom row first.
    for (std::uint64_t linha = h; linha-- > 0;) {
        const std::string_view dados = ABMPStream.substr(inicio + linha * stride, bytesLinha);
        for (std::size_t i = 0; i < bytesLinha; ++i) {
            auto b = static_cast<unsigned char>(dados[i]);
            // The filler bits become white whatever the file holds there.
            if (i + 1 == bytesLinha)
                b |= preenche;
            if (Inverter)
                b = static_cast<unsigned char>(~b);
            else if (i + 1 == bytesLinha)
                b = static_cast<unsigned char>(b & ~preenche);
            raster += static_cast<char>(b);
        }
    }
    return raster;
}

std::string ImagemToRasterStr(std::string_view AImagem, int& AWidth, int& AHeight) {
    if (IsBMPMonocromatico(AImagem))
        return BMPMonoToRasterStr(AImagem, true, AWidth, AHeight);
#ifdef QUENDO_STB_IMAGE
    // The decoder takes the length as an int, so larger inputs are refused before the cast.
    if (AImagem.size() > static_cast<std::size_t>(INT_MAX))
        throw EOvraImage("Imagem não é BMP Monocromática");
    const auto* bytes = reinterpret_cast<const stbi_uc*>(AImagem.data());
    const int tamanho = static_cast<int>(AImagem.size());
    int w = 0, h = 0, canais = 0;
    if (!stbi_info_from_memory(bytes, tamanho, &w, &h, &canais))
        throw EOvraImage("Imagem não é BMP Monocromática");
    // The header's word is checked before the decoder allocates by it.
    VerificarDimensoes(w, h);
    // Three channels are asked for, so the buffer is RGB whatever the file holds, and the deleter
    // frees it even when the conversion throws.
    std::unique_ptr<stbi_uc, void (*)(void*)> dots(stbi_load_from_memory(bytes, tamanho, &w, &h, &canais, 3),
                                                   stbi_image_free);
    if (!dots)
        throw EOvraImage("Imagem não é BMP Monocromática");
    AWidth = w;
    AHeight = h;
    return RGBToRasterStr(dots.get(), w, h);
#else
    throw EOvraImage("Imagem não é BMP Monocromática");
#endif
}

std::string RGBToRasterStr(const std::uint8_t* ARGB, int AWidth, int AHeight) {
    VerificarDimensoes(AWidth, AHeight);
    const std::size_t bytesLinha = BytesPorLinha(AWidth);
    std::string raster(bytesLinha * static_cast<std::size_t>(AHeight), '\0');
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x) {
            const std::uint8_t* p = ARGB + (static_cast<std::size_t>(y) * static_cast<std::size_t>(AWidth) +
                                            static_cast<std::size_t>(x)) *
                                               3;
            // Integer weights (x1000) keep the truncation exact where doubles would round.
            const int brilho = (p[0] * 300 + p[1] * 590 + p[2] * 110) / 1000;
            if (brilho <= 127)
                raster[static_cast<std::size_t>(y) * bytesLinha + static_cast<std::size_t>(x / 8)] |=
                    static_cast<char>(0x80 >> (x % 8));
        }
    return raster;
}

std::string AscIIToRasterStr(std::string_view AAscII, int& AWidth, int& AHeight) {
    std::vector<std::string> linhas;
    std::size_t i = 0;
    while (i < AAscII.size()) {
        // Lines end at \r, \n or \r\n, so "10\r\n01" gives two lines. A final line break adds no
        // empty line, but two breaks in a row add one.
        std::size_t fim = AAscII.find_first_of("\r\n", i);
        if (fim == std::string_view::npos)
            fim = AAscII.size();
        linhas.emplace_back(AAscII.substr(i, fim - i));
        if (fim < AAscII.size() && AAscII[fim] == '\r' && fim + 1 < AAscII.size() && AAscII[fim + 1] == '\n')
            ++fim;
        i = fim + 1;
    }
    return AscIIToRasterStr(linhas, AWidth, AHeight);
}

std::string AscIIToRasterStr(const std::vector<std::string>& ALinhas, int& AWidth, int& AHeight) {
    // Both counts are capped one past their limits so that VerificarDimensoes reports an oversized
    // image instead of the cast wrapping. The width comes from the first line only.
    AHeight = static_cast<int>(std::min<std::size_t>(ALinhas.size(), kMaxAlturaImagem + 1));
    AWidth = ALinhas.empty()
                 ? 0
                 : static_cast<int>(std::min<std::size_t>(ALinhas[0].size(), kMaxLarguraImagem + 1));
    // An empty list or an empty first line gives an empty raster, with AWidth 0.
    if (AWidth == 0 || AHeight == 0)
        return {};
    VerificarDimensoes(AWidth, AHeight);
    const std::size_t bytesLinha = BytesPorLinha(AWidth);
    std::string raster(bytesLinha * ALinhas.size(), '\0');
    for (std::size_t y = 0; y < ALinhas.size(); ++y) {
        const std::string& linha = ALinhas[y];
        // Longer lines are cut to the row's bits, shorter ones leave the rest blank, and any
        // character other than '1' is blank.
        const std::size_t n = std::min(linha.size(), bytesLinha * 8);
        for (std::size_t x = 0; x < n; ++x)
            if (linha[x] == '1')
                raster[y * bytesLinha + x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    return raster;
}

std::vector<std::string> RasterStrToAscII(std::string_view ARasterStr, int AWidth) {
    if (AWidth < 1)
        throw EOvraImage("RasterStrToAscII: AWidth é obrigatório");
    // Each raster byte becomes eight characters, filler bits included, and a new line starts every
    // bytesLinha bytes, so a short final row gives a short line.
    const std::size_t bytesLinha = BytesPorLinha(AWidth);
    std::vector<std::string> linhas;
    for (std::size_t i = 0; i < ARasterStr.size(); ++i) {
        if (i % bytesLinha == 0)
            linhas.emplace_back();
        const auto b = static_cast<unsigned char>(ARasterStr[i]);
        for (int bit = 7; bit >= 0; --bit)
            linhas.back() += ((b >> bit) & 1) ? '1' : '0';
    }
    return linhas;
}

void ValidarRasterStr(std::string_view ARasterStr, int AWidth, int AHeight) {
    VerificarDimensoes(AWidth, AHeight);
    if (ARasterStr.size() != BytesPorLinha(AWidth) * static_cast<std::size_t>(AHeight))
        throw EOvraImage("RasterStr com " + std::to_string(ARasterStr.size()) + " bytes não corresponde a " +
                         std::to_string(AWidth) + " x " + std::to_string(AHeight));
}

std::vector<std::string> RasterStrToColunas(std::string_view ARasterStr, int AWidth, int AHeight,
                                            int AAlturaBanda) {
    ValidarRasterStr(ARasterStr, AWidth, AHeight);
    if (AAlturaBanda < 8 || AAlturaBanda % 8 != 0)
        throw EOvraImage("Altura da banda [" + std::to_string(AAlturaBanda) + "] inválida");
    const std::size_t bytesLinha = BytesPorLinha(AWidth);
    const std::size_t colunas = bytesLinha * 8;
    // Each band holds, column by column from the left, bytesColuna bytes from top to bottom, with
    // the top dot in the high bit. A band of 24 gives 3 bytes per column, and the dot at dy = 10
    // lands in byte 1 under mask 0x20.
    const std::size_t bytesColuna = static_cast<std::size_t>(AAlturaBanda) / 8;
    std::vector<std::string> bandas;
    // Bands step by AAlturaBanda, so a height of 50 with bands of 24 gives 3 bands; the last holds
    // 2 rows with zeros below them.
    for (int topo = 0; topo < AHeight; topo += AAlturaBanda) {
        std::string banda(colunas * bytesColuna, '\0');
        for (std::size_t x = 0; x < colunas; ++x) {
            const auto mascara = static_cast<unsigned char>(0x80 >> (x % 8));
            for (int dy = 0; dy < AAlturaBanda && topo + dy < AHeight; ++dy) {
                const auto b = static_cast<unsigned char>(
                    ARasterStr[static_cast<std::size_t>(topo + dy) * bytesLinha + x / 8]);
                if (b & mascara)
                    banda[x * bytesColuna + static_cast<std::size_t>(dy) / 8] |=
                        static_cast<char>(0x80 >> (dy % 8));
            }
        }
        bandas.push_back(std::move(banda));
    }
    return bandas;
}

namespace {

int ValorBase64(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

bool IsBase64(std::string_view ATexto) {
    // Empty text, or a length that is not a multiple of 4, is not Base64. Up to two trailing '='
    // are allowed, and an '=' anywhere else fails the alphabet check.
    if (ATexto.size() < 4 || ATexto.size() % 4 != 0)
        return false;
    std::size_t fim = ATexto.size();
    int iguais = 0;
    while (fim > 0 && ATexto[fim - 1] == '=' && iguais < 2) {
        --fim;
        ++iguais;
    }
    return std::all_of(ATexto.begin(), ATexto.begin() + static_cast<std::ptrdiff_t>(fim),
                       [](char c) { return ValorBase64(c) >= 0; });
}

std::string DecodificarBase64(std::string_view ATexto) {
    if (!IsBase64(ATexto))
        throw EOvraImage("Texto não é Base64");
    std::string r;
    r.reserve(ATexto.size() / 4 * 3);
    std::uint32_t acumulado = 0;
    int bits = 0;
    for (char c : ATexto) {
        // Decoding stops at the first '=' and leftover bits under 8 are dropped: "TWE=" gives 19,
        // 22 and 4, which is 18 bits, and so the bytes 'M' and 'a'.
        if (c == '=')
            break;
        // Only the bits below the pending count are ever read, so high bits lost when the 32-bit
        // value overflows do not matter.
        acumulado = (acumulado << 6) | static_cast<std::uint32_t>(ValorBase64(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            r += static_cast<char>((acumulado >> bits) & 0xFF);
        }
    }
    return r;
}
