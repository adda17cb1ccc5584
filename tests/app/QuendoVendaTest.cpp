// The demonstration sale's logic without a window: amounts, statuses, payments without TEF, the
// simulated fiscal failure and removing a payment.

#include "app/QuendoApp.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "tests/app/support/InteracaoRoteirizada.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Each test starts from an app in config mode with the register free, its files in a temporary
// folder.
class QuendoVendaTest : public ::testing::Test {
protected:
    QuendoVendaTest() {
        platform::UnsetEnv(kVariavelRastro);
        // Set on the scripted partner before the app is built.
        interacao.RastrosLivres = true;
        interacao.AoInesperado = [](const std::string& c) { ADD_FAILURE() << "unexpected prompt: " << c; };
        TArgumentos args;
        args.ModoExecucao = "config";
        app = std::make_unique<TQuendoApp>(interacao, tela, args, pasta.file("Quendo.ini"),
                                           pasta.file("Venda.ini"));
        app->OvraTEFAPI1.SetDiretorioTrabalho(pasta.file("tef"));
        // Starting from the free status, so typing a first amount opens a sale.
        app->Demonstracao().SetStatusVenda(stsLivre);
    }

    // Returns the recorded prompts of one kind, each shown as "kind: text".
    std::vector<std::string> Chamadas(const std::string& tipo) { return interacao.ChamadasDo(tipo); }
    // A sale of `valor` (a box's digits) in payment.
    void VendaEmPagamento(const std::string& valor) {
        // Typing the initial amount opens the sale; the status then moves straight to payment.
        app->Demonstracao().DigitarValor(TCampoValor::ValorInicial, valor);
        app->Demonstracao().SetStatusVenda(stsEmPagamento);
    }

    testsupport::TempDir pasta;
    testsupport::InteracaoRoteirizada interacao;
    testsupport::TelaRegistrada tela;
    std::unique_ptr<TQuendoApp> app;
};

// Digits shift in from the right as cents: "0,1234" keeps the digits 01234, which make 1234 cents,
// shown as 12,34. The discount is capped at the initial amount, while the surcharge is not. The
// total, 12,34 - 2,34 + 999,99, is 1.009,99.
TEST_F(QuendoVendaTest, TypedAmountsShiftInAsCentsAndOnlyANonZeroInitialAmountStartsASale) {
    EXPECT_EQ(app->Demonstracao().DigitarValor(TCampoValor::ValorInicial, "0"), "0,00");
    EXPECT_EQ(app->Demonstracao().StatusVenda(), stsLivre) << "0 starts nothing";
    EXPECT_EQ(app->Demonstracao().DigitarValor(TCampoValor::ValorInicial, "0,001"), "0,01");
    EXPECT_EQ(app->Demonstracao().StatusVenda(), stsIniciada);
    EXPECT_EQ(tela.Estado.Banner, std::string("EM VENDA"));
    EXPECT_EQ(tela.NumOperacao, "000001");
    EXPECT_EQ(app->Demonstracao().DigitarValor(TCampoValor::ValorInicial, "0,012"), "0,12");
    EXPECT_EQ(app->Demonstracao().DigitarValor(TCampoValor::ValorInicial, "0,1234"), "12,34");
    EXPECT_EQ(app->Demonstracao().Venda().NumOperacao, 1) << "typing on does not start another operation";
    EXPECT_EQ(app->Demonstracao().DigitarValor(TCampoValor::Desconto, "99999"), "12,34")
        << "capped at the initial amount";
    EXPECT_EQ(app->Demonstracao().DigitarValor(TCampoValor::Desconto, "234"), "2,34");
    EXPECT_EQ(app->Demonstracao().DigitarValor(TCampoValor::Acrescimo, "99999"), "999,99") << "no cap";
    EXPECT_EQ(tela.Totais.TotalOperacao, "1.009,99");
    EXPECT_EQ(tela.Totais.Troco, "0,00");

    // The next sale takes the next number from the sale file.
    app->Demonstracao().SetStatusVenda(stsLivre);
    app->Demonstracao().DigitarValor(TCampoValor::ValorInicial, "5");
    EXPECT_EQ(tela.NumOperacao, "000002");
}

// Each status sets its banner, button and enabled areas, and saves the sale file as it changes.
TEST_F(QuendoVendaTest, EachStatusShowsItsBannerAndButtonAndSavesTheSale) {
    const struct {
        TStatusVenda status;
        const char* banner;
        TTipoBotaoOperacao botao;
        bool valores, pagamentos, administrativo, botaoPagamentos;
    } casos[] = {
        {stsIniciada, "EM VENDA", bopCancelarVenda, true, false, false, true},
        {stsEmPagamento, "EM PAGAMENTO", bopCancelarVenda, false, true, false, false},
        {stsAguardandoTEF, "TRANSACAO TEF", bopCancelarEsperaTEF, false, false, false, false},
        {stsCancelada, "CANCELADA", bopLiberarCaixa, false, false, false, false},
        {stsOperacaoTEF, "OPERAÇÃO TEF", bopNaoExibir, false, false, false, false},
        {stsFinalizada, "FINALIZADA", bopLiberarCaixa, false, false, false, false},
        {stsLivre, "CAIXA LIVRE", bopNaoExibir, true, false, true, false},
    };
    for (const auto& c : casos) {
        app->Demonstracao().SetStatusVenda(c.status);
        EXPECT_EQ(tela.Estado.Banner, std::string(c.banner));
        EXPECT_EQ(tela.Botao, c.botao) << c.banner;
        EXPECT_EQ(tela.Estado.Valores, c.valores) << c.banner;
        EXPECT_EQ(tela.Estado.Pagamentos, c.pagamentos) << c.banner;
        EXPECT_EQ(tela.Estado.Administrativo, c.administrativo) << c.banner;
        EXPECT_EQ(tela.Estado.BotaoPagamentos, c.botaoPagamentos) << c.banner;
        TVenda salva(pasta.file("Venda.ini"));
        salva.Ler();
        // The free status is not checked against the file.
        if (c.status != stsLivre) {
            EXPECT_EQ(salva.Status, c.status) << c.banner << ": saved as it changes";
        }
    }
    // Setting the status it already has adds no log line.
    const auto n = tela.Log.size();
    app->Demonstracao().SetStatusVenda(stsLivre);
    EXPECT_EQ(tela.Log.size(), n) << "the same status again does nothing";
}

// Cash payments are confirmed at once. On a 100,00 sale, 50,00 plus 70,00 overpays by 20,00, which
// finishes the sale, prints the receipt with the change and saves both payments.
TEST_F(QuendoVendaTest, CashPaymentsAreConfirmedAtOnceAndTheSaleEndsWhenPaid) {
    VendaEmPagamento("10000");
    app->Demonstracao().AdicionarPagamento("01", 50);
    EXPECT_EQ(app->Demonstracao().StatusVenda(), stsEmPagamento);
    EXPECT_THAT(tela.Pagamentos,
                ElementsAre(ElementsAre("001", "01 - Dinheiro", "50,00", "", "", "Confirmada", "")));
    EXPECT_EQ(tela.Totais.TotalPago, "50,00");
    app->Demonstracao().AdicionarPagamento("99", 70);
    EXPECT_EQ(app->Demonstracao().StatusVenda(), stsFinalizada);
    EXPECT_EQ(tela.Totais.Troco, "20,00");
    EXPECT_THAT(tela.Impressao, HasSubstr("99 - Outros"));
    EXPECT_THAT(tela.Impressao, HasSubstr("Troco...........: <n>20,00</n>\r\n"));
    TVenda salva(pasta.file("Venda.ini"));
    salva.Ler();
    EXPECT_EQ(salva.Pagamentos.Count(), 2u);
    EXPECT_EQ(salva.Status, stsFinalizada);
}

// The simulated fiscal failure asks whether to retry: "sim" asks again, "ignorar" finishes the
// sale and clears the flag, and "nao" cancels the sale. One prompt is shown per scripted answer.
TEST_F(QuendoVendaTest, TheSimulatedFiscalFailureIsRetriedIgnoredOrCancelsTheSale) {
    const struct {
        std::vector<std::string> respostas;
        TStatusVenda fim;
        bool recibo;
    } casos[] = {
        {{"ignorar"}, stsFinalizada, true},
        {{"sim", "sim", "ignorar"}, stsFinalizada, true},
        {{"nao"}, stsCancelada, false},
        {{"sim", "nao"}, stsCancelada, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.respostas.size());
        // Freeing the register before each case lets VendaEmPagamento open a fresh sale.
        app->Demonstracao().SetStatusVenda(stsLivre);
        app->Demonstracao().SimularErroDoctoFiscal = true;
        tela.SimularErroDoctoFiscal = true; // the box as the operator ticked it
        interacao.Chamadas.clear();
        for (const auto& r : c.respostas)
            interacao.Passo("tentar", r);
        VendaEmPagamento("1000");
        app->Demonstracao().AdicionarPagamento("01", 10);
        EXPECT_EQ(Chamadas("tentar").size(), c.respostas.size());
        EXPECT_EQ(Chamadas("tentar").front(), "tentar: Falha no Documento Fiscal\r\nTentar Novamente ?");
        EXPECT_EQ(app->Demonstracao().StatusVenda(), c.fim);
        EXPECT_EQ(tela.Impressao.find("COMPROVANTE") != std::string::npos, c.recibo);
        const bool ignorado = c.respostas.back() == "ignorar";
        EXPECT_EQ(app->Demonstracao().SimularErroDoctoFiscal, !ignorado);
        EXPECT_EQ(tela.SimularErroDoctoFiscal, !ignorado) << "Ignore unticks the box";
        if (!ignorado) {
            EXPECT_THAT(tela.Log, Contains("Erro no Documento Fiscal"));
        }
    }
}

// ClicarExcluir takes a 1-based row, so rows 0 and 2 of one payment report the 0-based indices -1
// and 1. A payment can be cancelled only once.
TEST_F(QuendoVendaTest, ExcluirRefusesBadRowsAndCancelsAPaymentWithoutTEF) {
    VendaEmPagamento("10000");
    app->Demonstracao().AdicionarPagamento("01", 30);
    EXPECT_THROW_MSG(app->Demonstracao().ClicarExcluir(0), std::runtime_error,
                     "Indice de pagamento [-1] inválido");
    EXPECT_THROW_MSG(app->Demonstracao().ClicarExcluir(2), std::runtime_error,
                     "Indice de pagamento [1] inválido");
    app->Demonstracao().ClicarExcluir(1);
    EXPECT_EQ(tela.Pagamentos[0][5], "Cancelada");
    EXPECT_EQ(tela.Totais.TotalPago, "0,00");
    EXPECT_THROW_MSG(app->Demonstracao().ClicarExcluir(1), std::runtime_error,
                     "Pagamento [0] já foi Cancelado");
    // A payment that names a transaction the TEF API does not hold.
    app->Demonstracao().Venda().Pagamentos.New().NSU = "123";
    EXPECT_THROW_MSG(app->Demonstracao().ExcluirPagamento(1), std::runtime_error,
                     "Transação TEF [123] não foi Localizada.");
}

// "12345" is a 123,45 sale with nothing paid, so the dialog opens showing -123,45.
TEST_F(QuendoVendaTest, TheAddPaymentDialogOpensWithTheAmountDueAndItsCancelAddsNothing) {
    VendaEmPagamento("12345");
    interacao.Passo("pagamento", "cancelar");
    app->Demonstracao().ClicarIncluir();
    EXPECT_THAT(Chamadas("pagamento"), ElementsAre("pagamento: -123,45"));
    EXPECT_TRUE(tela.Pagamentos.empty());
}

// A bare file name resolves to the program's folder, while Windows and POSIX paths come back
// unchanged.
TEST_F(QuendoVendaTest, TheLogButtonOpensABareNameBesideTheProgramAndAPathAsWritten) {
    const std::string pasta = platform::IncludeTrailingPathDelimiter(platform::ExecutableDirectory());
    EXPECT_EQ(app->Testes().CaminhoArquivoLog("quendo.log"), pasta + "quendo.log");
    EXPECT_EQ(app->Testes().CaminhoArquivoLog("c:\\logs\\tef.log"), "c:\\logs\\tef.log");
    EXPECT_EQ(app->Testes().CaminhoArquivoLog("/var/log/tef.log"), "/var/log/tef.log");
}

} // namespace
