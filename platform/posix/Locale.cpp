#include "platform/Locale.h"

#include "platform/DatePatterns.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>

namespace platform {

namespace {

// The variable that decides a category, as the C library decides it: LC_ALL over the category's
// own over LANG, an empty one counting as unset.
std::string NomeDoLocale(const char* variavelDaCategoria) {
    for (const char* variavel : {"LC_ALL", variavelDaCategoria, "LANG"}) {
        const char* valor = std::getenv(variavel);
        if (valor != nullptr && *valor != '\0')
            return valor;
    }
    return "C";
}

std::string Padrao(const char* formato, const std::string& padrao) {
    std::string convertido = StrftimeToPattern(formato != nullptr ? formato : "");
    return convertido.empty() ? padrao : convertido;
}

LocaleFormats Ler(const std::string& nome) {
    LocaleFormats formatos;
    locale_t loc = ::newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, nome.c_str(), static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return formatos; // a locale the system does not have reads as "C"
    const char* radix = ::nl_langinfo_l(RADIXCHAR, loc);
    if (radix != nullptr && *radix != '\0')
        formatos.separadorDecimal = *radix;
    formatos.formatoDataCurta = Padrao(::nl_langinfo_l(D_FMT, loc), formatos.formatoDataCurta);
    formatos.formatoHoraLonga = Padrao(::nl_langinfo_l(T_FMT, loc), formatos.formatoHoraLonga);
    ::freelocale(loc);
    return formatos;
}

// Loading a locale reads its files from disk; the names in use are few and their content does not
// change while the program runs, so each is read once.
const LocaleFormats& FormatosDe(const std::string& nome) {
    static std::mutex trava;
    static std::map<std::string, LocaleFormats, std::less<>> cache;
    std::lock_guard<std::mutex> guarda(trava);
    auto it = cache.find(nome);
    if (it == cache.end())
        it = cache.emplace(nome, Ler(nome)).first;
    return it->second;
}

} // namespace

LocaleFormats UserLocaleFormats() {
    LocaleFormats formatos = FormatosDe(NomeDoLocale("LC_TIME"));
    formatos.separadorDecimal = FormatosDe(NomeDoLocale("LC_NUMERIC")).separadorDecimal;
    return formatos;
}

} // namespace platform
