#include "platform/Locale.h"

#include "Win32.h"
#include "platform/DatePatterns.h"

namespace platform {

namespace {

std::string Informacao(LCTYPE tipo) {
    wchar_t buffer[128] = {};
    int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, tipo, buffer, 128);
    return n > 1 ? win32::Utf8(std::wstring_view(buffer, static_cast<std::size_t>(n - 1))) : std::string();
}

std::string Padrao(LCTYPE tipo, const std::string& padrao) {
    std::string convertido = WindowsPictureToPattern(Informacao(tipo));
    return convertido.empty() ? padrao : convertido;
}

} // namespace

LocaleFormats UserLocaleFormats() {
    // Asked afresh each time: the user may change the regional settings while the program runs, and
    // the system answers from memory.
    LocaleFormats formatos;
    std::string decimal = Informacao(LOCALE_SDECIMAL);
    if (decimal.size() == 1)
        formatos.separadorDecimal = decimal[0];
    formatos.formatoDataCurta = Padrao(LOCALE_SSHORTDATE, formatos.formatoDataCurta);
    formatos.formatoHoraLonga = Padrao(LOCALE_STIMEFORMAT, formatos.formatoHoraLonga);
    return formatos;
}

} // namespace platform
