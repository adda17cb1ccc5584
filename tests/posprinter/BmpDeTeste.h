#pragma once

// Monochrome BMP files as the printer tests feed them, written here from the file format.

#include <cstdint>
#include <string>
#include <vector>

namespace testeimpressora {

// A little-endian value of `bytes` bytes at pos.
inline void PoeLE(std::string& s, std::size_t pos, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s[pos + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A monochrome BMP written as a painting program writes it: palette entry 0 black, rows stored
// from the bottom, each padded to 4 bytes. "1" in the art is black; `lixo` fills the padding and
// the bits beyond the width, so the reader is seen to ignore them.
inline std::string BMPMono(const std::vector<std::string>& arte, unsigned char lixo = 0x00) {
    const int largura = static_cast<int>(arte[0].size());
    const int altura = static_cast<int>(arte.size());
    const std::size_t stride = ((static_cast<std::size_t>(largura) + 31) / 32) * 4;
    std::string bmp(62, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    PoeLE(bmp, 10, 62, 4);
    PoeLE(bmp, 14, 40, 4);
    PoeLE(bmp, 18, static_cast<std::uint32_t>(largura), 4);
    PoeLE(bmp, 22, static_cast<std::uint32_t>(altura), 4);
    PoeLE(bmp, 26, 1, 2);
    PoeLE(bmp, 28, 1, 2);
    PoeLE(bmp, 34, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(altura)), 4);
    PoeLE(bmp, 58, 0x00FFFFFF, 4); // entry 1 white, entry 0 black
    for (int y = altura - 1; y >= 0; --y) {
        std::string linha(stride, static_cast<char>(lixo));
        for (std::size_t x = 0; x < static_cast<std::size_t>(largura); ++x) {
            auto mascara = static_cast<unsigned char>(0x80 >> (x % 8));
            auto& b = reinterpret_cast<unsigned char&>(linha[x / 8]);
            if (arte[static_cast<std::size_t>(y)][x] == '1')
                b = static_cast<unsigned char>(b & ~mascara);
            else
                b = static_cast<unsigned char>(b | mascara);
        }
        bmp += linha;
    }
    PoeLE(bmp, 2, static_cast<std::uint32_t>(bmp.size()), 4);
    return bmp;
}

// Standard Base64 (with "=" padding), as a receipt carries a picture inline.
inline std::string Base64(const std::string& bytes) {
    static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 2]);
        r += kAlfabeto[(v >> 18) & 63];
        r += kAlfabeto[(v >> 12) & 63];
        r += i + 1 < bytes.size() ? kAlfabeto[(v >> 6) & 63] : '=';
        r += i + 2 < bytes.size() ? kAlfabeto[v & 63] : '=';
    }
    return r;
}

} // namespace testeimpressora
