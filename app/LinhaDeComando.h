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
