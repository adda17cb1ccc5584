#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace preview {

// A picture one byte a dot, 1 black: the pieces of a line, the symbols and the rasters are drawn in one
// before they are laid on the paper.
struct Bitmap {
    int largura = 0;
    int altura = 0;
    std::vector<std::uint8_t> pontos;

    Bitmap() = default;
    Bitmap(int l, int a)
        : largura(l), altura(a), pontos(static_cast<std::size_t>(l) * static_cast<std::size_t>(a), 0) {}
    std::uint8_t& At(int x, int y) {
        return pontos[static_cast<std::size_t>(y) * static_cast<std::size_t>(largura) +
                      static_cast<std::size_t>(x)];
    }
    std::uint8_t At(int x, int y) const {
        return pontos[static_cast<std::size_t>(y) * static_cast<std::size_t>(largura) +
                      static_cast<std::size_t>(x)];
    }
};

} // namespace preview
