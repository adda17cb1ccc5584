#pragma once

// The rules of the field window that need no window: the kind of answer, masks and amounts.

#include "Interacao.h"
#include "tef/OvraTEFAPIComum.h"

#include <optional>
#include <string>
#include <string_view>

// The field request for a datum the library asks: title, limits, initial value, hidden input, mask
// and the kind chosen from the mask and the input type.
TPedidoCampo PedidoCampoTEF(const TOvraTEFAPIDefinicaoCampo& definicao);

// "@" replaced by "*", as the window stores a mask.
std::string MascaraInterna(std::string_view mascara);
std::string RemoverMascara(std::string_view texto, std::string_view mascara);
std::string AplicarMascara(std::string_view texto, std::string_view mascara);

// The digits of `texto` as cents, shown with two decimals and "," (tcoCurrency: "R$ " in front and
// "." between thousands).
std::string FormatarValorDigitado(std::string_view texto, TTipoCampo tipo);
// The answer of an amount field: cents with two decimals and "." ("1234.56").
std::string RespostaValor(std::string_view texto);

// The character as the field accepts it (letters upper-cased for the letter kinds), or none.
std::optional<char32_t> FiltrarCaractere(char32_t c, TTipoCampo tipo);
