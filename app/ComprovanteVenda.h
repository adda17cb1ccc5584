#pragma once

// The amounts as the sale's page shows them, and the sale receipt that ends a demonstration sale,
// in the printer's tag language.

#include "uVendaClass.h"

#include <string>
#include <string_view>

// Two decimal places, "." between thousands and "," before the cents, whatever the locale
// (1234.5 is "1.234,50"); rounded to cents, ties to even.
std::string FormatarValor(double valor);
std::string FormatarValor(Currency valor);

// An amount box's text read as cents: its digits only, every other character dropped ("1.23" and
// "1,23" are both 1,23; no digits is 0). Only the first 15 digits count, so the amount stays exact.
Currency ValorDigitado(std::string_view texto);

// Widths and cuts count characters, not bytes: the receipt's texts are UTF-8.
// The text centred in `largura` characters of `preenchimento` (the odd one goes on the right), or
// its first `largura` characters when it does not fit.
std::string CentralizarTexto(std::string_view texto, int largura, char preenchimento);
// The pieces between separators spread over exactly `largura` characters, the spaces shared out
// between them (the rightmost gaps get the odd ones). A text too long is cut first, so its last
// pieces may be lost; a text without separator is padded on the right.
std::string JustificarColunas(std::string_view texto, int largura, char separador);

// The sale receipt: number, start, amounts, one line per payment not cancelled, totals and change;
// lines joined (and ended) by CR LF.
std::string ComprovanteVenda(const TVenda& venda, int colunas);
