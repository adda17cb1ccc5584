#include "platform/CodePage.h"

#include "Win32.h"
#include "platform/CodePageSistema.h"
#include "platform/PlatformError.h"

namespace platform {

namespace {

UINT Numero(CodePage pagina) {
    switch (pagina) {
    case CodePage::cp437:
        return 437;
    case CodePage::cp850:
        return 850;
    case CodePage::cp852:
        return 852;
    case CodePage::cp860:
        return 860;
    case CodePage::cp1252:
        return 1252;
    }
    return 1252;
}

} // namespace

SignificadosDaPagina LerPagina(CodePage pagina) {
    const UINT numero = Numero(pagina);
    CPINFO info{};
    if (::GetCPInfo(numero, &info) == 0) {
        std::error_code codigo = win32::UltimoErro();
        throw PlatformError(
            "cannot convert from code page " + std::to_string(numero) + ": " + TextoDoErro(codigo), codigo);
    }
    SignificadosDaPagina significados;
    for (unsigned byte = 128; byte < 256; ++byte) {
        const char entrada = static_cast<char>(byte);
        wchar_t saida[2] = {};
        // MB_ERR_INVALID_CHARS: a byte the page leaves undefined fails instead of becoming a
        // default character that would not survive the way back.
        int n = ::MultiByteToWideChar(numero, MB_ERR_INVALID_CHARS, &entrada, 1, saida, 2);
        if (n == 1)
            significados[byte] = static_cast<char32_t>(saida[0]);
    }
    return significados;
}

CodePage AnsiCodePage() {
    // The system's own ("ANSI") page. One the program does not carry (a Cyrillic or an Asian
    // installation) writes as 1252, the page of the Brazilian installations the files are exchanged with.
    switch (::GetACP()) {
    case 437:
        return CodePage::cp437;
    case 850:
        return CodePage::cp850;
    case 852:
        return CodePage::cp852;
    case 860:
        return CodePage::cp860;
    default:
        return CodePage::cp1252;
    }
}

} // namespace platform
