/*
 * Checks how LerLinhaDeComando turns the argument list into a start mode. That is run, help,
 * version or refuse, plus the sale arguments. Refused lists must carry a message. Amounts that are
 * read still go through ValorPagamentoValido.
 */
#include "app/LinhaDeComando.h"

#include <gtest/gtest.h>

TEST(LinhaDeComando, ModesAndTheSaleArguments) {
    // No arguments run the program in "config" mode.
    auto r = LerLinhaDeComando({});
    EXPECT_EQ(r.Inicio, TInicio::Executar);
    EXPECT_EQ(r.Argumentos.ModoExecucao, "config");

    r = LerLinhaDeComando({"Venda"});
    EXPECT_EQ(r.Inicio, TInicio::Executar);
    EXPECT_EQ(r.Argumentos.ModoExecucao, "Venda") << "kept as passed: an unknown mode, the idle window";
    EXPECT_FALSE(r.Argumentos.ComValor);

    // The amount arrives as whole cents: "1999" becomes 19.99 and marks ComValor.
    r = LerLinhaDeComando({"venda", "03", "PEDIDO 42", "1999"});
    EXPECT_EQ(r.Inicio, TInicio::Executar);
    EXPECT_EQ(r.Argumentos.CodigoFormaPagamento, "03");
    EXPECT_EQ(r.Argumentos.IdentificadorChamada, "PEDIDO 42");
    EXPECT_DOUBLE_EQ(r.Argumentos.ValorPagamento, 19.99);
    EXPECT_TRUE(r.Argumentos.ComValor);
}

TEST(LinhaDeComando, HelpVersionAndRefusals) {
    EXPECT_EQ(LerLinhaDeComando({"--help"}).Inicio, TInicio::Ajuda);
    EXPECT_EQ(LerLinhaDeComando({"--version"}).Inicio, TInicio::Versao);
    EXPECT_NE(TextoAjuda("quendo").find("11"), std::string::npos);
    EXPECT_NE(TextoVersao().find("quendo "), std::string::npos);
    // Refused: too few sale arguments, a comma, an empty amount, an exponent, and a number too big
    // to read.
    const std::vector<std::vector<std::string>> recusadas = {{"venda", "03"},
                                                             {"venda", "03", "X"},
                                                             {"venda", "03", "X", "19,99"},
                                                             {"venda", "03", "X", ""},
                                                             {"venda", "03", "X", "1e3"},
                                                             {"venda", "03", "X", "99999999999999999999999"}};
    for (const auto& args : recusadas) {
        const auto r = LerLinhaDeComando(args);
        EXPECT_EQ(r.Inicio, TInicio::Recusar) << args.size() << " " << args.back();
        EXPECT_FALSE(r.Mensagem.empty());
    }
}

// Reading and validating are separate: every amount here is read, then ValorPagamentoValido takes
// only 1 to 999999999999 cents.
TEST(LinhaDeComando, OnlyAmountsAPaymentCarriesExactlyAreValid) {
    const std::pair<const char*, bool> casos[] = {
        {"1", true},
        {"999999999999", true}, // the largest: 9.999.999.999,99
        {"0", false},
        {"-1999", false},
        {"1000000000000", false},
        {"9223372036854775807", false},
        {"-9223372036854775808", false},
    };
    for (const auto& [centavos, valido] : casos) {
        const auto r = LerLinhaDeComando({"venda", "03", "X", centavos});
        ASSERT_EQ(r.Inicio, TInicio::Executar) << centavos << ": read, then refused by the sale";
        EXPECT_EQ(ValorPagamentoValido(r.Argumentos.ValorPagamento), valido) << centavos;
    }
}
