#pragma once

// Internal to the platform library: what each system's converter contributes to the code pages.

#include "platform/CodePage.h"

#include <array>
#include <optional>

namespace platform {

// What the bytes 128 to 255 of a page mean, as the system's converter reads them one at a time;
// empty where the page leaves a byte undefined (the entries below 128 are never filled). A single-byte
// page is fully described by these, so the converter is asked once per byte and every conversion
// after is table work. Throws PlatformError when the system cannot convert from the page at all.
using SignificadosDaPagina = std::array<std::optional<char32_t>, 256>;
SignificadosDaPagina LerPagina(CodePage pagina);

} // namespace platform
