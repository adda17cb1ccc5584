#pragma once

// The preview's reading of a printer's byte stream: which command each byte begins, and what it asks
// of the paper, the text and the symbols.

#include "OvraPreview.h"

#include <string_view>

namespace preview {

TOvraPreviewImagem DecodificarEscPos(std::string_view bytes, int largura);

} // namespace preview
