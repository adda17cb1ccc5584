#pragma once

// The QR symbol the screen draws: byte mode, the text as UTF-8 after a byte-order mark, level L,
// a quiet zone of two modules.

#include <cstdint>
#include <string>
#include <vector>

struct TMatrizQRCode {
    int Largura = 0;                   // modules per side, quiet zone included
    std::vector<std::uint8_t> Modulos; // row by row; 1 for a dark module
    bool Escuro(int x, int y) const { return Modulos[static_cast<std::size_t>(y * Largura + x)] != 0; }
};

// `texto` is UTF-8.
TMatrizQRCode GerarMatrizQRCode(const std::string& texto);
