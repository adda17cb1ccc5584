/*
 * Turns a TEF library's field definition into the prompt's request and handles the text typed into
 * it. The field's type is chosen from its capture mask and input kind. The mask's '@' placeholders
 * become '*', and text is put into or taken out of that mask. Money fields keep only digits; they
 * are shown with comma cents (plus "R$ " and thousands dots for currency) and answered with a dot
 * before the cents. Each typed character is filtered by the field's type.
 */
#include "Campo.h"

#include "platform/Text.h"

#include <cstdint>

TPedidoCampo PedidoCampoTEF(const TOvraTEFAPIDefinicaoCampo& d) {
    TPedidoCampo p;
    p.Titulo = d.TituloPergunta;
    p.TamanhoMaximo = d.TamanhoMaximo;
    p.TamanhoMinimo = d.TamanhoMinimo;
    p.ValorInicial = d.ValorInicial;
    p.Ocultar = d.OcultarDadosDigitados;
    p.Mascara = d.MascaraDeCaptura;
    p.ExibirVoltar = false;
    const std::string& m = d.MascaraDeCaptura;
    // A money mask wins over the input kind: such a field is currency even when the kind says
    // numeric or read-only.
    if (m.find("R$") != std::string::npos || m.find("@.@@@,@@") != std::string::npos ||
        m.find("@@@@@@,@@") != std::string::npos) {
        p.Tipo = tcoCurrency;
        return p;
    }
    switch (d.TipoDeEntrada) {
    case tedApenasLeitura:
        p.SomenteLeitura = true;
        p.Tipo = tcoString;
        break;
    case tedNumerico:
        // A numeric mask with "@,@@" carries cents, as in "@@@@,@@", and is taken as decimal.
        p.Tipo = m.find("@,@@") != std::string::npos ? tcoDecimal : tcoNumeric;
        break;
    case tedAlfabetico:
        p.Tipo = tcoAlfa;
        break;
    case tedAlfaNum:
        p.Tipo = tcoAlfaNum;
        break;
    case tedTodos:
        p.Tipo = tcoString;
        break;
    }
    return p;
}

std::string MascaraInterna(std::string_view mascara) {
    std::string m(mascara);
    for (char& c : m)
        if (c == '@')
            c = '*';
    return m;
}

std::string RemoverMascara(std::string_view texto, std::string_view mascara) {
    const std::string t = platform::Trim(texto);
    std::string r;
    const std::size_t n = std::min(t.size(), mascara.size());
    for (std::size_t i = 0; i < n; ++i)
        if (mascara[i] == '*' || mascara[i] != t[i])
            r += t[i];
    return r;
}

std::string AplicarMascara(std::string_view texto, std::string_view mascara) {
    const std::string t = platform::Trim(texto);
    std::string r;
    std::size_t j = 0;
    for (std::size_t i = 0; i < mascara.size() && j < t.size(); ++i)
        r += mascara[i] == '*' ? t[j++] : mascara[i];
    return r;
}

namespace {

std::string Digitos(std::string_view texto) {
    std::string d;
    for (char c : texto)
        if (c >= '0' && c <= '9')
            d += c;
    // Leading zeros carry nothing; at least three digits give "0,0x".
    const std::size_t p = d.find_first_not_of('0');
    d = p == std::string::npos ? "" : d.substr(p);
    while (d.size() < 3)
        d.insert(d.begin(), '0');
    return d;
}

} // namespace

std::string FormatarValorDigitado(std::string_view texto, TTipoCampo tipo) {
    const std::string d = Digitos(texto);
    // Digitos always returns at least three digits, so both substrings are in range and the
    // integer part is never empty.
    std::string inteiro = d.substr(0, d.size() - 2);
    const std::string centavos = d.substr(d.size() - 2);
    if (tipo != tcoCurrency)
        return inteiro + "," + centavos;
    std::string agrupado;
    // A dot goes before each group of three digits counted from the right: "1234" becomes "1.234",
    // so digits "123456" show as "R$ 1.234,56".
    for (std::size_t i = 0; i < inteiro.size(); ++i) {
        if (i > 0 && (inteiro.size() - i) % 3 == 0)
            agrupado += '.';
        agrupado += inteiro[i];
    }
    return "R$ " + agrupado + "," + centavos;
}

std::string RespostaValor(std::string_view texto) {
    const std::string d = Digitos(texto);
    // The answer uses a dot before the cents: "0,05" gives "0.05", and empty text gives "0.00".
    return d.substr(0, d.size() - 2) + "." + d.substr(d.size() - 2);
}

std::optional<char32_t> FiltrarCaractere(char32_t c, TTipoCampo tipo) {
    const bool digito = c >= U'0' && c <= U'9';
    // Only ASCII letters count as letters and are upper-cased; any other letter is refused by the
    // alphabetic types.
    const char32_t maiuscula = c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
    const bool letra = maiuscula >= U'A' && maiuscula <= U'Z';
    switch (tipo) {
    case tcoString:
        return c;
    case tcoNumeric:
    case tcoCurrency:
    case tcoDecimal:
        return digito ? std::optional<char32_t>(c) : std::nullopt;
    case tcoAlfa:
        return letra ? std::optional<char32_t>(maiuscula) : std::nullopt;
    case tcoAlfaNum:
        if (digito)
            return c;
        return letra ? std::optional<char32_t>(maiuscula) : std::nullopt;
    }
    return std::nullopt;
}
