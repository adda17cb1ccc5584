#include "OvraPreview.h"

// Beside the renderer, and in every build: where a preview port's picture goes is known even where
// the renderer is left out.

namespace preview {

std::string CaminhoPngDoPreview(const std::string& captura) {
    const std::size_t barra = captura.find_last_of("/\\");
    const std::size_t ponto = captura.rfind('.');
    const bool temExtensao = ponto != std::string::npos && (barra == std::string::npos || ponto > barra + 1);
    if (!temExtensao)
        return captura + ".png";
    std::string extensao = captura.substr(ponto);
    for (char& c : extensao)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extensao == ".png")
        return captura + ".png";
    return captura.substr(0, ponto) + ".png";
}

} // namespace preview
