/*
 * Turns the argument list into a start decision and, when the program is to run, the mode and
 * optional sale data. It also supplies the help and version texts and the check on a payment's
 * range. Parsing goes in order: no arguments keeps the defaults, then a lone help or version flag,
 * then a lone mode, then a mode followed by at least three more arguments, the third of which must
 * be whole cents. The first problem found refuses the line with its message, and arguments after
 * the fourth are ignored.
 */
#include "LinhaDeComando.h"

#include "Vinculados.h"

#include "platform/Text.h"

#include <utility>

#ifndef QUENDO_VERSAO
#define QUENDO_VERSAO "0.0.0"
#endif

TLeituraLinhaDeComando LerLinhaDeComando(const std::vector<std::string>& argumentos) {
    TLeituraLinhaDeComando r;
    // No arguments: Executar with the default mode and no amount.
    if (argumentos.empty())
        return r;
    if (argumentos.size() == 1 && (argumentos[0] == "--help" || argumentos[0] == "-h")) {
        r.Inicio = TInicio::Ajuda;
        return r;
    }
    if (argumentos.size() == 1 && argumentos[0] == "--version") {
        r.Inicio = TInicio::Versao;
        return r;
    }
    // The first argument becomes the mode without being checked against the known modes, so a flag
    // given together with other arguments is taken as a mode too.
    r.Argumentos.ModoExecucao = argumentos[0];
    if (argumentos.size() == 1)
        return r;
    // Two or three arguments are refused; four or more go on to the amount.
    if (argumentos.size() < 4) {
        r.Inicio = TInicio::Recusar;
        r.Mensagem = "quendo: o modo \"" + argumentos[0] +
                     "\" com argumentos pede quatro: modo, forma de pagamento, identificador e valor em "
                     "centavos (recebidos: " +
                     std::to_string(argumentos.size()) + ")";
        return r;
    }
    // Only whole-number parsing is checked here; the amount's range is left to
    // ValorPagamentoValido. Example: "1999" gives 1999 cents.
    const auto centavos = platform::ParseInt64(argumentos[3]);
    if (!centavos) {
        r.Inicio = TInicio::Recusar;
        r.Mensagem = "quendo: o valor \"" + argumentos[3] + "\" não é um número inteiro de centavos";
        return r;
    }
    // In "admin" and "venda" the code and the identifier become parts of the result file's name:
    // nothing may lead it out of "tmp".
    if (argumentos[0] == "admin" || argumentos[0] == "venda") {
        // The payment code and the identifier are tried in that order, and the first one that
        // cannot be part of a file name refuses the line; ToLogText renders the refused text for
        // the message.
        for (const auto& [texto, nome] : {std::pair{&argumentos[1], "a forma de pagamento"},
                                          std::pair{&argumentos[2], "o identificador"}}) {
            const std::string problema = ProblemaNomeArquivo(*texto);
            if (!problema.empty()) {
                r.Inicio = TInicio::Recusar;
                r.Mensagem = std::string("quendo: ") + nome + " \"" + platform::ToLogText(*texto) +
                             "\" não serve para nome de arquivo: " + problema;
                return r;
            }
        }
    }
    r.Argumentos.CodigoFormaPagamento = argumentos[1];
    r.Argumentos.IdentificadorChamada = argumentos[2];
    // Cents become the stored amount: 1999 / 100.0 = 19.99.
    r.Argumentos.ValorPagamento = static_cast<double>(*centavos) / 100.0;
    r.Argumentos.ComValor = true;
    return r;
}

bool ValorPagamentoValido(double valor) {
    // The bound goes through the same division as the command line's cents, so the largest amount
    // itself compares equal.
    return valor > 0 && valor <= static_cast<double>(kCentavosMaximos) / 100.0;
}

// The program name appears twice: in the usage line and in the example.
std::string TextoAjuda(const std::string& programa) {
    return "Uso: " + programa +
           " [modo [forma identificador centavos]]\n"
           "\n"
           "Modos:\n"
           "  config   tela de configuração e testes (o padrão)\n"
           "  ativar   ativa a biblioteca TEF e fecha\n"
           "  admin    menu administrativo do TEF, arquivo de resultado e fecha\n"
           "  venda    um pagamento da forma e do valor (em centavos) dados e fecha\n"
           "\n"
           "Exemplo: " +
           programa +
           " venda 03 PEDIDO42 1999   (crédito de 19,99)\n"
           "\n"
           "Códigos de saída:\n"
           "  0   tarefa concluída (ou \"config\" fechado)\n"
           "  11  a ativação ou o pagamento falhou, ou a linha de comando foi recusada\n"
           "\n"
           "Quendo.ini, [Quendo] ExibirRastro=0, ou a variável QUENDO_RASTRO=0, desliga as caixas de\n"
           "rastro (o texto vai para a saída de erros).\n"
           "  --help      esta ajuda\n"
           "  --version   a versão\n";
}

std::string TextoVersao() {
    return std::string("quendo ") + QUENDO_VERSAO + "\n";
}
