/*
 * Builds the table of what each high byte (128 to 255) of a supported code page means in Unicode,
 * by asking iconv to convert each byte alone to UTF-32LE. NomeIconv gives iconv's name for the
 * page, and LerPagina opens one converter for all 128 bytes, resets its state before each, and
 * closes it when done. AnsiCodePage always answers cp1252.
 */
#include "platform/CodePage.h"

#include "platform/CodePageSistema.h"
#include "platform/PlatformError.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace platform {

namespace {

const char* NomeIconv(CodePage pagina) {
    switch (pagina) {
    case CodePage::cp437:
        return "IBM437";
    case CodePage::cp850:
        return "IBM850";
    case CodePage::cp852:
        return "IBM852";
    case CodePage::cp860:
        return "IBM860";
    case CodePage::cp1252:
        return "CP1252";
    }
    // A value outside the listed enumerators falls back to the same name as cp1252.
    return "CP1252";
}

} // namespace

SignificadosDaPagina LerPagina(CodePage pagina) {
    iconv_t cd = ::iconv_open("UTF-32LE", NomeIconv(pagina));
    // iconv_open reports failure with (iconv_t)-1, not null, and leaves the reason in errno.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::error_code codigo(errno, std::generic_category());
        throw PlatformError(std::string("cannot convert from code page ") + NomeIconv(pagina) + ": " +
                                TextoDoErro(codigo),
                            codigo);
    }
    SignificadosDaPagina significados;
    for (unsigned byte = 128; byte < 256; ++byte) {
        char entrada = static_cast<char>(byte);
        unsigned char saida[16] = {};
        char* pEntrada = &entrada;
        char* pSaida = reinterpret_cast<char*>(saida);
        std::size_t restaEntrada = 1, restaSaida = sizeof saida;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::size_t r = ::iconv(cd, &pEntrada, &restaEntrada, &pSaida, &restaSaida);
        // Only a byte that converts to exactly one code point (4 output bytes) is stored; a
        // rejected byte is left out of the table. Output bytes AC 20 00 00, read little-endian,
        // give 0x20AC.
        if (r != static_cast<std::size_t>(-1) && sizeof saida - restaSaida == 4)
            significados[byte] = static_cast<char32_t>(saida[0] | saida[1] << 8 | saida[2] << 16 |
                                                       static_cast<std::uint32_t>(saida[3]) << 24);
    }
    ::iconv_close(cd);
    return significados;
}

CodePage AnsiCodePage() {
    // Brazilian Windows installations run on 1252; files must match theirs byte for byte.
    return CodePage::cp1252;
}

} // namespace platform
