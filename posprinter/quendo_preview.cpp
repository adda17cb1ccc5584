// quendo-preview in.bin out.png [width]: draws the paper a receipt printer would print from a captured
// ESC/POS byte stream. The width is the printer's in dots: 576 (80 mm, the default) or 384 (58 mm).

#include "posprinter/OvraPreview.h"

#include "platform/FileSystem.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: quendo-preview in.bin out.png [width in dots: 576 or 384]\n");
        return 2;
    }
    int largura = preview::kLargura80mm;
    if (argc == 4) {
        const std::string texto = argv[3];
        auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), largura);
        if (erro != std::errc() || fim != texto.data() + texto.size() || largura < 64 || largura > 2048) {
            std::fprintf(stderr, "quendo-preview: width must be a number of dots from 64 to 2048: %s\n",
                         argv[3]);
            return 2;
        }
    }
    try {
        const std::string bytes = platform::ReadFile(argv[1]);
        preview::GravarPreviewPng(preview::RenderizarEscPos(bytes, largura), argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quendo-preview: %s\n", e.what());
        return 1;
    }
    return 0;
}
