#include "OvraPreview.h"

#include <stdexcept>

// The preview in a build made without zxing-cpp and libpng (the Windows cross builds): a "PREVIEW:"
// port still writes its capture, and its close reports why no picture came.

namespace preview {

namespace {

[[noreturn]] void Indisponivel() {
    throw std::runtime_error("não disponível nesta compilação (feita sem zxing-cpp e libpng)");
}

} // namespace

TOvraPreviewImagem RenderizarEscPos(std::string_view, int) {
    Indisponivel();
}

TOvraPreviewImagem RenderizarEscPos(std::string_view, const TOvraPreviewOpcoes&) {
    Indisponivel();
}

std::string PreviewParaPng(const TOvraPreviewImagem&) {
    Indisponivel();
}

void GravarPreviewPng(const TOvraPreviewImagem&, const std::string&) {
    Indisponivel();
}

} // namespace preview
