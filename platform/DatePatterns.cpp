#include "platform/DatePatterns.h"

#include <cstring>

namespace platform {

namespace {

// A 12-hour format loses its AM/PM mark and its hour reads 0-23: the program's files are read back
// with the same pattern, and a mark it cannot parse would make every time in them unreadable. Names
// (week days, months, time zones) likewise have no token; a month name becomes its number.
class Conversor {
public:
    std::string Converter(std::string_view formato) {
        for (std::size_t i = 0; i < formato.size(); ++i) {
            if (formato[i] != '%' || i + 1 == formato.size()) {
                Literal(formato[i]);
                continue;
            }
            char c = formato[++i];
            // GNU flags, field widths and the E/O modifiers change padding or digits only; of them
            // only "no padding" has an equivalent, the one-letter token.
            bool semZeros = false;
            while (c != '\0' && std::strchr("-_0^#EO123456789", c) != nullptr && i + 1 < formato.size()) {
                semZeros = semZeros || c == '-' || c == '_';
                c = formato[++i];
            }
            Conversao(c, semZeros);
        }
        FecharAspas();
        while (!fSaida.empty() && fSaida.back() == ' ')
            fSaida.pop_back();
        return fSaida;
    }

private:
    void Conversao(char c, bool semZeros) {
        switch (c) {
        case 'd':
            Token(semZeros ? "d" : "dd");
            break;
        case 'e':
            Token("d");
            break;
        case 'm':
            Token(semZeros ? "m" : "mm");
            break;
        case 'b':
        case 'B':
        case 'h':
            Token("mm");
            break; // the pattern has no month names
        case 'y':
            Token("yy");
            break;
        case 'Y':
        case 'G':
            Token("yyyy");
            break;
        case 'H':
        case 'I':
            Token(semZeros ? "h" : "hh");
            break;
        case 'k':
        case 'l':
            Token("h");
            break;
        case 'M':
            Token(semZeros ? "n" : "nn");
            break;
        case 'S':
            Token(semZeros ? "s" : "ss");
            break;
        case 'D':
            Token("mm/dd/yy");
            break;
        case 'F':
            Token("yyyy-mm-dd");
            break;
        case 'T':
        case 'r':
            Token("hh:nn:ss");
            break;
        case 'R':
            Token("hh:nn");
            break;
        case 'n':
        case 't':
            Literal(' ');
            break;
        case '%':
            Literal('%');
            break;
        // The AM/PM mark, week days, time zones: nothing in a pattern stands for them.
        default:
            Omitir();
            break;
        }
    }

    void Token(const char* token) {
        FecharAspas();
        fSaida += token;
        fPularEspacos = false;
    }

    // Letters are tokens in the program's notation, so literal letters go between double quotes.
    void Literal(char c) {
        // A double quote has no way to be written in the pattern; no date needs one.
        if ((fPularEspacos && Separa(c)) || c == '"')
            return;
        fPularEspacos = false;
        bool letra = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (letra != fEmAspas) {
            fSaida += '"';
            fEmAspas = letra;
        }
        fSaida += c;
    }

    void FecharAspas() {
        if (fEmAspas)
            fSaida += '"';
        fEmAspas = false;
    }

    // A week day's name is set apart by a space or a comma ("Monday, 5 May").
    static bool Separa(char c) { return c == ' ' || c == ','; }

    // What is left out goes together with what set it apart.
    void Omitir() {
        FecharAspas();
        while (!fSaida.empty() && Separa(fSaida.back()))
            fSaida.pop_back();
        fPularEspacos = fSaida.empty();
    }

    std::string fSaida;
    bool fEmAspas = false;
    bool fPularEspacos = false;
};

} // namespace

std::string StrftimeToPattern(std::string_view formato) {
    return Conversor().Converter(formato);
}

std::string WindowsPictureToPattern(std::string_view figura) {
    // Each run of one letter is one element; it is rewritten in strftime notation and converted
    // from there, so that both systems' formats end as the same patterns by the same rules.
    std::string formato;
    for (std::size_t i = 0; i < figura.size();) {
        const char c = figura[i];
        if (c == '\'') {
            // Quoted text is literal; '' inside the quotes is one quote.
            for (++i; i < figura.size(); ++i) {
                if (figura[i] == '\'') {
                    if (i + 1 < figura.size() && figura[i + 1] == '\'') {
                        formato += '\'';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                formato += figura[i] == '%' ? std::string("%%") : std::string(1, figura[i]);
            }
            continue;
        }
        std::size_t n = 1;
        while (i + n < figura.size() && figura[i + n] == c)
            ++n;
        i += n;
        switch (c) {
        case 'd':
            formato += n == 1 ? "%-d" : n == 2 ? "%d" : "%a"; // week-day names have no token
            break;
        case 'M':
            formato += n == 1 ? "%-m" : n == 2 ? "%m" : "%b";
            break;
        case 'y':
            formato += n <= 2 ? "%y" : "%Y";
            break;
        case 'h':
            formato += n == 1 ? "%-I" : "%I";
            break;
        case 'H':
            formato += n == 1 ? "%-H" : "%H";
            break;
        case 'm':
            formato += n == 1 ? "%-M" : "%M";
            break;
        case 's':
            formato += n == 1 ? "%-S" : "%S";
            break;
        case 't': // the AM/PM mark
            formato += "%p";
            break;
        case 'g': // the era
            formato += "%Z";
            break;
        case '%':
            formato.append(n * 2, '%');
            break;
        default:
            formato.append(n, c);
            break;
        }
    }
    return StrftimeToPattern(formato);
}

} // namespace platform
