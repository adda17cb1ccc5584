#pragma once

// The ESC/POS forms of the graphic commands, shared by the families that send them (Epson and its
// dialects, Bematech and Elgin) whatever their place in the class tree.

#include "OvraEscPosBytes.h"
#include "OvraPosPrinter.h"

#include <cstdint>
#include <optional>
#include <string>

namespace escpos {

// GS k's symbology byte for a bar-code tag; none for the tags ESC/POS cannot draw.
std::optional<unsigned char> SimbologiaCodBarras(const std::string& ATag);

// GS w, GS h, GS H and GS k for already cleaned data; the data as text when the tag has no
// symbology. With SubconjuntoCode128, the Code 128 tags carry their "{A", "{B" or "{C" subset (the
// "<code128c>" digits packed in pairs); without it they go as they are. Data whose length the one
// length byte cannot frame is cut to 255 bytes, so no byte of it ever runs as a command.
std::string ComandoCodBarras(const TOvraPosPrinter& APrinter, const std::string& ATag,
                             const std::string& ADados, bool SubconjuntoCode128);

// GS ( k function 165: model, module size, error level, store and print. The first command is
// given by the caller, for dialects that differ only there. Raises EPosPrinterException when the
// data is beyond what the two length bytes can frame.
std::string ComandoQrCode(const TOvraPosPrinter& APrinter, const std::string& AModelo,
                          const std::string& ADados, unsigned char APrefixo = controle::GS);

// An image in column mode: line spacing 16, a 24-dot ESC * band at a time (each followed by a line
// feed when ComLF), then the printer's own spacing back.
std::string ImagemEmColunas(TOvraPosPrinterClass& AClasse, const std::string& ARasterStr, int AWidth,
                            int AHeight, bool ComLF);

// A GS ( L body framed with its length: two bytes, or GS 8 L with four when it is longer.
std::string EnquadrarGraficos(const std::string& ACorpo);

// GS ( L raster graphics: the picture stored in the print buffer and printed.
std::string ImagemRaster(const std::string& ARasterStr, int AWidth, int AHeight);

// The logo number of a key code: an ASCII digit's value, else the code itself.
int NumeroLogo(std::uint8_t AKeyCode);
// The number the characters of the two key codes write ("1" and "2": 12); none when they write no
// number.
std::optional<int> NumeroDosKeyCodes(const TOvraConfigLogo& ALogo);
// 1 for a horizontal scale above 1, plus 2 for a vertical one.
unsigned char FatorEscala(const TOvraConfigLogo& ALogo);
// FS q: the legacy store at position 1, the picture in columns padded to what the command frames.
// Raises EPosPrinterException for any other position.
std::string GravarLogoLegado(const TOvraConfigLogo& ALogo, const std::string& ARasterStr, int AWidth,
                             int AHeight);
std::string ApagarLogoLegado(const TOvraConfigLogo& ALogo);

// Two bytes, low first.
std::string LE2(std::size_t AValor);

} // namespace escpos
