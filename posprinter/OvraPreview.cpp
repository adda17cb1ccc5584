/*
 * Covers the two RenderizarEscPos entry points, both of which hand the bytes to DecodificarEscPos,
 * along with the bitmap font's glyph lookup and the PNG encoding of a preview picture. Encoding
 * writes through libpng into an in-memory string, and EscreverLinhas is the only frame libpng
 * long-jumps back to on failure. The libpng structures are destroyed before an encoding failure is
 * thrown as an exception. GravarPreviewPng encodes first, then writes the file durably.
 */
#include "OvraPreview.h"

#include "OvraPreviewComandos.h"
#include "OvraPreviewFonte.h"

#include "platform/FileSystem.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <stdexcept>

namespace preview {

// Binary search, so Codigos must be sorted ascending. The glyph at index i has Altura rows of 16
// bits, stored from Linhas + i × Altura; a code that is not in the font gives null.
const std::uint16_t* TOvraFonteBitmap::Glifo(char32_t c) const {
    const char32_t* fim = Codigos + Quantos;
    const char32_t* p = std::lower_bound(Codigos, fim, c);
    if (p == fim || *p != c)
        return nullptr;
    return Linhas + static_cast<std::size_t>(p - Codigos) * static_cast<std::size_t>(Altura);
}

namespace {

// libpng's write callback appends each chunk to the string registered as its I/O pointer.
void EscreverPng(png_structp png, png_bytep dados, png_size_t tamanho) {
    auto* saida = static_cast<std::string*>(png_get_io_ptr(png));
    saida->append(reinterpret_cast<const char*>(dados), tamanho);
}

// There is nothing to flush, since the output is a string in memory.
void SemFlush(png_structp) {}

// libpng reports its failures by a long jump back here; nothing with a destructor lives in this frame.
bool EscreverLinhas(png_structp png, png_infop info, const TOvraPreviewImagem& imagem,
                    const std::uint8_t* vazia) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // A PNG cannot have a zero dimension, so an empty picture is encoded as one dot, which the
    // blank row leaves white.
    const int largura = std::max(imagem.Largura, 1), altura = std::max(imagem.Altura, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(largura), static_cast<png_uint_32>(altura), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // A gray PNG's 1 is white; the picture's 1 is a black dot.
    png_set_invert_mono(png);
    const std::size_t bpl = imagem.BytesPorLinha();
    for (int y = 0; y < altura; ++y) {
        const std::size_t inicio = static_cast<std::size_t>(y) * bpl;
        // A row is taken from Pontos only when the whole row is present. Otherwise the blank row
        // is written, so a short Pontos is never read past its end.
        const bool tem = imagem.Largura > 0 && inicio + bpl <= imagem.Pontos.size();
        png_write_row(png, const_cast<png_bytep>(tem ? imagem.Pontos.data() + inicio : vazia));
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

TOvraPreviewImagem RenderizarEscPos(std::string_view bytes, int largura) {
    return DecodificarEscPos(bytes, largura, TOvraPreviewDialeto::EscPos);
}

TOvraPreviewImagem RenderizarEscPos(std::string_view bytes, const TOvraPreviewOpcoes& opcoes) {
    return DecodificarEscPos(bytes, opcoes.Largura, opcoes.Dialeto);
}

std::string PreviewParaPng(const TOvraPreviewImagem& imagem) {
    std::string saida;
    // Sized for the encoded width of at least one dot: a width of 576 gives 72 zero bytes and a
    // width of 0 gives 1.
    std::vector<std::uint8_t> vazia(static_cast<std::size_t>(std::max(imagem.Largura, 1) + 7) / 8, 0);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool certo = false;
    if (png && info) {
        png_set_write_fn(png, &saida, EscreverPng, SemFlush);
        certo = EscreverLinhas(png, info, imagem, vazia.data());
    }
    // Runs on every path, success or failure, before the exception is thrown.
    png_destroy_write_struct(&png, &info);
    if (!certo)
        throw std::runtime_error("cannot encode the preview as PNG");
    return saida;
}

void GravarPreviewPng(const TOvraPreviewImagem& imagem, const std::string& caminho) {
    platform::WriteFileDurable(caminho, PreviewParaPng(imagem));
}

} // namespace preview
