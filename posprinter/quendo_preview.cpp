// quendo-preview [--modelo NAME] in.bin out.png [width]: draws the paper a receipt printer would print
// from a captured byte stream. The width is the printer's in dots: 576 (80 mm, the default) or 384
// (58 mm). NAME is the printer model as the settings name it ("ppEscBematech"...): its maker's own
// commands are read as that maker's; without it the stream is read as Epson ESC/POS.
// A stream longer than the paper's limit is drawn as far as it fits, and standard error says how many
// of its bytes are left out; the exit code is still 0, as the picture is written.
//
// quendo-preview [--modelo NAME] [--serial SETTINGS] --escutar port folder [width]: a virtual
// printer that draws every job it is sent (see OvraImpressoraVirtual.h), until Ctrl+C or SIGTERM.

#include "posprinter/OvraImpressoraVirtual.h"
#include "posprinter/OvraPreview.h"

#include "platform/FileSystem.h"
#include "platform/StopRequest.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

const char* const kUso =
    "usage: quendo-preview [--modelo NAME] in.bin out.png [width]\n"
    "       quendo-preview [--modelo NAME] [--serial SETTINGS] --escutar port folder [width]\n"
    "\n"
    "The first form draws a captured byte stream as the paper a receipt printer would print, in a\n"
    "PNG file. NAME is the printer's model as Quendo's settings name it (ppEscPosEpson,\n"
    "ppEscBematech, ppEscDaruma...): the maker's own commands are read as that maker's manual\n"
    "describes them. Without it the bytes are read as Epson ESC/POS.\n"
    "\n"
    "The second is a virtual receipt printer. It listens on the port as a network printer does\n"
    "(\"TCP:127.0.0.1:9100\"; port 0 takes any free one) or opens a serial port (\"COM1\",\n"
    "\"/dev/ttyS0\", a pseudo-terminal's path) at 9600 8N1, or at the SETTINGS given as Quendo.ini's\n"
    "ParamsString gives them (\"BAUD=115200 DATA=8 PARITY=N STOP=1\"), and draws each print job as\n"
    "the next numbered picture in the folder (recibo-0001.png, recibo-0002.png..., after the\n"
    "highest number already there), writing \"<picture>: N bytes\" on standard output. On TCP a\n"
    "job is one connection: its bytes from the connect to the close; connections are served one at\n"
    "a time.\n"
    "On a serial port a job ends after 500 ms without a byte (never at a cut: the bytes of a cut\n"
    "may be part of an image; copies sent one right after another make one picture, with their\n"
    "cuts marked). A job that leaves the paper blank, as a connection that only asks for the\n"
    "status does, writes no picture. Status requests are answered as a ready printer answers,\n"
    "as soon as they arrive: DLE EOT 1 to 4, GS r 1 and 2, GS I 1 to 3 and \"A\" to \"D\" (maker\n"
    "\"Quendo\", model \"Quendo Virtual\"). The first line on standard output says where it\n"
    "listens. Ctrl+C or SIGTERM stops it, after drawing the job under way.\n"
    "\n"
    "The width is the paper's in dots: 576 (80 mm, the default) or 384 (58 mm), from 64 to 2048.\n";

bool LerLargura(const char* texto, int& largura) {
    const std::size_t n = std::strlen(texto);
    auto [fim, erro] = std::from_chars(texto, texto + n, largura);
    if (erro != std::errc() || fim != texto + n || largura < 64 || largura > 2048) {
        std::fprintf(stderr, "quendo-preview: width must be a number of dots from 64 to 2048: %s\n", texto);
        return false;
    }
    return true;
}

int Escutar(const char* porta, const char* pasta, const preview::TOvraPreviewOpcoes& opcoes,
            const std::string& serial) {
    try {
        preview::TOvraImpressoraVirtual impressora(porta, pasta, opcoes, serial);
        impressora.Abrir();
        platform::CatchStopRequests();
        std::printf("quendo-preview: listening on %s, pictures in %s\n", impressora.Endereco().c_str(),
                    pasta);
        std::fflush(stdout);
        impressora.Servir([] { return platform::StopRequested(); },
                          [](const std::string& linha) {
                              std::printf("%s\n", linha.c_str());
                              std::fflush(stdout);
                          });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quendo-preview: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUso, stdout);
        return 0;
    }
    preview::TOvraPreviewOpcoes opcoes;
    std::string serial;
    for (; argc >= 3 && std::strncmp(argv[1], "--", 2) == 0 && std::strcmp(argv[1], "--escutar") != 0;
         argc -= 2, argv += 2) {
        if (std::strcmp(argv[1], "--modelo") == 0) {
            const auto dialeto = preview::DialetoDoModelo(argv[2]);
            if (!dialeto) {
                std::fprintf(
                    stderr,
                    "quendo-preview: no printer model is named %s (ppEscPosEpson, ppEscBematech...)\n",
                    argv[2]);
                return 2;
            }
            opcoes.Dialeto = *dialeto;
        } else if (std::strcmp(argv[1], "--serial") == 0) {
            serial = argv[2];
        } else {
            std::fputs(kUso, stderr);
            return 2;
        }
    }
    const bool escutar = argc >= 2 && std::strcmp(argv[1], "--escutar") == 0;
    if (!serial.empty() && !escutar) {
        std::fputs("quendo-preview: --serial goes with --escutar\n", stderr);
        return 2;
    }
    const int primeiro = escutar ? 2 : 1;
    if (argc < primeiro + 2 || argc > primeiro + 3) {
        std::fputs(kUso, stderr);
        return 2;
    }
    if (argc == primeiro + 3 && !LerLargura(argv[primeiro + 2], opcoes.Largura))
        return 2;
    if (escutar)
        return Escutar(argv[2], argv[3], opcoes, serial);
    try {
        const std::string bytes = platform::ReadFile(argv[1]);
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
