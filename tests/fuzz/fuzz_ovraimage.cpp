// Any bytes as an image: a BMP stream, any image file the decoder knows, Base64 text and ASCII art, then the
// raster into column bands and back to ASCII art. Only EOvraImage may be raised; nothing may read out of
// bounds or allocate more than the limits allow; a raster that converts has the size its dimensions give, and
// its bands and ASCII art agree with it.

#include "posprinter/OvraImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define Exigir(condicao) ((condicao) ? (void)0 : Falhar(#condicao, __LINE__))

namespace {

[[noreturn]] void Falhar(const char* condicao, int linha) {
    std::fprintf(stderr, "fuzz_ovraimage.cpp:%d: falhou: %s\n", linha, condicao);
    std::abort();
}

void Verificar(const std::string& raster, int w, int h) {
    Exigir(raster.size() == BytesPorLinha(w) * static_cast<std::size_t>(h));
    Exigir(raster.size() <= kMaxBytesRaster);
    const auto bandas = RasterStrToColunas(raster, w, h, 24);
    Exigir(bandas.size() == (static_cast<std::size_t>(h) + 23) / 24);
    const auto linhas = RasterStrToAscII(raster, w);
    Exigir(linhas.size() == static_cast<std::size_t>(h));
    int w2 = 0, h2 = 0;
    Exigir(AscIIToRasterStr(linhas, w2, h2) == raster);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string entrada(reinterpret_cast<const char*>(dados), tamanho);
    int w = 0, h = 0;
    try {
        const std::string raster = BMPMonoToRasterStr(entrada, true, w, h);
        Exigir(w % 8 == 0);
        Verificar(raster, w, h);
    } catch (const EOvraImage&) {
    }
    try {
        const std::string raster = ImagemToRasterStr(entrada, w, h);
        Verificar(raster, w, h);
    } catch (const EOvraImage&) {
    }
    if (IsBase64(entrada)) {
        const std::string bytes = DecodificarBase64(entrada);
        Exigir(bytes.size() <= entrada.size() / 4 * 3 && bytes.size() + 2 >= entrada.size() / 4 * 3);
    } else {
        try {
            DecodificarBase64(entrada);
            Exigir(false);
        } catch (const EOvraImage&) {
        }
    }
    try {
        const std::string raster = AscIIToRasterStr(std::string_view(entrada), w, h);
        if (!raster.empty())
            Verificar(raster, w, h);
    } catch (const EOvraImage&) {
    }
    return 0;
}
