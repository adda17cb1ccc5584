#pragma once

// The ESC/POS forms of the graphic commands, shared by the families that send them (Epson and its
// dialects, Bematech and Elgin) whatever their place in the class tree.

#include "OvraPosPrinter.h"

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
                          const std::string& ADados, unsigned char APrefixo = 0x1D);

// Two bytes, low first.
std::string LE2(std::size_t AValor);

} // namespace escpos
