// First, alone: the header must compile by itself.
#include "posprinter/OvraImage.h"

#include "BmpDeTeste.h"
#include "ImpressoraDeTeste.h"
#include "tests/support/ExpectThrowMsg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#ifdef QUENDO_STB_IMAGE
#include <stb/stb_image_write.h>
#endif

namespace {

using testeimpressora::BMPMono;
using testeimpressora::H;
using testeimpressora::Hex;
using testeimpressora::PoeLE;

// Offset 28 holds bits per pixel and offset 26 the plane count in a BMP info header; 24 bits or 2
// planes are refused, as are a bare "BM", an empty string and a wrong signature.
TEST(OvraImageTest, MonochromeBmpTest) {
    std::string bmp = BMPMono({"10"});
    EXPECT_TRUE(IsBMPMonocromatico(bmp));
    std::string cor = bmp;
    PoeLE(cor, 28, 24, 2);
    EXPECT_FALSE(IsBMPMonocromatico(cor));
    std::string planos = bmp;
    PoeLE(planos, 26, 2, 2);
    EXPECT_FALSE(IsBMPMonocromatico(planos));
    EXPECT_FALSE(IsBMPMonocromatico("BM"));
    EXPECT_FALSE(IsBMPMonocromatico(""));
    EXPECT_FALSE(IsBMPMonocromatico("XM" + bmp.substr(2)));
}

TEST(OvraImageTest, BmpToRasterTurnsRowsUpsideDownInvertsAndWhitensFillerBits) {
    // Width 10: the output is 16 wide and the six filler bits of each row are white even though
    // the file holds black (0) there.
    const std::vector<std::string> arte = {"1000000001", "0110000110", "0001111000"};
    int w = 0, h = 0;
    std::string raster = BMPMonoToRasterStr(BMPMono(arte, 0x00), true, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 3);
    // The rows pack as 1000000001 → 80 40, 0110000110 → 61 80 and 0001111000 → 1E 00, with the
    // rows in the art's top-to-bottom order.
    EXPECT_EQ(Hex(raster), Hex(H("80 40 61 80 1E 00")));
    // Garbage of the other colour in the padding changes nothing.
    EXPECT_EQ(BMPMonoToRasterStr(BMPMono(arte, 0xFF), true, w, h), raster);
    // Back to the art, filler included.
    auto linhas = RasterStrToAscII(raster, w);
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[1], "0110000110000000");
}

TEST(OvraImageTest, BmpImageSizeZeroMeansTheRestOfTheStream) {
    std::string bmp = BMPMono({"11110000", "00001111"});
    // Offset 34 is the image-size field; with 0 there, the two rows are still read, F0 then 0F.
    PoeLE(bmp, 34, 0, 4);
    int w = 0, h = 0;
    EXPECT_EQ(Hex(BMPMonoToRasterStr(bmp, true, w, h)), Hex(H("F0 0F")));
}

// Headers are never trusted: every lie is caught before any allocation or read past the end.
TEST(OvraImageTest, MalformedBmpHeadersRaise) {
    const std::string bom = BMPMono({"1010", "0101"});
    struct Caso {
        const char* nome;
        std::size_t pos;
        std::uint32_t valor;
        int bytes;
        const char* erro;
    };
    // Offsets 18 and 22 are width and height, 10 the data start, 34 the image size and 28 the bit
    // count; a negative height is refused like a zero one, and each width from 65535 down passes
    // the width check.
    const Caso casos[] = {
        {"altura zero", 22, 0, 4, "Altura do Bitmap [0] inválida"},
        {"altura negativa", 22, 0xFFFFFFFE, 4, "Altura do Bitmap [-2] inválida"},
        {"largura zero", 18, 0, 4, "Largura do Bitmap [0] inválida"},
        {"largura negativa", 18, 0x80000000, 4, "Largura do Bitmap [-2147483648] inválida"},
        {"largura enorme", 18, 70000, 4, "Largura do Bitmap [70000] inválida"},
        {"altura enorme", 22, 0x7FFFFFFF, 4, "Altura do Bitmap [2147483647] inválida"},
        {"raster enorme", 18, 65535, 4, "Bitmap muito grande [65535 x 65535]"},
        {"início além do fim", 10, 0xFFFFFFF0, 4, "Bitmap inválido: dados além do fim da imagem"},
        {"início dentro do cabeçalho", 10, 4, 4, "Bitmap inválido: dados além do fim da imagem"},
        {"tamanho além do fim", 34, 0x10000000, 4, "Bitmap inválido: dados além do fim da imagem"},
        {"largura maior que a linha", 18, 64, 4, "Bitmap inválido: dados além do fim da imagem"},
        {"não monocromático", 28, 8, 2, "Imagem não é BMP Monocromática"},
    };
    for (const auto& c : casos) {
        std::string bmp = bom;
        PoeLE(bmp, c.pos, c.valor, c.bytes);
        // A 65535-wide picture only exceeds the total limit when the height is 65535 as well, so
        // this case writes both fields.
        if (std::string(c.nome) == "raster enorme")
            PoeLE(bmp, 22, 65535, 4);
        int w = -1, h = -1;
        EXPECT_THROW_MSG(BMPMonoToRasterStr(bmp, true, w, h), EOvraImage, c.erro) << c.nome;
    }
    int w = 0, h = 0;
    // Every one of these truncations of the good file must throw EOvraImage.
    for (std::size_t n : {0u, 2u, 29u, 30u, 37u, 62u, 63u}) {
        EXPECT_THROW(BMPMonoToRasterStr(bom.substr(0, n), true, w, h), EOvraImage) << n << " bytes";
    }
}

// Width comes from the first line and later lines keep up to that width rounded up to 8: "1" sets
// width 1, yet "0011" still packs as 30; CR, LF and CRLF all end a line, and "2x1" packs as 001,
// which is 20.
TEST(OvraImageTest, AsciiArtToRasterAndBack) {
    struct Caso {
        const char* arte;
        int largura;
        int altura;
        const char* raster;
    };
    const Caso casos[] = {
        {"0110000000\n1001000000", 10, 2, "60 00 90 00"},
        {"11110000", 8, 1, "F0"},
        {"1\r\n01\r0011", 1, 3, "80 40 30"}, // later lines keep up to the rounded width
        {"101", 3, 1, "A0"},
        {"", 0, 0, ""},
        {"2x1\n1", 3, 2, "20 80"}, // anything but "1" is white
    };
    for (const auto& c : casos) {
        int w = -1, h = -1;
        std::string raster = AscIIToRasterStr(c.arte, w, h);
        EXPECT_EQ(Hex(raster), Hex(H(c.raster))) << c.arte;
        EXPECT_EQ(w, c.largura) << c.arte;
        EXPECT_EQ(h, c.altura) << c.arte;
    }
    EXPECT_EQ(RasterStrToAscII(H("60 00 90 00"), 10),
              (std::vector<std::string>{"0110000000000000", "1001000000000000"}));
    // A zero width throws with this message instead of returning rows.
    EXPECT_THROW_MSG(RasterStrToAscII(H("60"), 0), EOvraImage, "RasterStrToAscII: AWidth é obrigatório");
    int w = 0, h = 0;
    EXPECT_THROW(AscIIToRasterStr(std::string(70000, '1'), w, h), EOvraImage);
}

// Bands are 24 dots high, so 25 rows give two bands; each holds one 3-byte column per dot of the
// 16-wide row, top dot in bit 7 of the first byte.
TEST(OvraImageTest, ColumnBandsOf24Dots) {
    // A 9 x 25 picture: a diagonal in the first 8 rows, the first column black down to row 24,
    // which falls in the second band.
    std::vector<std::string> arte(25, std::string(9, '0'));
    for (std::size_t i = 0; i < 8; ++i)
        arte[i][i] = '1';
    for (auto& linha : arte)
        linha[0] = '1';
    arte[24][8] = '1';
    int w = 0, h = 0;
    std::string raster = AscIIToRasterStr(arte, w, h);
    auto bandas = RasterStrToColunas(raster, w, h, 24);
    ASSERT_EQ(bandas.size(), 2u);
    ASSERT_EQ(bandas[0].size(), 16u * 3);
    // Column 0 is black in rows 0 to 23 (FF FF FF); column 1 is black only in row 1 (40 00 00).
    EXPECT_EQ(Hex(bandas[0].substr(0, 6)), Hex(H("FF FF FF 40 00 00")));
    EXPECT_EQ(Hex(bandas[0].substr(7 * 3, 3)), Hex(H("01 00 00")));
    // Row 24 is the first row of the second band, so columns 0 and 8 there read 80 00 00.
    EXPECT_EQ(Hex(bandas[1].substr(0, 3)), Hex(H("80 00 00")));
    EXPECT_EQ(Hex(bandas[1].substr(8 * 3, 3)), Hex(H("80 00 00")));
    // From byte 27, column 9 onward, every byte is zero: the filler columns are white.
    EXPECT_EQ(bandas[1].find_first_not_of('\0', 27), std::string::npos);
}

TEST(OvraImageTest, RasterOfTheWrongSizeIsRefused) {
    // The size must be exactly one byte per 8 dots, rounded up, times the height: 10 × 2 needs 4
    // bytes; 3, 5, or a 0 × 0 raster throw, and RasterStrToColunas checks the same way (8 × 2
    // needs 2).
    EXPECT_NO_THROW(ValidarRasterStr(H("60 00 90 00"), 10, 2));
    EXPECT_THROW(ValidarRasterStr(H("60 00 90"), 10, 2), EOvraImage);
    EXPECT_THROW(ValidarRasterStr(H("60 00 90 00 00"), 10, 2), EOvraImage);
    EXPECT_THROW(ValidarRasterStr("", 0, 0), EOvraImage);
    EXPECT_THROW(RasterStrToColunas(H("60"), 8, 2, 24), EOvraImage);
}

TEST(OvraImageTest, RgbDotsByLuminance) {
    // Brightness 127 is black, 128 white; pure blue (28) black, pure green (150) white, pure red
    // (76) black.
    const std::uint8_t dots[] = {127, 127, 127, 128, 128, 128, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0,
                                 0,   0,   0,   0,   0,   0,   0, 0, 0,   0, 0,   0, 0,   0, 0, 0};
    // Eleven dots of 3 bytes each: black, white, black, white, black, then six black zero dots,
    // giving 1010 1111 and 111 plus filler, which is AF E0.
    EXPECT_EQ(Hex(RGBToRasterStr(dots, 11, 1)), Hex(H("AF E0")));
}

#ifdef QUENDO_STB_IMAGE
// Callback for the stb writers: each chunk they emit is appended to the std::string passed as
// context.
void Acrescentar(void* contexto, void* dados, int tamanho) {
    static_cast<std::string*>(contexto)->append(static_cast<const char*>(dados),
                                                static_cast<std::size_t>(tamanho));
}

// A 24-bit BMP and a PNG, written by a separate encoder, read back dot for dot; grey levels fall
// on either side of the threshold.
TEST(OvraImageTest, OtherImageFormatsByLuminance) {
    // Grey 127 stands for a black dot and 128 for a white one, one step each side of the
    // threshold.
    const std::vector<std::string> arte = {"1000000001", "0110000110", "0001111000"};
    std::vector<unsigned char> rgb;
    for (const auto& linha : arte)
        for (char c : linha)
            for (int k = 0; k < 3; ++k)
                rgb.push_back(c == '1' ? 127 : 128);
    int w = 0, h = 0;
    const std::string esperado = AscIIToRasterStr(arte, w, h);
    std::string bmp, png;
    ASSERT_TRUE(stbi_write_bmp_to_func(Acrescentar, &bmp, 10, 3, 3, rgb.data()));
    // The stride of 30 is 10 dots times 3 bytes.
    ASSERT_TRUE(stbi_write_png_to_func(Acrescentar, &png, 10, 3, 3, rgb.data(), 30));
    for (const std::string* imagem : {&bmp, &png}) {
        int iw = 0, ih = 0;
        EXPECT_EQ(Hex(ImagemToRasterStr(*imagem, iw, ih)), Hex(esperado));
        EXPECT_EQ(iw, 10);
        EXPECT_EQ(ih, 3);
    }
    // A header claiming a huge picture is refused before the decoder allocates.
    std::string grande = png;
    // The IHDR width is big-endian, so 0x7F in its first byte makes the width at least 0x7F000000.
    grande[16] = 0x7F; // width in the IHDR chunk
    int iw = 0, ih = 0;
    EXPECT_THROW(ImagemToRasterStr(grande, iw, ih), EOvraImage);
    EXPECT_THROW(ImagemToRasterStr("GIF89a", iw, ih), EOvraImage);
    // Text that is no known image ends in the monochrome-BMP message.
    EXPECT_THROW_MSG(ImagemToRasterStr("texto qualquer", iw, ih), EOvraImage,
                     "Imagem não é BMP Monocromática");
}
#endif

TEST(OvraImageTest, Base64TestAndDecoder) {
    struct Caso {
        const char* texto;
        bool base64;
        const char* bytes;
    };
    // Length must be a multiple of 4, with at most two '=' and only at the end; spaces, '-', '_'
    // and the empty string are refused, while "0110" is valid Base64 and decodes to D3 5D 74.
    const Caso casos[] = {
        {"Qk0=", true, "42 4D"},    {"Qk1B", true, "42 4D 41"}, {"QQ==", true, "41"}, {"QQ=", false, ""},
        {"Q===", false, ""},        {"Qk 1", false, ""},        {"Q=Q=", false, ""},  {"", false, ""},
        {"/+9a", true, "FF EF 5A"}, {"0110", true, "D3 5D 74"}, {"a-_b", false, ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(IsBase64(c.texto), c.base64) << c.texto;
        if (c.base64)
            EXPECT_EQ(Hex(DecodificarBase64(c.texto)), Hex(H(c.bytes))) << c.texto;
        else
            EXPECT_THROW_MSG(DecodificarBase64(c.texto), EOvraImage, "Texto não é Base64") << c.texto;
    }
}

} // namespace
