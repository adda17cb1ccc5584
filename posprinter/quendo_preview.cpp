// quendo-preview [--modelo NAME] in.bin out.png [width]: draws the paper a receipt printer would print
// from a captured byte stream. The width is the printer's in dots: 576 (80 mm, the default) or 384
// (58 mm). NAME is the printer model as the settings name it ("ppEscBematech"...): its maker's own
// commands are read as that maker's; without it the stream is read as Epson ESC/POS.
// A stream longer than the paper's limit is drawn as far as it fits, and standard error says how many
// of its bytes are left out; the exit code is still 0, as the picture is written.

#include "posprinter/OvraPreview.h"

#include "platform/FileSystem.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    preview::TOvraPreviewOpcoes opcoes;
    if (argc >= 3 && std::string(argv[1]) == "--modelo") {
        const auto dialeto = preview::DialetoDoModelo(argv[2]);
        if (!dialeto) {
            std::fprintf(stderr,
                         "quendo-preview: no printer model is named %s (ppEscPosEpson, ppEscBematech...)\n",
                         argv[2]);
            return 2;
        }
        opcoes.Dialeto = *dialeto;
        argc -= 2;
        argv += 2;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr,
                     "usage: quendo-preview [--modelo NAME] in.bin out.png [width in dots: 576 or 384]\n");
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
        opcoes.Largura = largura;
        const preview::TOvraPreviewImagem imagem = preview::RenderizarEscPos(bytes, opcoes);
        preview::GravarPreviewPng(imagem, argv[2]);
        // The picture is written all the same; what did not fit is said, so that it can be drawn on
        // its own (tail -c +N).
        if (imagem.BytesNaoDesenhados > 0)
            std::fprintf(stderr,
                         "quendo-preview: the paper ends at %d dot rows: the last %zu of %zu bytes "
                         "(from byte %zu on) are not drawn\n",
                         preview::kAlturaMaxima, imagem.BytesNaoDesenhados, bytes.size(),
                         bytes.size() - imagem.BytesNaoDesenhados + 1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quendo-preview: %s\n", e.what());
        return 1;
    }
    return 0;
}
