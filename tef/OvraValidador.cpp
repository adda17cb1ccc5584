/*
 * Checks digit strings from documents and cards: non-digits can be stripped first, a Luhn-style
 * modulus 10 computes or checks a trailing check digit, and a CPF or CNPJ must have its exact
 * length, must not be one repeated digit, and must match both of its modulus-11 check digits.
 */
#include "OvraValidador.h"

#include "platform/Text.h"

#include <algorithm>

namespace {

// Rejects numbers made of one repeated digit, such as eleven zeros, which both check digits would
// accept.
bool UmSoDigito(std::string_view digitos) {
    return std::all_of(digitos.begin(), digitos.end(), [&](char c) { return c == digitos.front(); });
}

// The modulus-11 check digit of the first `n` digits, the weights rising from 2 at the right up to
// `pesoMaximo` and starting again at 2.
int DigitoModulo11(std::string_view digitos, std::size_t n, int pesoMaximo) {
    // For "123" with pesoMaximo 9: 3*2 + 2*3 + 1*4 = 16, 16 % 11 = 5, digit 11 - 5 = 6; a
    // remainder of 0 or 1 gives 0.
    int soma = 0, peso = 2;
    for (std::size_t i = n; i-- > 0;) {
        soma += (digitos[i] - '0') * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool ValidarModulo11(std::string_view digitos, std::size_t tamanho, int pesoMaximo) {
    if (digitos.size() != tamanho || !platform::AllDigits(digitos) || UmSoDigito(digitos))
        return false;
    // The second check digit is computed over every digit before it, the first check digit
    // included.
    return DigitoModulo11(digitos, tamanho - 2, pesoMaximo) == digitos[tamanho - 2] - '0' &&
           DigitoModulo11(digitos, tamanho - 1, pesoMaximo) == digitos[tamanho - 1] - '0';
}

} // namespace

std::string OvraSoDigitos(std::string_view texto) {
    std::string r;
    for (char c : texto)
        if (c >= '0' && c <= '9')
            r += c;
    return r;
}

int OvraDigitoModulo10(std::string_view digitos) {
    if (!platform::AllDigits(digitos))
        return -1;
    int soma = 0, peso = 2;
    for (std::size_t i = digitos.size(); i-- > 0;) {
        const int produto = (digitos[i] - '0') * peso;
        // A doubled digit over 9 has its two digits added: 8*2 = 16 counts as 7.
        soma += produto > 9 ? produto / 10 + produto % 10 : produto;
        peso = peso == 2 ? 1 : 2;
    }
    // For "7992739871" the sum is 67, so the digit is 10 - 7 = 3; a sum that is a multiple of 10
    // gives 0.
    const int digito = 10 - soma % 10;
    return digito == 10 ? 0 : digito;
}

bool OvraValidarModulo10(std::string_view digitos) {
    // At least one digit plus the check digit is needed.
    if (digitos.size() < 2 || !platform::AllDigits(digitos))
        return false;
    return OvraDigitoModulo10(digitos.substr(0, digitos.size() - 1)) == digitos.back() - '0';
}

bool OvraValidarCPF(std::string_view digitos) {
    // Every weight of a CPF is below 12: the tenth digit weighs 10 and 11 in the two passes.
    return ValidarModulo11(digitos, 11, 11);
}

bool OvraValidarCNPJ(std::string_view digitos) {
    return ValidarModulo11(digitos, 14, 9);
}

bool OvraValidarCPFouCNPJ(std::string_view digitos) {
    // Twelve or thirteen digits go to the CNPJ check and fail its length.
    return digitos.size() > 11 ? OvraValidarCNPJ(digitos) : OvraValidarCPF(digitos);
}
