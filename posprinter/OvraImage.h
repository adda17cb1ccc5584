#pragma once

// Image conversion for receipt printers: monochrome BMPs, ASCII art and Base64 into raster strings,
// and raster strings into the column bands of printers that draw column by column.
//
// A raster string holds the picture's rows from top to bottom, ceil(width / 8) bytes a row, the
// leftmost dot in the most significant bit; a 1 bit is black and bits beyond the width are 0.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class EOvraImage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every printer command frames width and height in two bytes, and no receipt image comes near
// these sizes: anything larger is a broken or hostile header, refused before any allocation.
constexpr int kMaxLarguraImagem = 65535;
constexpr int kMaxAlturaImagem = 65535;
// 4 MiB of dots: a 576-dot-wide picture over seven metres of paper.
constexpr std::size_t kMaxBytesRaster = std::size_t{4} << 20;

// Bytes in one raster row of the given width in dots.
constexpr std::size_t BytesPorLinha(int AWidth) {
    return AWidth <= 0 ? 0 : (static_cast<std::size_t>(AWidth) + 7) / 8;
}

// "BM", one plane and one bit per dot. Never raises: a short stream is simply not one.
bool IsBMPMonocromatico(std::string_view ABMPStream);

// A monochrome BMP into a raster string, its width rounded up to a multiple of 8 and its height.
// With Inverter, palette entry 0 (black in every monochrome BMP a printer is given) becomes a set
// bit. The header is checked against the stream before anything is allocated; raises EOvraImage.
std::string BMPMonoToRasterStr(std::string_view ABMPStream, bool Inverter, int& AWidth, int& AHeight);

// Any image file's bytes: a monochrome BMP as above; otherwise, where the image decoder is built
// in, the usual BMP depths, PNG and the like by luminance. The decoder is told the dimensions are
// acceptable before it allocates anything. Raises EOvraImage.
std::string ImagemToRasterStr(std::string_view AImagem, int& AWidth, int& AHeight);

// Dots given as 8-bit RGB triples, row by row from the top, into a raster string: a dot whose
// brightness trunc(R*0.3 + G*0.59 + B*0.11) is 127 or less is black.
std::string RGBToRasterStr(const std::uint8_t* ARGB, int AWidth, int AHeight);

// ASCII art ("0" and "1" lines, "1" black; CR LF, CR or LF between lines) into a raster string. The
// width is the first line's length and the height the number of lines; no lines give an empty
// raster with both 0.
std::string AscIIToRasterStr(std::string_view AAscII, int& AWidth, int& AHeight);
std::string AscIIToRasterStr(const std::vector<std::string>& ALinhas, int& AWidth, int& AHeight);

// Back to "0"/"1" lines, ceil(width / 8) bytes a line, 8 characters a byte.
std::vector<std::string> RasterStrToAscII(std::string_view ARasterStr, int AWidth);

// Raises EOvraImage unless width and height are within the limits and the raster holds exactly
// ceil(width / 8) x height bytes: a command framed with these sizes must carry exactly its data.
void ValidarRasterStr(std::string_view ARasterStr, int AWidth, int AHeight);

// The raster cut into bands of AAlturaBanda dots (a multiple of 8). Each band lists its columns
// from left to right, the width rounded up to a multiple of 8; each column holds the band's dots
// from the top, 8 a byte, most significant bit first. Rows past the picture are white.
std::vector<std::string> RasterStrToColunas(std::string_view ARasterStr, int AWidth, int AHeight,
                                            int AAlturaBanda);

// Standard Base64: a length that is a multiple of 4 and at least 4, at most two "=" at the end,
// every other character from A-Z, a-z, 0-9, "+" and "/".
bool IsBase64(std::string_view ATexto);
// Raises EOvraImage on text that is not Base64 as above.
std::string DecodificarBase64(std::string_view ATexto);
