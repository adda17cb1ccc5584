#pragma once

// The command line: the mode and, for a sale, the payment type, the caller's identifier and the
// amount in cents.

#include <cstdint>
#include <string>
#include <vector>

// Exit codes: 0 the mode's task succeeded (or "config" closed); 11 it did not, or the command line
// was refused.
inline constexpr int kSaidaSucesso = 0;
inline constexpr int kSaidaFalha = 11;

// The largest payment, in cents: twelve digits (9.999.999.999,99), the width card networks give an
// amount. Far inside what the fixed-point amount (ten-thousandths in 64 bits) and a double (the
// response's amounts, exact up to 2^53) carry, and still written in full by the result line's 15
// significant digits. Anything larger would reach the host altered.
inline constexpr std::int64_t kCentavosMaximos = 999'999'999'999;

// Whether a payment of `valor` (the command line's amount, cents / 100) can be asked for: above 0
// and at most kCentavosMaximos cents.
bool ValorPagamentoValido(double valor);

struct TArgumentos {
    std::string ModoExecucao = "config";
    std::string CodigoFormaPagamento;
    std::string IdentificadorChamada;
    double ValorPagamento = 0;
    bool ComValor = false; // the three arguments after the mode were given
};

enum class TInicio { Executar, Ajuda, Versao, Recusar };

struct TLeituraLinhaDeComando {
    TInicio Inicio = TInicio::Executar;
    TArgumentos Argumentos;
    std::string Mensagem; // for Recusar: what is wrong, for standard error
};

// `argumentos` without the program's name.
TLeituraLinhaDeComando LerLinhaDeComando(const std::vector<std::string>& argumentos);

std::string TextoAjuda(const std::string& programa);
std::string TextoVersao();
