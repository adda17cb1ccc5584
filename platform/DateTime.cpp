/*
 * Converts between civil dates and times and TDateTime, a count of days from 30/12/1899 whose
 * fraction is the time of day, and formats and parses them with letter patterns. Dates pass
 * through a day count from 01/01/1970, shifted by DiasAteZero, and back through CivilDeDias.
 * FormatDateTime decodes the value once and fills each pattern token from the result.
 * ParseDateTime reads the text field by field in the pattern's order, then builds the value with
 * EncodeDate and EncodeTime, so the same checks apply to both directions.
 */
#include "DateTime.h"

#include "Clock.h"
#include "Text.h"

#include <cctype>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

constexpr std::int64_t MsPorDia = 86'400'000;

// Days since 01/01/1970 for a civil date (valid for the whole Gregorian range).
constexpr std::int64_t DiasDesdeEpoca(int ano, int mes, int dia) {
    // The year is counted from March, so a leap day is the last day of its year: January 2000 is
    // handled as year 1999.
    const std::int64_t a = ano - (mes <= 2 ? 1 : 0);
    const std::int64_t era = (a >= 0 ? a : a - 399) / 400;
    const std::int64_t yoe = a - era * 400;
    // Day of a March-based year: March 1 is 0, January 1 is (153*10+2)/5 = 306.
    const std::int64_t doy = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 shifts the count from 01/03/0000 to 01/01/1970.
    return era * 146097 + doe - 719468;
}

// The zero date lies 25569 days before 1970, so EncodeDate(1970, 1, 1) gives 25569.
constexpr std::int64_t DiasAteZero = DiasDesdeEpoca(1899, 12, 30);

void CivilDeDias(std::int64_t z, int& ano, int& mes, int& dia) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Removes the leap days within the 400-year era before dividing, giving a year of era from 0
    // to 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp 0 is March; 10 and 11 are January and February, which belong to the following calendar
    // year.
    mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    ano = static_cast<int>(yoe + era * 400 + (mes <= 2 ? 1 : 0));
}

bool Bissexto(int ano) {
    return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
}

// Values further than this from the zero date are not dates anyone writes; decoding them gives zeros.
constexpr double LimiteDias = 2'958'466.0; // 31/12/9999

} // namespace

// February gets 29 days only in a leap year: 1900 is not one, 2000 is.
bool DataValida(int ano, int mes, int dia) {
    static constexpr int DiasNoMes[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (ano < 1 || ano > 9999 || mes < 1 || mes > 12 || dia < 1)
        return false;
    const int max = (mes == 2 && Bissexto(ano)) ? 29 : DiasNoMes[mes - 1];
    return dia <= max;
}

bool HoraValida(int hora, int minuto, int segundo, int milissegundo) {
    return hora >= 0 && hora < 24 && minuto >= 0 && minuto < 60 && segundo >= 0 && segundo < 60 &&
           milissegundo >= 0 && milissegundo < 1000;
}

std::optional<TDateTime> EncodeDate(int ano, int mes, int dia) {
    if (!DataValida(ano, mes, dia))
        return std::nullopt;
    return TDateTime(static_cast<double>(DiasDesdeEpoca(ano, mes, dia) - DiasAteZero));
}

std::optional<TDateTime> EncodeTime(int hora, int minuto, int segundo, int milissegundo) {
    if (!HoraValida(hora, minuto, segundo, milissegundo))
        return std::nullopt;
    // For example 12:00:00.000 is 43,200,000 ms, which gives 0.5.
    const std::int64_t ms = ((hora * 60LL + minuto) * 60 + segundo) * 1000 + milissegundo;
    return TDateTime(static_cast<double>(ms) / MsPorDia);
}

std::optional<TDateTime> EncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo,
                                        int milissegundo) {
    auto data = EncodeDate(ano, mes, dia);
    auto hora_ = EncodeTime(hora, minuto, segundo, milissegundo);
    if (!data || !hora_)
        return std::nullopt;
    // Before the zero date the time of day still counts forwards from midnight.
    return TDateTime(data->dias >= 0 ? data->dias + hora_->dias : data->dias - hora_->dias);
}

DataDecodificada DecodeDateTime(TDateTime dt) {
    DataDecodificada r;
    if (!std::isfinite(dt.dias) || std::fabs(dt.dias) > LimiteDias)
        return r;
    // Works on the whole part and the absolute fraction apart: -1.25 gives day -1 and 0.25 of a
    // day, which is 29/12/1899 06:00.
    std::int64_t dias = static_cast<std::int64_t>(std::trunc(dt.dias));
    std::int64_t ms = std::llround(std::fabs(dt.dias - std::trunc(dt.dias)) * MsPorDia);
    // Rounding to the millisecond can reach a whole day (0.9999999999 gives 86,400,000 ms), which
    // is carried one day away from zero.
    if (ms >= MsPorDia) {
        ms -= MsPorDia;
        dias += dt.dias >= 0 ? 1 : -1;
    }
    CivilDeDias(dias + DiasAteZero, r.ano, r.mes, r.dia);
    r.milissegundo = static_cast<int>(ms % 1000);
    ms /= 1000;
    r.segundo = static_cast<int>(ms % 60);
    ms /= 60;
    r.minuto = static_cast<int>(ms % 60);
    r.hora = static_cast<int>(ms / 60);
    return r;
}

namespace {

struct Token {
    char letra = 0; // lower-case token letter, or 0 for literal text
    int tamanho = 0;
    std::string_view literal;
};

// Splits a pattern into tokens; calls f for each.
template <typename F> void Tokens(std::string_view padrao, F&& f) {
    std::size_t i = 0;
    while (i < padrao.size()) {
        const char c = padrao[i];
        if (c == '"' || c == '\'') {
            const std::size_t fim = padrao.find(c, i + 1);
            const std::size_t ate = fim == std::string_view::npos ? padrao.size() : fim;
            f(Token{0, 0, padrao.substr(i + 1, ate - i - 1)});
            i = fim == std::string_view::npos ? padrao.size() : fim + 1;
            continue;
        }
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Minutes are 'n', so 'm' always means the month.
        if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 'n' || l == 's' || l == 'z') {
            std::size_t j = i;
            while (j < padrao.size() && std::tolower(static_cast<unsigned char>(padrao[j])) == l)
                ++j;
            f(Token{l, static_cast<int>(j - i), {}});
            i = j;
            continue;
        }
        f(Token{0, 0, padrao.substr(i, 1)});
        ++i;
    }
}

void Numero(std::string& s, int valor, int digitos) {
    s += ZeroPad(std::to_string(valor), static_cast<std::size_t>(digitos));
}

} // namespace

std::string FormatDateTime(std::string_view padrao, TDateTime dt) {
    const DataDecodificada d = DecodeDateTime(dt);
    std::string s;
    Tokens(padrao, [&](const Token& t) {
        switch (t.letra) {
        case 0:
            s += t.literal;
            break;
        case 'd':
            // Two or more letters give two digits, so "ddd" prints as "dd".
            Numero(s, d.dia, t.tamanho >= 2 ? 2 : 1);
            break;
        case 'm':
            Numero(s, d.mes, t.tamanho >= 2 ? 2 : 1);
            break;
        case 'y':
            // One or two letters give the last two digits (2024 prints "24"); three or more give
            // four.
            if (t.tamanho <= 2)
                Numero(s, d.ano % 100, 2);
            else
                Numero(s, d.ano, 4);
            break;
        case 'h':
            Numero(s, d.hora, t.tamanho >= 2 ? 2 : 1);
            break;
        case 'n':
            Numero(s, d.minuto, t.tamanho >= 2 ? 2 : 1);
            break;
        case 's':
            Numero(s, d.segundo, t.tamanho >= 2 ? 2 : 1);
            break;
        case 'z':
            // Milliseconds need three letters for three digits; "zz" prints as "z".
            Numero(s, d.milissegundo, t.tamanho >= 3 ? 3 : 1);
            break;
        }
    });
    return s;
}

std::optional<TDateTime> ParseDateTime(std::string_view padrao, std::string_view texto) {
    // Date fields start at -1 so a pattern missing one of day, month or year fails in EncodeDate;
    // time fields default to 0.
    int ano = -1, mes = -1, dia = -1, hora = 0, minuto = 0, segundo = 0, ms = 0;
    bool temData = false, anoCurto = false;
    std::size_t pos = 0;
    bool ok = true;

    auto pularBrancos = [&] {
        while (pos < texto.size() && texto[pos] == ' ')
            ++pos;
    };
    // Stops after maxDigitos digits, so fields with no separator still split: "ddmmyyyy" reads
    // "05052024". A field with no digit at all fails the parse; the digit count is returned.
    auto lerNumero = [&](int maxDigitos, int& destino) {
        pularBrancos();
        std::size_t ini = pos;
        int v = 0;
        while (pos < texto.size() && pos - ini < static_cast<std::size_t>(maxDigitos) &&
               std::isdigit(static_cast<unsigned char>(texto[pos]))) {
            v = v * 10 + (texto[pos] - '0');
            ++pos;
        }
        if (pos == ini)
            ok = false;
        destino = v;
        return static_cast<int>(pos - ini);
    };

    Tokens(padrao, [&](const Token& t) {
        if (!ok)
            return;
        switch (t.letra) {
        case 0:
            for (char c : t.literal) {
                // A space in the pattern matches any number of spaces in the text, none included.
                if (c == ' ') {
                    pularBrancos();
                    continue;
                }
                if (pos >= texto.size() || texto[pos] != c) {
                    ok = false;
                    return;
                }
                ++pos;
            }
            break;
        case 'd':
            lerNumero(2, dia);
            temData = true;
            break;
        case 'm':
            lerNumero(2, mes);
            temData = true;
            break;
        case 'y':
            // A year read with one or two digits counts as short, whatever the pattern's length.
            anoCurto = lerNumero(4, ano) <= 2;
            temData = true;
            break;
        case 'h':
            lerNumero(2, hora);
            break;
        case 'n':
            lerNumero(2, minuto);
            break;
        case 's':
            lerNumero(2, segundo);
            break;
        case 'z':
            lerNumero(3, ms);
            break;
        }
    });
    // Only trailing spaces may remain; any other leftover text rejects the whole parse.
    pularBrancos();
    if (!ok || pos != texto.size())
        return std::nullopt;

    double dias = 0;
    if (temData) {
        if (anoCurto)
            ano += DecodeDateTime(Now()).ano / 100 * 100;
        auto data = EncodeDate(ano, mes, dia);
        if (!data)
            return std::nullopt;
        dias = data->dias;
    }
    auto h = EncodeTime(hora, minuto, segundo, ms);
    if (!h)
        return std::nullopt;
    // A pattern with only time tokens gives just the fraction, on the zero date.
    return TDateTime(dias >= 0 ? dias + h->dias : dias - h->dias);
}

} // namespace platform
