/*
 * Tests the application object without a real window or person: each test builds a TQuendoApp over
 * a temporary folder, a scripted dialog partner and a screen that records what it shows. A test
 * fires one of the TEF API event handlers or actions and then checks what reached the operator and
 * customer panels, the log lines, the printed text and the scripted prompts. The fixture removes
 * the trace environment variable, so trace boxes follow the configuration alone, and restores it
 * afterwards. App must run before anything touches the returned object, and each call replaces the
 * app built before it.
 */
#include "app/QuendoApp.h"

#include "platform/Environment.h"
#include "tests/app/support/InteracaoRoteirizada.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Shared setup: the scripted partner and recording screen outlive any app, so their records span
// every App call within one test.
class QuendoAppTest : public ::testing::Test {
protected:
    // The variable's old value is read before it is removed, so the destructor can put it back.
    QuendoAppTest() : fSemVariavel(platform::GetEnv(kVariavelRastro)) {
        platform::UnsetEnv(kVariavelRastro);
        // ADD_FAILURE records the failure without throwing, so the code under test keeps running
        // past an unscripted prompt.
        interacao.AoInesperado = [](const std::string& c) { ADD_FAILURE() << "unexpected prompt: " << c; };
    }
    // Restores the variable only when it was set before; if it was unset, the constructor's
    // removal already left it unset.
    ~QuendoAppTest() override {
        if (fSemVariavel)
            platform::SetEnv(kVariavelRastro, *fSemVariavel);
    }

    // Each call destroys the previous app and builds a new one whose configuration and sale files
    // sit in the temporary folder, so tests never touch files outside it.
    TQuendoApp& App(TArgumentos args = {}) {
        app = std::make_unique<TQuendoApp>(interacao, tela, std::move(args), pasta.file("Quendo.ini"),
                                           pasta.file("Venda.ini"));
        // The TEF API's working files also go under the temporary folder.
        app->OvraTEFAPI1.SetDiretorioTrabalho(pasta.file("tef"));
        app->Config.Log = pasta.file("quendo.log"); // the TEF API's own log, out of the current folder
        return *app;
    }

    // Holds the trace variable's value from before the test; nullopt means it was not set.
    std::optional<std::string> fSemVariavel;
    testsupport::TempDir pasta;
    // Clock held at a default date; the activation test checks the pauses it recorded.
    testsupport::FixedClock relogio{platform::TDateTime{}};
    testsupport::InteracaoRoteirizada interacao;
    testsupport::TelaRegistrada tela;
    // Owns the current app; references returned by App stay valid until the next App call or the
    // end of the test.
    std::unique_ptr<TQuendoApp> app;
};

// Starting in sale mode with a given amount reads the configuration, clears both panels and leaves
// the demonstration sale finished, in action mode.
TEST_F(QuendoAppTest, StartingReadsTheConfigurationAndClearsThePanels) {
    TArgumentos args;
    args.ModoExecucao = "venda";
    args.ComValor = true;
    args.ValorPagamento = 19.99;
    // The amount taken from the arguments is shown in one trace box, so exactly one answer is
    // scripted.
    interacao.Passo("rastro");
    auto& a = App(args);
    // 19.99 comes back with a comma as the decimal separator.
    EXPECT_THAT(interacao.Chamadas, ElementsAre("rastro: Valor lido: 19,99"));
    EXPECT_THAT(tela.Log, Contains("- LerConfiguracao"));
    EXPECT_EQ(tela.Operador, " ");
    EXPECT_EQ(tela.Cliente, " ");
    EXPECT_EQ(a.Demonstracao().StatusVenda(), stsFinalizada);
    EXPECT_TRUE(a.ModoAcao());
}

// A duration of -1 sends the text to the panel it addresses, and telaTodas addresses both panels.
// A duration of 0 or more goes to the timed message window instead.
TEST_F(QuendoAppTest, MessagesGoToThePanelsTheyAddressOrToTheTimedWindow) {
    auto& a = App();
    a.Eventos().OvraTEFAPI1QuandoExibirMensagem("INSIRA O CARTÃO", telaCliente, -1);
    EXPECT_EQ(tela.Operador, " ");
    EXPECT_EQ(tela.Cliente, "INSIRA O CARTÃO");
    a.Eventos().OvraTEFAPI1QuandoExibirMensagem("AGUARDE", telaTodas, -1);
    EXPECT_EQ(tela.Operador, "AGUARDE");
    EXPECT_EQ(tela.Cliente, "AGUARDE");
    // Only the customer panel is cleared here, to a single space, while the operator panel keeps
    // its earlier text.
    a.Eventos().OvraTEFAPI1QuandoExibirMensagem("", telaCliente, -1);
    EXPECT_EQ(tela.Operador, "AGUARDE");
    EXPECT_EQ(tela.Cliente, " ") << "an empty message clears only the panel it addresses";
    // One scripted answer for each of the two timed messages that follow.
    interacao.Passo("mensagem");
    interacao.Passo("mensagem");
    a.Eventos().OvraTEFAPI1QuandoExibirMensagem("APROVADA", telaCliente, 5000);
    a.Eventos().OvraTEFAPI1QuandoExibirMensagem("OK?", telaOperador, 0);
    EXPECT_THAT(interacao.Chamadas, ElementsAre("mensagem: APROVADA (5000 ms)", "mensagem: OK? (0 ms)"));
    EXPECT_EQ(tela.Operador, "AGUARDE") << "the timed window leaves the panels alone";
}

// Esc handling across waits: a click made while one wait pumps messages is only reported by the
// wait after it.
TEST_F(QuendoAppTest, TheFirstWaitShowsTheCancelButtonAndAClickCancelsTheNextWait) {
    auto& a = App();
    EXPECT_EQ(tela.Botao, bopNaoExibir);
    bool cancelar = false;
    // cancelar starts false, and the first wait moves the sale to waiting for TEF.
    a.Eventos().OvraTEFAPI1QuandoEsperarOperacao(opapiPinPad, cancelar);
    EXPECT_FALSE(cancelar);
    EXPECT_EQ(a.Demonstracao().StatusVenda(), stsAguardandoTEF);
    EXPECT_EQ(tela.Botao, bopCancelarEsperaTEF) << "Esc can cancel the very first wait";
    EXPECT_THAT(tela.Log, Contains("QuandoEsperarOperacao: opapiPinPad"));
    // The operator presses Esc while the program pumps messages inside the wait.
    tela.AoProcessar = [&] { a.Demonstracao().ClicarBotaoOperacao(); };
    // The click lands inside this wait, but this call still answers false. The request is stored
    // for the next wait to read.
    a.Eventos().OvraTEFAPI1QuandoEsperarOperacao(opapiPinPadLerCartao, cancelar);
    EXPECT_FALSE(cancelar);
    tela.AoProcessar = nullptr;
    // With no further clicks, this wait reads the stored request, answers true and consumes it,
    // which is why CanceladoPeloOperador is false afterwards.
    a.Eventos().OvraTEFAPI1QuandoEsperarOperacao(opapiPinPadLerCartao, cancelar);
    EXPECT_TRUE(cancelar);
    EXPECT_FALSE(a.Eventos().CanceladoPeloOperador()) << "the request lives until the next wait reads it";
    EXPECT_THAT(tela.Log, Contains("  Operação Cancelada Pelo Operador"));
}

// Answers map to the index the handler returns: a typed number gives that option, "voltar" gives
// -2 and "cancelar" gives -1. Shortcut keys are on only when the options begin with a digit; " 1 -
// CREDITO" starts with a space and gets none.
TEST_F(QuendoAppTest, MenusAnswerTheIndexBackOrCancel) {
    auto& a = App();
    struct Caso {
        std::vector<std::string> opcoes;
        const char* resposta;
        std::int32_t item;
        bool atalhos;
    };
    const Caso casos[] = {
        {{"1 - CREDITO", "2 - DEBITO"}, "1", 1, true},
        {{"CREDITO", "DEBITO"}, "0", 0, false},
        {{"1 - CREDITO"}, "voltar", -2, true},
        {{"1 - CREDITO"}, "cancelar", -1, true},
        {{" 1 - CREDITO"}, "0", 0, false},
    };
    for (const auto& c : casos) {
        // Cleared each round, so every case sees exactly one menu request.
        interacao.Menus.clear();
        interacao.Passo("menu", c.resposta);
        // Starting at 7 shows that every answer, 0 included, overwrites the value.
        std::int32_t item = 7;
        a.Eventos().OvraTEFAPI1QuandoPerguntarMenu("PRODUTO", c.opcoes, item);
        EXPECT_EQ(item, c.item) << c.opcoes.front() << " " << c.resposta;
        ASSERT_EQ(interacao.Menus.size(), 1u);
        EXPECT_EQ(interacao.Menus[0].UsaTeclasDeAtalho, c.atalhos) << c.opcoes.front();
        EXPECT_TRUE(interacao.Menus[0].ExibirVoltar);
    }
    std::int32_t item = 3;
    // An empty option list answers -1 without a menu request, so the count stays at the last
    // case's one.
    a.Eventos().OvraTEFAPI1QuandoPerguntarMenu("VAZIO", {}, item);
    EXPECT_EQ(item, -1) << "no options, no window";
    EXPECT_EQ(interacao.Menus.size(), 1u);
    // The log entry joins the title and the options with newlines; it comes from the first case.
    EXPECT_THAT(tela.Log, Contains("QuandoPerguntarMenu: PRODUTO\n1 - CREDITO\n2 - DEBITO"));
}

// The field definition's hidden flag, numeric type and length limits are passed through to the
// dialog. The typed text comes back as the answer, with validado left false.
TEST_F(QuendoAppTest, FieldsAnswerWhatWasTypedAndNeverValidate) {
    auto& a = App();
    TOvraTEFAPIDefinicaoCampo d;
    d.TituloPergunta = "SENHA";
    d.OcultarDadosDigitados = true;
    d.TipoDeEntrada = tedNumerico;
    d.TamanhoMinimo = 4;
    d.TamanhoMaximo = 6;
    interacao.Passo("campo", "ok 1234");
    interacao.Passo("campo", "cancelar");
    std::string resposta;
    // Both flags start true, so the test shows the handler writes each of them.
    bool validado = true, cancelado = true;
    a.Eventos().OvraTEFAPI1QuandoPerguntarCampo(d, resposta, validado, cancelado);
    EXPECT_EQ(resposta, "1234");
    EXPECT_FALSE(validado);
    EXPECT_FALSE(cancelado);
    ASSERT_EQ(interacao.Campos.size(), 1u);
    EXPECT_TRUE(interacao.Campos[0].Ocultar);
    EXPECT_EQ(interacao.Campos[0].Tipo, tcoNumeric);
    EXPECT_EQ(interacao.Campos[0].TamanhoMinimo, 4);
    EXPECT_EQ(interacao.Campos[0].TamanhoMaximo, 6);
    // The driver asks again with another title for the second typing; a cancel still answers.
    d.TituloPergunta = "REDIGITE A SENHA";
    // On cancel, the initial value becomes the answer, as the check on resposta shows.
    d.ValorInicial = "0";
    a.Eventos().OvraTEFAPI1QuandoPerguntarCampo(d, resposta, validado, cancelado);
    EXPECT_TRUE(cancelado);
    EXPECT_EQ(resposta, "0");
    EXPECT_THAT(tela.Log, Contains("QuandoPerguntarCampo: REDIGITE A SENHA"));
    // Every log line is checked, so the secret cannot appear in any entry, not only the field's
    // own.
    for (const auto& l : tela.Log)
        EXPECT_THAT(l, ::testing::Not(HasSubstr("1234"))) << "a typed secret never reaches the log";
}

// A failed response with pending text shows an error box that names the outcome for the confirm
// and reverse treatments. The ask treatment shows no box.
TEST_F(QuendoAppTest, AFailedPendingOperationSaysWhatWillHappenToIt) {
    struct Caso {
        TOvraTEFTratamentoTransacaoPendente tratamento;
        const char* caixa; // nullptr: no box
    };
    const Caso casos[] = {
        {tefpenConfirmar, "Existe transação Pendente\nTransação será CONFIRMADA"},
        {tefpenEstornar, "Existe transação Pendente\nTransação será ESTORNADA"},
        {tefpenPerguntar, nullptr},
    };
    for (const auto& c : casos) {
        // A fresh app for each case. The scripted partner persists across cases, so its record is
        // cleared by hand.
        auto& a = App();
        interacao.Chamadas.clear();
        a.OvraTEFAPI1.SetTratamentoTransacaoPendente(c.tratamento);
        TOvraTEFResp r;
        r.Sucesso = false;
        r.TextoEspecialOperador = "Existe transação Pendente";
        // An error step is scripted only where a box is expected; an unscripted prompt would fail
        // the test.
        if (c.caixa)
            interacao.Passo("erro");
        a.Eventos().OvraTEFAPI1QuandoFinalizarOperacao(r);
        if (c.caixa)
            EXPECT_THAT(interacao.Chamadas, ElementsAre(std::string("erro: ") + c.caixa));
        else
            EXPECT_TRUE(interacao.Chamadas.empty());
        EXPECT_THAT(tela.Log, Contains("Sucesso: NÃO"));
    }
}

// A CRT (payment) response is only logged, with its details and the amount in the locale's
// separators. An ADM response makes the stored receipts print.
TEST_F(QuendoAppTest, TheEndOfAnApprovedOperationIsLoggedAndOnlyNonPaymentsPrint) {
    // The amount in the user's separators: Brazilian here.
    testsupport::ScopedLocale ptbr("pt_BR.UTF-8");
    auto& a = App();
    TOvraTEFResp r;
    r.Sucesso = true;
    r.TextoEspecialOperador = "APROVADA";
    r.ValorTotal = 1234.5;
    r.Rede = "REDE";
    r.NSU = "123";
    r.QtdParcelas = 3;
    r.ParceladoPor = parcLoja;
    r.Credito = true;
    r.SetHeader("CRT");
    a.Eventos().OvraTEFAPI1QuandoFinalizarOperacao(r);
    // The blank lines and the header come before the detail lines. The parcel line names the enum
    // value as it stands.
    EXPECT_THAT(tela.Log, ElementsAre("- LerConfiguracao", "", "", "------ Fim da Operação ------",
                                      "Sucesso: SIM", "Resultado: APROVADA", "", "- Rede: REDE", "- NSU: 123",
                                      "- Parcelas: 3, parcelado por: parcLoja", "- Tipo Cartão: Crédito",
                                      " - Valor: 1.234,50"));
    EXPECT_EQ(tela.Impressao, "");

    // A non-payment prints every stored response: the establishment's copy, then the customer's.
    a.Config.ExibirRastro = false;
    r.SetHeader("ADM");
    r.ImagemComprovante1aVia() = {"CLIENTE"};
    r.ImagemComprovante2aVia() = {"LOJA", "2"};
    // The response is stored in the API's response list because printing reads from that list, not
    // from r.
    a.OvraTEFAPI1.RespostasTEF().AdicionarRespostaTEF(r);
    a.Eventos().OvraTEFAPI1QuandoFinalizarOperacao(r);
    // The second copy prints before the first. Each line ends in CR LF, and each copy is wrapped
    // in reset, line feed and full-cut tags.
    EXPECT_EQ(tela.Impressao, "</zera>LOJA\r\n2\r\n</lf></corte_total></zera>CLIENTE\r\n</lf></corte_total>");
}

// In admin mode, finishing an operation prints nothing, even with a stored receipt.
TEST_F(QuendoAppTest, InTheActionModesTheEndOfAnOperationPrintsNothing) {
    TArgumentos args;
    args.ModoExecucao = "admin";
    auto& a = App(args);
    a.Config.ExibirRastro = false;
    TOvraTEFResp r;
    r.Sucesso = true;
    r.SetHeader("ADM");
    r.ImagemComprovante2aVia() = {"LOJA"};
    a.OvraTEFAPI1.RespostasTEF().AdicionarRespostaTEF(r);
    a.Eventos().OvraTEFAPI1QuandoFinalizarOperacao(r);
    EXPECT_EQ(tela.Impressao, "") << "GerarVinculados prints them, once";
}

// The sale's payment is set up with the same network, NSU and value as the response. An
// automatic-success status confirms it, and a print-error status cancels it.
TEST_F(QuendoAppTest, TheEndOfATransactionConfirmsOrCancelsTheSalesPayment) {
    auto& a = App();
    TPagamento& p = a.Demonstracao().Venda().Pagamentos.New();
    p.Rede = "REDE";
    p.NSU = "1";
    p.ValorPago = platform::Currency::FromDouble(10);
    TOvraTEFResp r;
    r.SetHeader("CRT");
    r.Rede = "REDE";
    r.NSU = "1";
    r.ValorTotal = 10;
    a.Eventos().OvraTEFAPI1QuandoFinalizarTransacao(r, tefstsSucessoAutomatico);
    EXPECT_TRUE(p.Confirmada);
    a.Eventos().OvraTEFAPI1QuandoFinalizarTransacao(r, tefstsErroImpressao);
    EXPECT_TRUE(p.Cancelada);
}

// A QR code is drawn wider than 21 modules, the smallest QR size, and the sale waits for TEF. An
// empty code hides it; a second empty call hides nothing more.
TEST_F(QuendoAppTest, QRCodesAreDrawnHiddenOrPrintedAsConfigured) {
    auto& a = App();
    a.Eventos().OvraTEFAPI1QuandoExibirQRCode("pix://pagar?v=19,99 ção");
    EXPECT_EQ(tela.QRCodesExibidos, 1);
    EXPECT_GT(tela.UltimoQRCode.Largura, 21);
    EXPECT_EQ(a.Demonstracao().StatusVenda(), stsAguardandoTEF);
    a.Eventos().OvraTEFAPI1QuandoExibirQRCode("");
    a.Eventos().OvraTEFAPI1QuandoExibirQRCode("");
    EXPECT_EQ(tela.QRCodesOcultados, 1);

    // In print mode a code is sent to the printer instead of the screen, so the drawn count stays
    // at 1.
    a.Config.QRCode = kQRCodeImprimir;
    a.Eventos().OvraTEFAPI1QuandoExibirQRCode("pix");
    a.Eventos().OvraTEFAPI1QuandoExibirQRCode("");
    EXPECT_EQ(tela.QRCodesExibidos, 1);
    EXPECT_EQ(tela.Impressao,
              "</zera></ce><qrcode_largura>8</qrcode_largura><qrcode>pix</qrcode></lf></lf></corte_total>")
        << "an empty QR prints nothing";
}

// Leaving the pending-transaction menu with cancel resolves nothing. The menu lists five fixed
// choices with shortcut keys and no back option.
TEST_F(QuendoAppTest, ThePendingTransactionMenuLeftWithoutOKResolvesNothing) {
    auto& a = App();
    interacao.Passo("menu", "cancelar");
    TOvraTEFResp r;
    a.Eventos().OvraTEFAPI1QuandoDetectarTransacaoPendente(r, "");
    ASSERT_EQ(interacao.Menus.size(), 1u);
    const TPedidoMenu& m = interacao.Menus[0];
    EXPECT_EQ(m.Titulo, "Transação Pendente");
    EXPECT_THAT(m.Opcoes,
                ElementsAre("1 - Confirmação Manual", "2 - Estorno Manual", "3 - Estorno, Falta de Energia",
                            "4 - Estorno, Erro na Impressão", "5 - Estorno, Erro no Dispensador"));
    EXPECT_TRUE(m.UsaTeclasDeAtalho);
    EXPECT_FALSE(m.ExibirVoltar);
}

// Guardado catches the exception and logs a blank line, the exception's class name between
// asterisks, its message and another blank line.
TEST_F(QuendoAppTest, UncaughtErrorsBecomeFourLogLines) {
    auto& a = App();
    tela.Log.clear();
    a.Guardado([] { throw EOvraTEFAPIErro("Falhou"); });
    EXPECT_THAT(tela.Log, ElementsAre("", "***************EOvraTEFAPIErro***************", "Falhou", ""));
}

// Activation with a library path that does not exist fails with the failure exit code, closes the
// window once and pauses after the failure.
TEST_F(QuendoAppTest, AFailedActivationExits11AndStillCloses) {
    const auto antes = platform::GetEnv("PathPGWebLib");
    // Points the library variable at a missing file in the temporary folder.
    platform::SetEnv("PathPGWebLib", pasta.file("nao-existe/libPGWebLib.so"));
    TArgumentos args;
    args.ModoExecucao = "ativar";
    auto& a = App(args);
    a.Config.GP = tefApiPayGoWeb;
    // The action shows three trace boxes; the second one's text is checked below.
    for (int i = 0; i < 3; ++i)
        interacao.Passo("rastro");
    a.Acoes().ExecutarAcaoDoModo();
    // The variable is restored before the first ASSERT, so an early return cannot leave it
    // changed.
    if (antes)
        platform::SetEnv("PathPGWebLib", *antes);
    else
        platform::UnsetEnv("PathPGWebLib");
    EXPECT_EQ(a.Acoes().CodigoSaida, kSaidaFalha);
    EXPECT_FALSE(a.Acoes().SucessoOperacao);
    EXPECT_EQ(tela.Fechamentos, 1);
    ASSERT_EQ(interacao.Chamadas.size(), 3u);
    EXPECT_THAT(interacao.Chamadas[1], HasSubstr("=> 1b na"));
    EXPECT_THAT(relogio.Esperas(), ::testing::Not(::testing::IsEmpty())) << "the pause after the failure";
}

// With trace boxes off, activation asks nothing and succeeds. Its log lines never mention
// tmrParaExecutar.
TEST_F(QuendoAppTest, WithTraceBoxesOffNobodyIsAskedAndTheLogKeepsOnlyItsLines) {
    TArgumentos args;
    args.ModoExecucao = "ativar";
    auto& a = App(args);
    a.Config.ExibirRastro = false;
    // Records the log size before the action, so only the action's lines are checked.
    const std::size_t linhas = tela.Log.size();
    a.Acoes().ExecutarAcaoDoModo();
    EXPECT_TRUE(interacao.Chamadas.empty());
    EXPECT_EQ(a.Acoes().CodigoSaida, kSaidaSucesso);
    EXPECT_TRUE(a.Acoes().SucessoOperacao);
    for (std::size_t i = linhas; i < tela.Log.size(); ++i)
        EXPECT_THAT(tela.Log[i], ::testing::Not(HasSubstr("tmrParaExecutar")));
}

} // namespace

namespace {

// An exception thrown by the dialog inside a handler is logged, not propagated. The field then
// answers as cancelled and unvalidated, and the menu answers -1. Each failure leaves one copy of
// the message in the log.
TEST_F(QuendoAppTest, AnErrorInAnEventHandlerIsLoggedAndThePromptAnswersCancelled) {
    auto& a = App();
    // The script has no answer: the scripted person fails, as a broken dialog would.
    interacao.AoInesperado = [](const std::string&) { throw std::runtime_error("janela quebrou"); };
    TOvraTEFAPIDefinicaoCampo d;
    d.TituloPergunta = "VALOR";
    std::string resposta = "10";
    bool validado = true, cancelado = false;
    // Calls go through the TEF API object, the path a driver takes, rather than through Eventos
    // directly.
    EXPECT_NO_THROW(a.OvraTEFAPI1.PerguntarCampo(d, resposta, validado, cancelado));
    EXPECT_TRUE(cancelado);
    EXPECT_FALSE(validado);
    std::int32_t item = 0;
    EXPECT_NO_THROW(a.OvraTEFAPI1.PerguntarMenu("MENU", {"A"}, item));
    EXPECT_EQ(item, -1);
    EXPECT_EQ(std::count(tela.Log.begin(), tela.Log.end(), "janela quebrou"), 2);
}

} // namespace

namespace {

// Asking to close outside a TEF call makes no cancel request. Asking while a TEF call runs turns
// into a cancel request for the next wait.
TEST_F(QuendoAppTest, ClosingDuringATEFCallBecomesACancelRequest) {
    auto& a = App();
    a.PedirFechamento();
    EXPECT_FALSE(a.Eventos().CanceladoPeloOperador()) << "outside a TEF call the window simply closes";
    bool dentro = false;
    // The hook fires on every log line. The dentro guard makes it ask to close only once, on the
    // first line logged during the TEF call.
    tela.AoAdicionarLinha = [&](const std::string&) {
        if (a.EmOperacaoTEF() && !dentro) {
            dentro = true;
            a.PedirFechamento();
        }
    };
    a.AtivarTEF();
    tela.AoAdicionarLinha = nullptr;
    EXPECT_TRUE(dentro) << "the TEF API logs while it starts";
    EXPECT_TRUE(a.Eventos().CanceladoPeloOperador()) << "the next wait cancels";
    // The TEF call has ended by now, yet the request remains.
    EXPECT_FALSE(a.EmOperacaoTEF());
}

} // namespace

namespace {

// ConfigurarTEF copies the configuration into the TEF API but sets automatic confirmation even
// when Config turns it off. The software house name comes from a fixed value rather than from
// Config.
TEST_F(QuendoAppTest, ConfiguringTheTEFAPICopiesTheSettingsAndAlwaysConfirmsAutomatically) {
    auto& a = App();
    a.Config.ConfirmarAutomaticamente = false;
    a.Config.TransacaoPendente = tefpenPerguntar;
    a.Config.TransacaoPendenteInicializacao = tefopiCancelarOuEstornar;
    a.Config.SuportaSaque = true;
    a.Config.Log = "tef.log";
    a.Config.EstabelecimentoRazaoSocial = "LOJA";
    a.ConfigurarTEF();
    EXPECT_TRUE(a.OvraTEFAPI1.ConfirmarTransacaoAutomaticamente);
    EXPECT_EQ(a.OvraTEFAPI1.TratamentoTransacaoPendente(), tefpenPerguntar);
    EXPECT_EQ(a.OvraTEFAPI1.TratamentoTransacaoInicializacao(), tefopiCancelarOuEstornar);
    EXPECT_TRUE(a.OvraTEFAPI1.DadosAutomacao().SuportaSaque);
    EXPECT_EQ(a.OvraTEFAPI1.ArqLOG(), "tef.log");
    EXPECT_EQ(a.OvraTEFAPI1.DadosEstabelecimento().RazaoSocial(), "LOJA");
    EXPECT_EQ(a.OvraTEFAPI1.DadosAutomacao().NomeSoftwareHouse(), "Brelvo Sistemas");

    // Indices 3 and 4 both map to showing in the application, and -1 (no selection) maps to auto.
    const std::pair<int, TOvraTEFAPIExibicaoQRCode> qr[] = {
        {0, qrapiNaoSuportado},    {1, qrapiAuto}, {2, qrapiExibirPinPad}, {3, qrapiExibirAplicacao},
        {4, qrapiExibirAplicacao}, {-1, qrapiAuto}};
    for (const auto& [indice, exibicao] : qr) {
        a.Config.QRCode = indice;
        a.ConfigurarTEF();
        EXPECT_EQ(a.OvraTEFAPI1.ExibicaoQRCode, exibicao) << indice;
    }
}

} // namespace
