/*
 * Text helpers for the platform library that work on bytes rather than on locales: trimming,
 * ASCII-only case folding and comparison, line splitting, cutting UTF-8 by character, log
 * renderings of control bytes, a reversible "\x" escape, and number parsing and formatting with a
 * chosen decimal separator. The functions share no state. EscapeBinary and UnescapeBinary form one
 * round-trip pair, and FormatGeneral and ParseDecimal form another.
 */
#include "Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {
// Every byte from 0 to 32 counts as blank, control bytes included. The unsigned cast keeps bytes
// from 128 up, such as UTF-8 bytes, from counting as blank.
bool Branco(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
// Only 'a' to 'z' change, so bytes of multi-byte UTF-8 characters pass through untouched.
char Maiuscula(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char Hex[] = "0123456789ABCDEF";

int ValorHex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A single leading '+' is dropped here before from_chars sees the text. Worked cases: "+42" gives
// 42; "42x" stops at 'x' and gives empty; "+" alone is empty once the sign is removed; " 7" fails
// on the blank; "2147483648" as int32 gives result_out_of_range, so empty.
template <typename T> std::optional<T> ParseInteiro(std::string_view texto) {
    if (!texto.empty() && texto.front() == '+')
        texto.remove_prefix(1);
    T v{};
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size())
        return std::nullopt;
    return v;
}
} // namespace

std::string TrimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && Branco(s[i]))
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && Branco(s[n - 1]))
        --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) {
    std::size_t i = 0, n = s.size();
    while (i < n && Branco(s[i]))
        ++i;
    // The second loop stops at i, so an all-blank text gives an empty string without n passing
    // below i.
    while (n > i && Branco(s[n - 1]))
        --n;
    return std::string(s.substr(i, n - i));
}

std::vector<std::string> SplitLines(std::string_view texto) {
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find_first_of("\r\n", inicio);
        if (fim == std::string_view::npos)
            fim = texto.size();
        linhas.emplace_back(texto.substr(inicio, fim - inicio));
        // Trace of "a\r\nb": the break is found at 1, the '\n' after it moves fim to 2, and the
        // next line starts at 3 ("b"). In "a\n\n" the second '\n' yields an empty line. A break at
        // the very end leaves inicio equal to the size, so no further line is added.
        if (fim + 1 < texto.size() && texto[fim] == '\r' && texto[fim + 1] == '\n')
            ++fim;
        inicio = fim + 1;
    }
    return linhas;
}

std::string CutUtf8(std::string_view texto, std::size_t maximo) {
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // Continuation bytes are skipped, so the cut falls at the lead byte of character maximo+1.
        // Example: "aço" is bytes a, C3, A7, o; with maximo 2, i=3 is 'o' with two characters
        // counted, so "aç" (3 bytes) is returned. With maximo 0 the result is "".
        if ((static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80)
            continue;
        if (caracteres == maximo)
            return std::string(texto.substr(0, i));
        ++caracteres;
    }
    return std::string(texto);
}

bool AllDigits(std::string_view texto) {
    return !texto.empty() &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ZeroPad(std::string_view texto, std::size_t largura) {
    // The guard keeps largura - size from wrapping when the text is already longer.
    std::string r(texto.size() < largura ? largura - texto.size() : 0, '0');
    r += texto;
    return r;
}

std::string BoolText(bool valor) {
    return valor ? "True" : "False";
}

std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = Maiuscula(c);
    return r;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Maiuscula(a[i]) != Maiuscula(b[i]))
            return false;
    return true;
}

std::string ToLogText(std::string_view bytes) {
    std::string r;
    r.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const char* nome = nullptr;
        switch (b) {
        case 0:
            nome = "[NUL]";
            break;
        case 1:
            nome = "[SOH]";
            break;
        case 2:
            nome = "[STX]";
            break;
        case 3:
            nome = "[ETX]";
            break;
        case 5:
            nome = "[ENQ]";
            break;
        case 6:
            nome = "[ACK]";
            break;
        case 8:
            nome = "[BS]";
            break;
        case 9:
            nome = "[TAB]";
            break;
        case 10:
            nome = "[LF]";
            break;
        case 12:
            nome = "[FF]";
            break;
        case 13:
            nome = "[CR]";
            break;
        case 17:
            nome = "[WAK]";
            break;
        case 21:
            nome = "[NAK]";
            break;
        case 27:
            nome = "[ESC]";
            break;
        case 28:
            nome = "[FS]";
            break;
        case 29:
            nome = "[GS]";
            break;
        default:
            break;
        }
        // Named bytes come first. The rest of 0-31, 127 and everything from 128 up falls to the
        // decimal form, so 0x7F becomes "[127]".
        if (nome)
            r += nome;
        else if (b >= 32 && b <= 126)
            r += ch;
        else {
            r += '[';
            r += std::to_string(b);
            r += ']';
        }
    }
    return r;
}

std::string EscapeBinary(std::string_view bytes) {
    std::string r;
    r.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        const auto b = static_cast<unsigned char>(ch);
        // A backslash that would read back as the start of an escape is escaped itself, so that the
        // text "\x41" comes back as it went in, not as "A".
        const bool pareceEscape = ch == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x' &&
                                  ValorHex(bytes[i + 2]) >= 0 && ValorHex(bytes[i + 3]) >= 0;
        // Example: byte 0xC3 is written "\xC3" (Hex[0xC], Hex[3]); a backslash that starts "\x41"
        // is written "\x5C".
        if (b < 32 || b >= 128 || pareceEscape) {
            r += "\\x";
            r += Hex[b >> 4];
            r += Hex[b & 0x0F];
        } else {
            r += ch;
        }
    }
    return r;
}

std::string UnescapeBinary(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // The i + 3 bound requires both digits to be present, so "\x4" at the end is copied
        // literally. On a match i moves past the three extra characters, and the loop's ++i passes
        // the last one.
        if (texto[i] == '\\' && i + 3 < texto.size() && texto[i + 1] == 'x') {
            const int alto = ValorHex(texto[i + 2]);
            const int baixo = ValorHex(texto[i + 3]);
            if (alto >= 0 && baixo >= 0) {
                r += static_cast<char>(alto * 16 + baixo);
                i += 3;
                continue;
            }
        }
        r += texto[i];
    }
    return r;
}

std::optional<std::int32_t> ParseInt32(std::string_view texto) {
    return ParseInteiro<std::int32_t>(texto);
}
std::optional<std::int64_t> ParseInt64(std::string_view texto) {
    return ParseInteiro<std::int64_t>(texto);
}

std::string FormatGeneral(double valor, char separadorDecimal) {
    // NaN and infinities are written "0", just like zero.
    if (valor == 0 || !std::isfinite(valor))
        return "0";
    char buf[64];
    auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::general, 15);
    if (erro != std::errc())
        return "0";
    std::string s(buf, fim);
    // Exponents are written as "1E-5" / "1E20": upper-case, no '+', no leading zeros.
    if (auto e = s.find('e'); e != std::string::npos) {
        std::string mantissa = s.substr(0, e);
        std::string expoente = s.substr(e + 1);
        bool negativo = !expoente.empty() && expoente[0] == '-';
        if (!expoente.empty() && (expoente[0] == '-' || expoente[0] == '+'))
            expoente.erase(0, 1);
        expoente.erase(0, std::min(expoente.find_first_not_of('0'), expoente.size() - 1));
        s = mantissa + "E" + (negativo ? "-" : "") + expoente;
    }
    if (auto p = s.find('.'); p != std::string::npos)
        s[p] = separadorDecimal;
    return s;
}

std::optional<double> ParseDecimal(std::string_view texto, char separadorDecimal) {
    std::string t = Trim(texto);
    if (t.empty())
        return std::nullopt;
    int pontos = 0;
    for (char& c : t) {
        // The given separator and '.' both become '.', and the count rejects a second one. With
        // ',' the text "1.234,5" has two points and gives empty, while "19,99" gives 19.99.
        if (c == separadorDecimal || c == '.') {
            c = '.';
            ++pontos;
        } else if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == 'e' ||
                     c == 'E')) {
            return std::nullopt;
        }
    }
    if (pontos > 1)
        return std::nullopt;
    std::string_view v = t;
    // from_chars does not take a leading '+', so it is removed here.
    if (v.front() == '+')
        v.remove_prefix(1);
    double r = 0;
    auto [fim, erro] = std::from_chars(v.data(), v.data() + v.size(), r);
    if (v.empty() || erro != std::errc() || fim != v.data() + v.size() || !std::isfinite(r))
        return std::nullopt;
    return r;
}

std::string FormatTefLogLine(TDateTime quando, std::string_view texto) {
    std::string s = FormatDateTime("dd/mm/yy hh:nn:ss:zzz", quando);
    s += " - ";
    s += texto;
    s += "\r\n";
    return s;
}

} // namespace platform
