// First, alone: the header must compile by itself.
#include "tef/sitef/OvraTEFAPICliSiTef.h"

#include "CliSiTefSimulada.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TEFAPIDeTeste.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// Maps a screen value to its enumerator's name by indexing the table, so the events recorded in
// the tests read as names; a value outside the three entries would index past the table.
std::string Nome(TOvraTEFAPITela tela) {
    static const char* const nomes[] = {"telaTodas", "telaOperador", "telaCliente"};
    return nomes[tela];
}
// Same lookup for the operation being waited on, so a wait shows up in eventos as a line such as
// "espera opapiPinPad"; the table's order must follow the enumeration's.
std::string Nome(TOvraTEFAPIOperacaoAPI operacao) {
    static const char* const nomes[] = {"opapiFluxoAPI",        "opapiAguardaUsuario",  "opapiPinPad",
                                        "opapiPinPadLerCartao", "opapiPinPadDigitacao", "opapiRemoveCartao",
                                        "opapiLeituraQRCode"};
    return nomes[operacao];
}

// One entry per call of QuandoFinalizarOperacao: whether it succeeded, the response's header, and
// the operator text; tests count these entries to prove each operation is finalised exactly once.
struct Finalizacao {
    bool sucesso;
    std::string header;
    std::string texto;
};

// The fields an approved debit sale delivers, dated 01/06/2025 11:59:59.
const char* const CamposAprovada = "cmd = 0|100|0|0|0100\n"
                                   "cmd = 0|105|0|0|20250601115959\n"
                                   "cmd = 0|133|0|0|123456\n"
                                   "cmd = 0|134|0|0|999888\n"
                                   "cmd = 0|156|0|0|REDE\n"
                                   "cmd = 0|121|0|0|  VIA CLIENTE\\x0D\\x0ALINHA 2\n"
                                   "cmd = 0|122|0|0|VIA LOJA\n";

// The TEF API with the SiTef driver over the stand-in, and an application that writes down what it
// is asked.
class DriverCliSiTef : public ::testing::Test {
protected:
    // Prefixes every script with the ledger line so the scripted library writes its host-side
    // lines into this test's folder, where Ledger() reads them back; calling it again with an
    // empty script keeps that path.
    void Cenario(const std::string& texto) {
        simulada.Cenario("ledger = " + pasta.file("ledger.txt") + "\n" + texto);
    }
    // Returns the transcript that simulada keeps of the calls it received, narrowed by inicio;
    // tests pass either a call name or the opening text of a call.
    std::vector<std::string> Transcricao(const std::string& inicio = "") const {
        return simulada.Transcricao(inicio);
    }
    // The host's lines, one per settled function, in the form
    // "state|document|function|amount|flag", as the expectations spell them.
    std::vector<std::string> Ledger() const { return testsupport::LinhasDoArquivo(pasta.file("ledger.txt")); }

    // Builds the component with this driver and wires every handler into the fixture's queues and
    // lists; confirmarAutomaticamente, pendente and inicio go straight to NovaTEFAPI, so tests
    // choose how pending payments are treated at start.
    std::unique_ptr<TOvraTEFAPI>
    Criar(bool confirmarAutomaticamente = true,
          TOvraTEFTratamentoTransacaoPendente pendente = tefpenConfirmar,
          TOvraTEFTratamentoTransacaoInicializacao inicio = tefopiProcessarPendentes) {
        auto api =
            testsupport::NovaTEFAPI(log, pasta.file("tef"), inicio, pendente, confirmarAutomaticamente);
        // The model must be set before Driver() runs, because Driver() casts api.TEF() to the
        // CliSiTef class.
        api->SetModelo(tefApiCliSiTEF);
        auto& driver = Driver(*api);
        driver.SetPathDLL(PastaCliSiTef());
        // The fixed clock makes every date the driver takes from it 20250601 and every time
        // 120000, which is why records are named 20250601120000000.
        driver.SetRelogio(&relogio);

        // Only messages with text are recorded, so the expected event lists show no empty ones.
        api->QuandoExibirMensagem = [this](const std::string& texto, TOvraTEFAPITela tela, std::int32_t) {
            if (!texto.empty())
                eventos.push_back("mensagem " + Nome(tela) + " " + texto);
        };
        // Records the title and each option in brackets, then answers with the next queued index;
        // when itensMenu is empty, item keeps the value it came with.
        api->QuandoPerguntarMenu = [this](const std::string& titulo, const std::vector<std::string>& opcoes,
                                          std::int32_t& item) {
            std::string linha = "menu " + titulo;
            for (const auto& o : opcoes)
                linha += " [" + o + "]";
            eventos.push_back(linha);
            if (!itensMenu.empty()) {
                item = itensMenu.front();
                itensMenu.erase(itensMenu.begin());
            }
        };
        // Records the title plus any preset in resposta, as in "campo CONFIRME (7,00)"; with no
        // queued answer it cancels, so a test that forgets an answer ends in a cancel rather than
        // a hang.
        api->QuandoPerguntarCampo = [this](const TOvraTEFAPIDefinicaoCampo& d, std::string& resposta, bool&,
                                           bool& cancelado) {
            eventos.push_back("campo " + d.TituloPergunta + (resposta.empty() ? "" : " (" + resposta + ")"));
            if (respostas.empty()) {
                cancelado = true;
                return;
            }
            resposta = respostas.front();
            respostas.erase(respostas.begin());
        };
        // Each wait is recorded only; the flag passed by reference is left alone, so the wait goes
        // on as the library scripts it.
        api->QuandoEsperarOperacao = [this](TOvraTEFAPIOperacaoAPI operacao, bool&) {
            eventos.push_back("espera " + Nome(operacao));
        };
        // QR data is recorded as delivered; one test sets this handler to null to check the error
        // raised when it is missing.
        api->QuandoExibirQRCode = [this](const std::string& dados) { eventos.push_back("qrcode " + dados); };
        // Copies the header and operator text at the moment of finalisation, since the response
        // object may change after the callback returns.
        api->QuandoFinalizarOperacao = [this](TOvraTEFResp& resp) {
            finalizacoes.push_back({resp.Sucesso, resp.Header(), resp.TextoEspecialOperador});
        };
        return api;
    }
    // A cast on a reference throws std::bad_cast if the component holds another driver, so a wrong
    // model fails the test loudly.
    static TOvraTEFAPIClassCliSiTef& Driver(TOvraTEFAPI& api) {
        return dynamic_cast<TOvraTEFAPIClassCliSiTef&>(api.TEF());
    }

    // Names of the stored response files in the component's working folder, which the tests
    // compare with lists such as "Ovra_000.tef".
    std::vector<std::string> ArquivosTEF() const { return testsupport::ArquivosTEF(pasta.file("tef")); }
    std::string Conteudo(const std::string& arquivo) const {
        return testsupport::ConteudoArquivo(pasta.file("tef") + "/" + arquivo);
    }
    // A card debit paid in cash of 12.34, which the script expects as "12,34" and the stored file
    // shows as 899-103 = 1234.
    bool Pagar(TOvraTEFAPI& api, const std::string& venda = "VENDA1") {
        return api.EfetuarPagamento(venda, platform::Currency::FromDouble(12.34), tefmpCartao, {teftcDebito},
                                    tefmfAVista);
    }

    // Declared before simulada, so it is built first; simulada takes pasta.path() in its
    // initialiser.
    testsupport::TempDir pasta;
    CliSiTefSimulada simulada{pasta.path()};
    // Given to the driver only through SetRelogio in Criar; its 12:00:00 is the start time the
    // scripts expect.
    testsupport::FixedClock relogio{*platform::EncodeDateTime(2025, 6, 1, 12, 0, 0),
                                    testsupport::FixedClock::NaoInstalar};
    // Lines the component logs; the masking tests search them for typed secrets.
    std::vector<std::string> log;
    // Everything the handlers were asked, in order, as readable lines.
    std::vector<std::string> eventos;
    // Queued answers for field captures, each taken once from the front.
    std::vector<std::string> respostas;
    // Queued menu choices, zero-based indexes into the options shown; -2 and indexes past the
    // options are also sent to test going back and out-of-range answers.
    std::vector<std::int32_t> itensMenu;
    // Filled by QuandoFinalizarOperacao, one entry per finalised operation.
    std::vector<Finalizacao> finalizacoes;
};

TEST_F(DriverCliSiTef, ADebitSaleWithAMenuAndPinPadWaitsIsStoredAndConfirmedOnce) {
    // The first block checks the configuration call; [function] opens the script for the first
    // function started, and repeat = 2 makes the same wait appear twice.
    Cenario(std::string("configexpect.address = localhost\n"
                        "configexpect.store = 00000000\n"
                        "configexpect.terminal = SE000001\n"
                        "configexpect.params = [MultiplosCupons=1]\n"
                        "[function]\n"
                        "expect.function = 2\n"
                        "expect.amount = 12,34\n"
                        "expect.document = VENDA1\n"
                        "expect.date = 20250601\n"
                        "expect.time = 120000\n"
                        // The restrictions, then the configuration's parameters.
                        "expect.params = [10;18;24;26;27;28;29;30;34;35;44;73];MultiplosCupons=1\n"
                        "cmd = 4|0|0|0|FORMA DE PAGAMENTO\n"
                        "cmd = 21|0|0|0|1:A Vista;2:Pre-datado\n"
                        "answer = 1\n"
                        "cmd = 23|0|0|0|INSIRA O CARTAO\n"
                        "repeat = 2\n"
                        "cmd = 1|0|0|0|APROVADA@NSU 123456\n") +
            CamposAprovada);
    auto api = Criar();
    api->Inicializar();
    // Index 0 picks "1:A Vista", so the library receives "1", as answer = 1 requires.
    itensMenu = {0};
    // ASSERT, because everything after reads the response of this payment.
    ASSERT_TRUE(Pagar(*api));

    // Two waits from repeat = 2, and the approval text with "@" shown as a line break:
    // "APROVADA@NSU 123456" becomes "APROVADA\r\nNSU 123456".
    EXPECT_THAT(eventos,
                ElementsAre("menu FORMA DE PAGAMENTO [1:A Vista] [2:Pre-datado]", "espera opapiPinPad",
                            "espera opapiPinPad", "mensagem telaOperador APROVADA\r\nNSU 123456"));
    ASSERT_EQ(finalizacoes.size(), 1u);
    EXPECT_TRUE(finalizacoes[0].sucesso);
    EXPECT_EQ(finalizacoes[0].header, "CRT");
    // One finalisation, confirming, with the document and the transaction's own date and time.
    EXPECT_THAT(Transcricao("FinalizaFuncao"),
                ElementsAre("FinalizaFuncaoSiTefInterativo(1, VENDA1, 20250601, 115959, ) = 0 confirmed"));
    EXPECT_THAT(Ledger(), ElementsAre("C|VENDA1|2|12,34|1"));

    // The value sent as field 134, 999888, is what NSU reads back, and the leading spaces of field
    // 121 are gone from the first receipt's lines.
    const TOvraTEFResp& resp = api->UltimaRespostaTEF();
    EXPECT_TRUE(resp.Debito);
    EXPECT_EQ(resp.NSU, "999888");
    EXPECT_DOUBLE_EQ(resp.ValorTotal, 12.34);
    EXPECT_THAT(resp.ImagemComprovante1aVia(), ElementsAre("VIA CLIENTE", "LINHA 2"));

    ASSERT_THAT(ArquivosTEF(), ElementsAre("Ovra_000.tef"));
    // Fields are stored in key order with CRLF endings; the receipt loses its leading spaces, and
    // 899-001 = S marks the confirmation as recorded.
    EXPECT_EQ(Conteudo("Ovra_000.tef"), "100-000 = 0100\r\n"
                                        "105-000 = 20250601115959\r\n"
                                        "121-000 = VIA CLIENTE\\x0D\\x0ALINHA 2\r\n"
                                        "122-000 = VIA LOJA\r\n"
                                        "133-000 = 123456\r\n"
                                        "134-000 = 999888\r\n"
                                        "156-000 = REDE\r\n"
                                        "899-001 = S\r\n"
                                        "899-100 = CRT\r\n"
                                        "899-102 = VENDA1\r\n"
                                        "899-103 = 1234\r\n"
                                        // the record of the function, named by its start
                                        "899-105 = 20250601120000000\r\n");
    // The local record of the function is gone once it ended confirmed.
    EXPECT_THAT(testsupport::ArquivosTEF(pasta.file("tef"), "CliSiTef_*.pen"), ::testing::IsEmpty());
}

TEST_F(DriverCliSiTef, GoingBackAndCancellingEndTheFunctionWithNothingStored) {
    // The library goes back on -2 and repeats the form-of-payment screen; the last two waits are
    // never reached because the capture cancels first.
    Cenario(std::string("[function]\n"
                        "cmd = 4|0|0|0|FORMA DE PAGAMENTO\n"
                        "cmd = 21|0|0|0|1:A Vista;2:Pre-datado\n"
                        // The receipt and the NSU come before the cancel: they make no success.
                        "cmd = 0|121|0|0|VIA CLIENTE\n"
                        "cmd = 0|133|0|0|123456\n"
                        "cmd = 30|0|1|10|CODIGO\n"
                        "cmd = 23|0|0|0|\n"
                        "cmd = 23|0|0|0|\n"));
    auto api = Criar();
    api->Inicializar();
    // -2 asks to go back at the first menu; 1 then picks "2:Pre-datado", sent as "2".
    itensMenu = {-2, 1};
    respostas = {"-1"};
    EXPECT_FALSE(Pagar(*api));

    // Back repeats the menu; the capture answered "-1" cancels at once, sending no text.
    EXPECT_THAT(Transcricao("ContinuaFuncao"),
                ElementsAre("ContinuaFuncaoSiTefInterativo(0, ) = 10000 cmd 4 0",
                            "ContinuaFuncaoSiTefInterativo(0, ) = 10000 cmd 21 0",
                            "ContinuaFuncaoSiTefInterativo(1, ) = 10000 cmd 4 0",
                            "ContinuaFuncaoSiTefInterativo(0, ) = 10000 cmd 21 0",
                            "ContinuaFuncaoSiTefInterativo(0, 2) = 10000 cmd 0 121",
                            "ContinuaFuncaoSiTefInterativo(0, ) = 10000 cmd 0 133",
                            "ContinuaFuncaoSiTefInterativo(0, ) = 10000 cmd 30 0",
                            "ContinuaFuncaoSiTefInterativo(-1, ) = -2 cancelled"));
    ASSERT_EQ(finalizacoes.size(), 1u);
    EXPECT_FALSE(finalizacoes[0].sucesso);
    EXPECT_EQ(finalizacoes[0].texto, "Operação cancelada pelo operador");
    // Fields received before a cancel are dropped: no file, no finalisation call and no stored
    // response.
    EXPECT_TRUE(ArquivosTEF().empty());
    EXPECT_TRUE(Transcricao("FinalizaFuncao").empty());
    EXPECT_EQ(api->RespostasTEF().Count(), 0);
}

TEST_F(DriverCliSiTef, ARefusedStartLetsTheNextPaymentReachTheLibrary) {
    // start = -5 makes the first IniciaFuncao fail; the second [function] then scripts a plain
    // approval.
    Cenario(std::string("[function]\nstart = -5\n[function]\n") + CamposAprovada);
    auto api = Criar();
    api->Inicializar();
    EXPECT_FALSE(Pagar(*api));
    ASSERT_EQ(finalizacoes.size(), 1u);
    EXPECT_EQ(finalizacoes[0].texto, "Sem comunicação com o SiTef");
    // The failed start leaves no open request, so the next Pagar calls IniciaFuncao again instead
    // of being refused.
    EXPECT_FALSE(Driver(*api).IniciouRequisicao());

    EXPECT_TRUE(Pagar(*api));
    // Two IniciaFuncao calls: the refused one and the one that succeeded.
    EXPECT_EQ(Transcricao("IniciaFuncao").size(), 2u);
    EXPECT_THAT(Ledger(), ElementsAre("C|VENDA1|2|12,34|1"));
}

// A pending payment found at start is finalised as configured, once.
struct Pendencia {
    // Suffix of the generated test name.
    const char* nome;
    // How the second start must treat the payment left pending.
    TOvraTEFTratamentoTransacaoPendente tratamento;
    // The one FinalizaFuncao line that start must produce.
    const char* finalizacao;
    // The host's single line afterwards: C for confirmed, D for undone.
    const char* ledger;
};
// Runs IsFinalisedAsConfigured once per Pendencia value.
class PendenteNoInicio : public DriverCliSiTef, public ::testing::WithParamInterface<Pendencia> {};

TEST_P(PendenteNoInicio, IsFinalisedAsConfigured) {
    Cenario(std::string("[function]\n") + CamposAprovada);
    {
        // Without automatic confirmation the approved payment stays pending, and the host's flag
        // stays 0 after DesInicializar.
        auto api = Criar(false);
        api->Inicializar();
        ASSERT_TRUE(Pagar(*api));
        api->DesInicializar();
    }
    EXPECT_THAT(Ledger(), ElementsAre("P|VENDA1|2|12,34|0"));
    // A new component over the same folder finds Ovra_000.tef and settles it as the parameter
    // says.
    auto api = Criar(true, GetParam().tratamento);
    api->Inicializar();
    EXPECT_THAT(Transcricao("FinalizaFuncao"), ElementsAre(GetParam().finalizacao));
    EXPECT_THAT(Ledger(), ElementsAre(GetParam().ledger));
    // Confirming or undoing, the stored file gets 899-001 = S, which keeps a later start from
    // settling it again.
    EXPECT_THAT(Conteudo("Ovra_000.tef"), HasSubstr("899-001 = S\r\n"));
    api->DesInicializar();
    // A second start finds nothing pending.
    Criar(true, GetParam().tratamento)->Inicializar();
    EXPECT_EQ(Transcricao("FinalizaFuncao").size(), 1u);
}

// An empty prefix, with names taken from nome, gives test names such as
// PendenteNoInicio.IsFinalisedAsConfigured/Confirmada.
INSTANTIATE_TEST_SUITE_P(
    , PendenteNoInicio,
    ::testing::Values(Pendencia{"Confirmada", tefpenConfirmar,
                                "FinalizaFuncaoSiTefInterativo(1, VENDA1, 20250601, 115959, ) = 0 confirmed",
                                "C|VENDA1|2|12,34|1"},
                      Pendencia{"Desfeita", tefpenEstornar,
                                "FinalizaFuncaoSiTefInterativo(0, VENDA1, 20250601, 115959, ) = 0 undone",
                                "D|VENDA1|2|12,34|1"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(DriverCliSiTef, AStartThatCancelsOrUndoesCancelsAConfirmedPaymentAndUndoesAPendingOne) {
    // The second function carries its own field 105 time, 115800; the third, function 200, asks
    // for field 516 and must be answered 999888, the first payment's NSU.
    Cenario(std::string("[function]\n") + CamposAprovada +
            "[function]\ncmd = 0|105|0|0|20250601115800\ncmd = 0|133|0|0|777\ncmd = 0|134|0|0|777000\n"
            "cmd = 0|156|0|0|REDE\ncmd = 0|121|0|0|SEGUNDA\n"
            "[function]\n"
            "expect.function = 200\n"
            "expect.amount = 12,34\n"
            "cmd = 0|516|0|0|\n"
            "answer = 999888\n"
            "cmd = 0|146|0|0|\n"
            "cmd = 0|110|0|0|CANCELAMENTO\n"
            "cmd = 0|133|0|0|555\n"
            "cmd = 0|134|0|0|555000\n"
            "cmd = 0|156|0|0|REDE\n"
            "cmd = 0|121|0|0|CANCELADA\n");
    {
        auto api = Criar();
        api->Inicializar();
        // Confirmed at once, producing the first FinalizaFuncao line expected below.
        ASSERT_TRUE(Pagar(*api)); // confirmed
        // From here the second payment stays pending when the scope ends.
        api->ConfirmarTransacaoAutomaticamente = false;
        ASSERT_TRUE(Pagar(*api)); // left pending
    }
    ASSERT_THAT(ArquivosTEF(), ElementsAre("Ovra_000.tef", "Ovra_001.tef"));
    // tefopiCancelarOuEstornar: at start a pending payment is undone and a confirmed one is
    // cancelled with a new function.
    auto api = Criar(true, tefpenConfirmar, tefopiCancelarOuEstornar);
    api->Inicializar();
    // The pending one undone with its own date; the confirmed one cancelled, and the cancellation
    // confirmed.
    EXPECT_THAT(Transcricao("FinalizaFuncao"),
                ElementsAre("FinalizaFuncaoSiTefInterativo(1, VENDA1, 20250601, 115959, ) = 0 confirmed",
                            "FinalizaFuncaoSiTefInterativo(0, VENDA1, 20250601, 115800, ) = 0 undone",
                            "FinalizaFuncaoSiTefInterativo(1, VENDA1, 20250601, 120000, ) = 0 confirmed"));
    // The cancellation is function 200, matching OperacaoCancelamento, for the first payment's
    // 12,34.
    EXPECT_THAT(Transcricao("IniciaFuncao").back(),
                HasSubstr("IniciaFuncaoSiTefInterativo(200, 12,34, VENDA1"));
    // The cancelled payment's amount, preset for the library, in the system's notation.
    EXPECT_THAT(Transcricao("ContinuaFuncao"),
                ::testing::Contains(std::string("ContinuaFuncaoSiTefInterativo(0, 12") +
                                    platform::UserLocaleFormats().separadorDecimal +
                                    "34) = 10000 cmd 0 110"));
    // Of the files found at the start none is left; the cancellation keeps its own.
    ASSERT_EQ(api->RespostasTEF().Count(), 1);
    // The only response left is the cancellation, header CNC; both files found at start are gone.
    EXPECT_EQ(api->RespostasTEF().Items(0).Header(), "CNC");
}

TEST_F(DriverCliSiTef, UndoingAPendingPaymentAfterACancellationRunUndoesIt) {
    // end = -40 is returned when the cancellation ends, after it has sent its field 110 and its
    // time.
    Cenario(std::string("[function]\n") + CamposAprovada +
            // A cancellation that the host declines after naming itself one.
            "[function]\ncmd = 0|110|0|0|CANCELAMENTO\ncmd = 0|105|0|0|20250601120000\nend = -40\n");
    auto api = Criar(false);
    api->Inicializar();
    ASSERT_TRUE(Pagar(*api));
    // The cancellation fails; the payment from the line above stays pending.
    EXPECT_FALSE(api->CancelarTransacao("111", "", relogio.Agora(), 5.0));
    // Rede "REDE" and NSU "999888" match the payment, so it is the payment that this call undoes,
    // using its own time 115959.
    api->FinalizarTransacao("REDE", "999888", "", tefstsErroDiverso);
    EXPECT_THAT(Transcricao("FinalizaFuncao"),
                ElementsAre("FinalizaFuncaoSiTefInterativo(0, VENDA1, 20250601, 115959, ) = 0 undone"));
    EXPECT_THAT(eventos, ::testing::Contains("mensagem telaOperador Transação não efetuada."));
}

TEST_F(DriverCliSiTef, AnAbortEndsTheFunctionInTheLibrary) {
    // Two waits; the abort comes at the first, so the second is never sent.
    Cenario("[function]\ncmd = 23|0|0|0|\ncmd = 23|0|0|0|\n[function]\n");
    auto api = Criar();
    api->Inicializar();
    // Replaces the fixture's handler after Criar, so aborting happens inside the library's wait.
    api->QuandoEsperarOperacao = [&](TOvraTEFAPIOperacaoAPI, bool&) { api->AbortarTransacaoEmAndamento(); };
    EXPECT_FALSE(Pagar(*api));
    // The abort is passed to the library as continua -1, and the library answers -2.
    EXPECT_THAT(Transcricao("ContinuaFuncao"),
                ElementsAre("ContinuaFuncaoSiTefInterativo(0, ) = 10000 cmd 23 0",
                            "ContinuaFuncaoSiTefInterativo(-1, ) = -2 cancelled"));
    // No request left open, so the second [function], with no commands, starts and returns 10000.
    EXPECT_FALSE(Driver(*api).IniciouRequisicao());
    // Nothing stays open: the next function starts.
    EXPECT_TRUE(Pagar(*api));
    EXPECT_THAT(Transcricao("IniciaFuncao").back(), ::testing::EndsWith("= 10000"));
}

TEST_F(DriverCliSiTef, AHandlerThatRaisesEndsTheFunctionInTheLibrary) {
    Cenario("[function]\ncmd = 21|0|0|0|1:A;2:B\n[function]\n");
    auto api = Criar();
    api->Inicializar();
    // Raising from the handler ends the function in the library with -1 before the exception
    // reaches Pagar's caller.
    api->QuandoPerguntarMenu = [](const std::string&, const std::vector<std::string>&, std::int32_t&) {
        throw std::runtime_error("janela fechada");
    };
    EXPECT_THROW_MSG(Pagar(*api), std::runtime_error, "janela fechada");
    EXPECT_THAT(Transcricao("ContinuaFuncao").back(), "ContinuaFuncaoSiTefInterativo(-1, ) = -2 cancelled");
    // The application is still told of the failure once, before the exception propagates.
    EXPECT_EQ(finalizacoes.size(), 1u);
    EXPECT_FALSE(finalizacoes[0].sucesso);
    EXPECT_TRUE(Pagar(*api));
    EXPECT_THAT(Transcricao("IniciaFuncao").back(), ::testing::EndsWith("= 10000"));
}

// A library that answers the cancel of an abandoned function with its success may hold it at the
// host; no response of it is kept, so it is undone there and then.
TEST_F(DriverCliSiTef, AnAbandonedFunctionTheLibraryApprovesIsUndoneAtOnce) {
    // Both ways of leaving a function early must undo what the library approved.
    for (bool abortar : {false, true}) {
        SCOPED_TRACE(abortar ? "aborted from a handler" : "a handler that raised");
        // Emptied for each iteration, so the ledger check sees only this iteration's line.
        std::remove(pasta.file("ledger.txt").c_str());
        // cancel = 0 makes the library answer the -1 with success instead of -2.
        Cenario("[function]\ncmd = 21|0|0|0|1:A;2:B\ncancel = 0\n");
        // The transcript is read before the run, so each iteration checks its own single
        // FinalizaFuncao call.
        const std::size_t antes = Transcricao("FinalizaFuncao").size();
        auto api = Criar();
        api->Inicializar();
        api->QuandoPerguntarMenu = [&](const std::string&, const std::vector<std::string>&, std::int32_t&) {
            if (!abortar)
                throw std::runtime_error("janela fechada");
            api->AbortarTransacaoEmAndamento();
        };
        if (abortar)
            EXPECT_FALSE(Pagar(*api));
        else
            EXPECT_THROW_MSG(Pagar(*api), std::runtime_error, "janela fechada");
        const auto finalizacoesNaBiblioteca = Transcricao("FinalizaFuncao");
        ASSERT_EQ(finalizacoesNaBiblioteca.size(), antes + 1);
        // Undone with the clock's time 120000, as the function sent no field 105.
        EXPECT_EQ(finalizacoesNaBiblioteca.back(),
                  "FinalizaFuncaoSiTefInterativo(0, VENDA1, 20250601, 120000, ) = 0 undone");
        EXPECT_THAT(Ledger(), ElementsAre("D|VENDA1|2|12,34|1"));
        // Nothing is stored, since no response of this function is kept.
        EXPECT_TRUE(ArquivosTEF().empty());
    }
}

// The first function waits once and approves; the second sends QR data, which needs a handler.
TEST_F(DriverCliSiTef, UnassignedWaitIsSkippedAndUnassignedQRCodeRaisesAndCancels) {
    Cenario(std::string("[function]\ncmd = 23|0|0|0|\n") + CamposAprovada +
            "[function]\ncmd = 50|0|0|0|QRDATA\n");
    auto api = Criar();
    // With no wait handler the wait is skipped and the payment still completes.
    api->QuandoEsperarOperacao = nullptr;
    api->QuandoExibirQRCode = nullptr;
    api->Inicializar();
    EXPECT_TRUE(Pagar(*api));
    // A missing QR handler raises EOvraTEFAPIErro with the handler's name, and the library is told
    // to cancel.
    EXPECT_THROW_MSG(Pagar(*api, "VENDA2"), EOvraTEFAPIErro,
                     "Evento QuandoExibirQRCode não foi implementado na sua aplicação");
    EXPECT_THAT(Transcricao("ContinuaFuncao").back(), "ContinuaFuncaoSiTefInterativo(-1, ) = -2 cancelled");
}

struct Configuracao {
    // The code the configuration call returns in the script.
    int codigo;
    // The exception text that code must give.
    const char* mensagem;
};
// Runs FailsTheStart once per Configuracao value.
class ConfiguracaoRecusada : public DriverCliSiTef, public ::testing::WithParamInterface<Configuracao> {};

TEST_P(ConfiguracaoRecusada, FailsTheStart) {
    // With no [function] block, only the configuration call is scripted.
    Cenario("configure = " + std::to_string(GetParam().codigo) + "\n");
    auto api = Criar();
    EXPECT_THROW_MSG(api->Inicializar(), EOvraTEFAPIErro, GetParam().mensagem);
    // A failed configuration leaves the component uninitialised.
    EXPECT_FALSE(api->Inicializado());
}

// Code 2 has its own text; other codes, positive or negative, give the generic text with the code
// in parentheses.
INSTANTIATE_TEST_SUITE_P(, ConfiguracaoRecusada,
                         ::testing::Values(Configuracao{2, "Código da loja inválido"},
                                           Configuracao{4, "Erro ao configurar a CliSiTef (4)"},
                                           Configuracao{-1, "Erro ao configurar a CliSiTef (-1)"}));

TEST_F(DriverCliSiTef, AHiddenCaptureIsMaskedInTheLogAndNeverStored) {
    // Field 500's capture, scripted with command 41, whose answer "1234" is sent to the library
    // but must never reach the log or the file.
    Cenario(std::string("[function]\ncmd = 41|500|4|8|SENHA\nanswer = 1234\n") + CamposAprovada);
    auto api = Criar();
    api->Inicializar();
    respostas = {"1234"};
    ASSERT_TRUE(Pagar(*api));
    // Four stars, one per typed character.
    EXPECT_THAT(log,
                ::testing::Contains("ContinuaFuncaoSiTefInterativo, Chamando: Continua = 0 Buffer = ****"));
    // Searched with a trailing space, so the log must not show "1234 " in any line.
    EXPECT_THAT(log, ::testing::Not(::testing::Contains(HasSubstr("1234 "))));
    // The hidden field is left out of the stored response.
    EXPECT_THAT(Conteudo("Ovra_000.tef"), ::testing::Not(HasSubstr("500-000")));
}

TEST_F(DriverCliSiTef, AnAnswerLongerThanTheBufferIsCutToFit) {
    Cenario(std::string("[function]\ncmd = 30|0|0|0|OBS\n") + CamposAprovada);
    auto api = Criar();
    api->Inicializar();
    // 30000 characters, larger than the library's buffer, so the answer has to be cut.
    respostas = {std::string(30000, 'A')};
    ASSERT_TRUE(Pagar(*api));
    // Narrowed by the call's opening text, which only the long answer produces.
    const auto linhas = Transcricao("ContinuaFuncaoSiTefInterativo(0, AAA");
    ASSERT_EQ(linhas.size(), 1u);
    // The prefix "ContinuaFuncaoSiTefInterativo(0, " is 33 characters, so 20000 A's start at 33
    // and are followed at once by ")": exactly 20000 were sent.
    EXPECT_EQ(linhas[0].find(std::string(20000, 'A') + ")"), 33u);
}

// -- the dialogue, command by command

TEST_F(DriverCliSiTef, MenuAnswersAreSentAsTheLibraryExpects) {
    // The two cmd 20 screens are yes/no questions; field 146 appears first as a result and then as
    // a capture.
    Cenario("[function]\ncmd = 21|0|0|0|1:Credito;2:Debito\nanswer = 2\n"
            "cmd = 20|0|0|0|CONFIRMA?\nanswer = 0\n"
            "cmd = 20|0|0|0|\nanswer = 1\n"
            "cmd = 34|504|0|0|VALOR\nanswer = 1.234,50\n"
            "cmd = 0|146|0|0|\nanswer = 7,00\n"
            "cmd = 30|146|0|0|CONFIRME\n"
            "cmd = 0|29|0|0|whatever\n"
            "cmd = 21|0|0|0|1:Credito;2:Debito\n"
            "cmd = 23|0|0|0|\n");
    auto api = Criar();
    api->Inicializar();
    // Presets field 146 with "7,00", which is sent when the library names the field and shown as
    // the capture's default.
    Driver(*api).RespostasPorTipo.SetValueInfo(146, "7,00");
    // Index 1 sends option code "2"; 0 and 1 answer the yes/no screens; 5 is past the menu's two
    // options.
    itensMenu = {1, 0, 1, 5};
    // "1234,5" is rewritten as "1.234,50"; "-2" goes back; "abc" is sent as typed.
    respostas = {"1234,5", "-2", "abc"};
    EXPECT_FALSE(Pagar(*api));
    // The yes/no screen is offered as a menu with the options SIM and NÃO.
    EXPECT_THAT(eventos, ::testing::Contains("menu CONFIRMA ? [SIM] [NÃO]"));
    EXPECT_THAT(eventos, ::testing::Contains("campo CONFIRME (7,00)"));
    // Option 2's code, "0" for SIM, "1" for NÃO, the amount rewritten, the preset for field 146 (sent
    // back and offered), "-2" going back (with no text), and the menu answered past its options sending -1.
    EXPECT_THAT(Transcricao("ContinuaFuncao"),
                ElementsAre("ContinuaFuncaoSiTefInterativo(0, ) = 10000 cmd 21 0",
                            "ContinuaFuncaoSiTefInterativo(0, 2) = 10000 cmd 20 0",
                            "ContinuaFuncaoSiTefInterativo(0, 0) = 10000 cmd 20 0",
                            "ContinuaFuncaoSiTefInterativo(0, 1) = 10000 cmd 34 504",
                            "ContinuaFuncaoSiTefInterativo(0, 1.234,50) = 10000 cmd 0 146",
                            "ContinuaFuncaoSiTefInterativo(0, 7,00) = 10000 cmd 30 146",
                            "ContinuaFuncaoSiTefInterativo(1, ) = 10000 cmd 0 146",
                            "ContinuaFuncaoSiTefInterativo(0, 7,00) = 10000 cmd 30 146",
                            "ContinuaFuncaoSiTefInterativo(0, abc) = 10000 cmd 0 29",
                            "ContinuaFuncaoSiTefInterativo(0, ) = 10000 cmd 21 0",
                            "ContinuaFuncaoSiTefInterativo(-1, ) = -2 cancelled"));
    // The rewritten amount is kept in the response under field 504.
    EXPECT_EQ(api->UltimaRespostaTEF().Conteudo().LeInformacao(504, 0).AsString(), "1.234,50");
    // Command 0 for field 29 stores "True", not the text "whatever" that came with it.
    EXPECT_EQ(api->UltimaRespostaTEF().Conteudo().LeInformacao(29, 0).AsString(), "True");
}

TEST_F(DriverCliSiTef, TheComponentCreatesThisDriverForItsModel) {
    // Built without the fixture, to show that setting the model alone picks this driver and its
    // response class.
    TOvraTEFAPI api;
    api.SetModelo(tefApiCliSiTEF);
    auto* driver = dynamic_cast<TOvraTEFAPIClassCliSiTef*>(&api.TEF());
    ASSERT_NE(driver, nullptr);
    EXPECT_NE(dynamic_cast<TOvraTEFRespCliSiTef*>(&api.UltimaRespostaTEF()), nullptr);
    // 200 is the function the cancellation tests expect the library to be asked for.
    EXPECT_EQ(driver->OperacaoCancelamento, 200);
}

TEST_F(DriverCliSiTef, ALibraryLackingAnEntryPointFailsTheStart) {
    Cenario("");
    auto api = Criar();
    // A folder whose library lacks one required entry point; the start fails and names both the
    // function and the library file.
    Driver(*api).SetPathDLL(PastaCliSiTef("sem-obrigatoria"));
    EXPECT_THROW_MSG(api->Inicializar(), EOvraTEFAPIErro,
                     std::string("Erro ao carregar a função:ValidaCampoCodigoEmBarras de: ") +
                         COvraCliSiTefLibNome);
    EXPECT_FALSE(api->Inicializado());
}

// -- the configuration and the operations' checks

struct ParametrosConfiguracao {
    // Suffix of the generated test name.
    const char* nome;
    // The pin-pad port given to the terminal settings.
    const char* porta;
    // Whether both CNPJs are set.
    bool comCNPJ;
    // The parameter string the configuration call must receive.
    const char* esperado;
};
// Runs SendsTheParametersTheSettingsGive once per ParametrosConfiguracao value.
class ConfiguracaoAceita : public DriverCliSiTef,
                           public ::testing::WithParamInterface<ParametrosConfiguracao> {};

TEST_P(ConfiguracaoAceita, SendsTheParametersTheSettingsGive) {
    Cenario(std::string("configexpect.params = ") + GetParam().esperado + "\n");
    auto api = Criar();
    // "COM3" becomes PortaPinPad=3, while "COM0" adds no port parameter.
    api->DadosTerminal().PortaPinPad = GetParam().porta;
    if (GetParam().comCNPJ) {
        // Both CNPJs set add a ParmsClient block after the usual parameters.
        api->DadosEstabelecimento().CNPJ = "11222333000181";
        api->DadosAutomacao().CNPJSoftwareHouse = "44555666000100";
    }
    EXPECT_NO_THROW(api->Inicializar());
    EXPECT_TRUE(api->Inicializado());
}

INSTANTIATE_TEST_SUITE_P(
    , ConfiguracaoAceita,
    ::testing::Values(ParametrosConfiguracao{"Porta3", "COM3", false, "[PortaPinPad=3;MultiplosCupons=1]"},
                      ParametrosConfiguracao{"Porta0", "COM0", false, "[MultiplosCupons=1]"},
                      ParametrosConfiguracao{
                          "CNPJs", "", true,
                          "[MultiplosCupons=1];[ParmsClient=1=11222333000181;2=44555666000100]"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(DriverCliSiTef, OperationChecksFailBeforeTheLibraryIsCalled) {
    // An empty script: any IniciaFuncao call would show in the transcript checked at the end.
    Cenario("");
    auto api = Criar();
    api->Inicializar();
    // An amount of zero is refused before the library is called.
    EXPECT_THROW_MSG(api->EfetuarPagamento("VENDA1", platform::Currency::FromDouble(0)), EOvraTEFAPIErro,
                     "Valor do Pagamento inválido");
    EXPECT_THROW_MSG(api->EfetuarAdministrativa(tefopRelatResumido, "VENDA1"), EOvraTEFAPIErro,
                     "Função Administrativa: tefopRelatResumido não suportada por: TOvraTEFAPIClassCliSiTef");
    EXPECT_THROW_MSG(api->ObterDadoPinPad(dpRG), EOvraTEFAPIErro,
                     "Captura Tipo: dpRG não suportada por: TOvraTEFAPIClassCliSiTef");
    // None of the three checks reached the library.
    EXPECT_TRUE(Transcricao("IniciaFuncao").empty());
}

TEST_F(DriverCliSiTef, ParametersWithTheirOwnRestrictionsAreSentAsTheyAre) {
    // The credit function expects exactly [27;28]; the reprint is function 112 with amount 0,00.
    Cenario("[function]\nexpect.function = 3\nexpect.params = [27;28]\n[function]\nexpect.function = 112\n"
            "expect.amount = 0,00\n");
    auto api = Criar();
    api->Inicializar();
    // A bracketed list already present is sent as it is, instead of the restriction list the debit
    // test shows.
    Driver(*api).ParamAdicFuncao.Add("[27;28]");
    EXPECT_TRUE(
        api->EfetuarPagamento("VENDA1", platform::Currency::FromDouble(1), tefmpCartao, {teftcCredito}));
    // A reprint carries no amount, so 0,00 is sent.
    EXPECT_TRUE(api->EfetuarAdministrativa(tefopReimpressao, "VENDA1"));
    EXPECT_EQ(Transcricao("IniciaFuncao").size(), 2u);
    EXPECT_THAT(Transcricao("IniciaFuncao"), ::testing::Each(EndsWith("= 10000")));
}

TEST_F(DriverCliSiTef, UndoingACancellationStillConfirmsItAndAsksForTheReceipt) {
    // A cancellation with no field 105, so its finalisation uses the clock's 120000.
    Cenario("[function]\ncmd = 0|110|0|0|\ncmd = 0|133|0|0|77\ncmd = 0|134|0|0|555\ncmd = 0|156|0|0|REDE\n"
            "cmd = 0|121|0|0|CANCELADA\n");
    auto api = Criar(false);
    api->Inicializar();
    // Sets the document the cancellation is recorded under, here VENDA1.
    api->RespostasTEF().SetIdentificadorTransacao("VENDA1");
    ASSERT_TRUE(api->CancelarTransacao("999888", "", relogio.Agora(), 12.34));
    // Even with an error status the cancellation is confirmed at the host, and the operator is
    // told to reprint with the NSU 555.
    api->FinalizarTransacao("REDE", "555", "", tefstsErroDiverso);
    // The same document a second time within the run: the library is not asked again.
    api->FinalizarTransacao("REDE", "555", "", tefstsErroDiverso);
    EXPECT_THAT(Transcricao("FinalizaFuncao"),
                ElementsAre("FinalizaFuncaoSiTefInterativo(1, VENDA1, 20250601, 120000, ) = 0 confirmed"));
    EXPECT_THAT(eventos,
                ::testing::Contains("mensagem telaOperador Transação TEF efetuada.\r\nFavor reimprimir "
                                    "último Cupom.\r\n555\r\n(Para Cielo utilizar os 6 últimos dígitos.)"));
}

// pinpadmessage = -43 makes the message call fail with the pin-pad error text.
TEST_F(DriverCliSiTef, PinPadOperations) {
    Cenario("pinpaddata = 0|  0011123.456.789-01\npinpadmessage = -43\n");
    auto api = Criar();
    api->Inicializar();
    // Of the scripted pin-pad data only the CPF text is returned, with the leading spaces and
    // digits removed.
    EXPECT_EQ(api->ObterDadoPinPad(dpCPF), "123.456.789-01");
    // The request to the pin pad carries the prompt "DIGITE O CPF".
    EXPECT_THAT(Transcricao("ObtemDado"), ElementsAre(HasSubstr("011111DIGITE O CPF")));
    EXPECT_THROW_MSG(api->ExibirMensagemPinPad("OLA"), EOvraTEFAPIErro,
                     "Problema na execução de alguma das rotinas no pinpad");
}

TEST_F(DriverCliSiTef, AStoredFieldThatDoesNotParseDoesNotStopTheStart) {
    // A response file written as a previous run would leave it, with field 161 holding "1x".
    platform::CreateDirectories(pasta.file("tef"));
    std::ofstream(pasta.file("tef/Ovra_000.tef"), std::ios::binary)
        << "121-000 = VIA\r\n133-000 = 1\r\n134-000 = 9\r\n156-000 = REDE\r\n161-000 = 1x\r\n"
           "899-100 = CRT\r\n899-102 = VENDA1\r\n";
    Cenario("");
    auto api = Criar();
    // The field that does not parse is tolerated: the file loads and the payment reads IdPagamento
    // 0.
    ASSERT_NO_THROW(api->Inicializar());
    ASSERT_EQ(api->RespostasTEF().Count(), 1);
    EXPECT_EQ(api->RespostasTEF().Items(0).IdPagamento, 0);
    // Without 899-001 the file counts as pending, so the start finalises it once.
    EXPECT_EQ(Transcricao("FinalizaFuncao").size(), 1u);
}

} // namespace

// -- what a run keeps of card data, and of text in the single-byte code page

namespace {

// Every file the working folder holds, as bytes, one after the other.
std::string TodosOsArquivos(const std::string& pasta) {
    // Each file's name followed by its bytes, so one substring search covers every file in the
    // folder.
    std::string tudo;
    for (const auto& nome : platform::ListFiles(pasta + "/", "*"))
        tudo += nome + ":\n" + testsupport::ConteudoArquivo(pasta + "/" + nome) + "\n";
    return tudo;
}

} // namespace

TEST_F(DriverCliSiTef, CardDataTypedAtTheCounterIsMaskedInTheFileAndNeverInTheLog) {
    // Card number, expiry, security code and password are typed, and the library then returns the
    // card number as result field 512.
    Cenario(std::string("[function]\n"
                        "cmd = 30|512|13|19|NUMERO DO CARTAO\nanswer = 4111111111111111\n"
                        "cmd = 30|513|4|4|VALIDADE\nanswer = 0399\n"
                        "cmd = 31|514|3|4|CODIGO DE SEGURANCA\nanswer = 9471\n"
                        "cmd = 41|500|4|8|SENHA\nanswer = 73645\n"
                        // the library handing the card number back as a result field
                        "cmd = 0|512|0|0|4111111111111111\n") +
            CamposAprovada);
    auto api = Criar();
    api->Inicializar();
    // One answer per capture, in the order the script asks.
    respostas = {"4111111111111111", "0399", "9471", "73645"};
    ASSERT_TRUE(Pagar(*api));

    const std::string arquivo = Conteudo("Ovra_000.tef");
    // The 16-digit number is stored as its first six and last four digits with six stars between.
    EXPECT_THAT(arquivo, HasSubstr("\n512-000 = 411111******1111\r\n"));
    // Expiry, security code and password are not stored at all.
    for (const char* chave : {"\n513-", "\n514-", "\n500-"})
        EXPECT_THAT(arquivo, ::testing::Not(HasSubstr(chave))) << arquivo;
    // The full value of no secret may appear in any file or log line.
    const std::string tudo = TodosOsArquivos(pasta.file("tef"));
    for (const char* segredo : {"4111111111111111", "0399", "9471", "73645"}) {
        EXPECT_THAT(tudo, ::testing::Not(HasSubstr(segredo))) << tudo;
        for (const auto& linha : log)
            EXPECT_THAT(linha, ::testing::Not(HasSubstr(segredo)));
    }
    // What was typed shows in the log by its length only.
    EXPECT_THAT(log, ::testing::Contains(EndsWith("Chamando: Continua = 0 Buffer = ****************")));
    EXPECT_THAT(log, ::testing::Contains(EndsWith("Chamando: Continua = 0 Buffer = *****")));
    // The library itself got what was typed.
    EXPECT_THAT(Transcricao("ContinuaFuncaoSiTefInterativo(0, 4111111111111111)"), ::testing::SizeIs(1));
}

TEST_F(DriverCliSiTef, LibraryTextIsStoredInTheSingleByteCodePageAndReadsBackTheSame) {
    // Fields 156 and 121 carry single-byte accented text written as escapes in the script.
    Cenario("[function]\n"
            "cmd = 0|100|0|0|0200\n"
            "cmd = 0|105|0|0|20250601115959\n"
            "cmd = 0|133|0|0|123456\n"
            "cmd = 0|134|0|0|999888\n"
            "cmd = 0|156|0|0|REDE \\xC7\n"
            "cmd = 0|121|0|0|CR\\xC9DITO\\x0D\\x0AVIA CLIENTE\n");
    {
        auto api = Criar();
        api->Inicializar();
        ASSERT_TRUE(Pagar(*api));
        // Read in the run, the network name becomes "REDE Ç" in the application's text.
        EXPECT_EQ(api->UltimaRespostaTEF().Rede, "REDE Ç");
    }
    // Byte for byte what the format gives the library's single-byte text.
    EXPECT_EQ(Conteudo("Ovra_000.tef"), "100-000 = 0200\r\n"
                                        "105-000 = 20250601115959\r\n"
                                        "121-000 = CR\\xC9DITO\\x0D\\x0AVIA CLIENTE\r\n"
                                        "133-000 = 123456\r\n"
                                        "134-000 = 999888\r\n"
                                        "156-000 = REDE \\xC7\r\n"
                                        "899-001 = S\r\n"
                                        "899-100 = CRT\r\n"
                                        "899-102 = VENDA1\r\n"
                                        "899-103 = 1234\r\n"
                                        "899-105 = 20250601120000000\r\n");

    // Read back, and so is a file written before, when the text's UTF-8 bytes were escaped.
    const std::string antigo = "121-000 = CR\\xC3\\x89DITO\\x0D\\x0AVIA CLIENTE\r\n"
                               "134-000 = 999888\r\n"
                               "156-000 = REDE \\xC3\\x87\r\n";
    // Both the file just written and one with UTF-8 escapes must decode to the same text.
    for (const std::string& bytes : {Conteudo("Ovra_000.tef"), antigo}) {
        SCOPED_TRACE(bytes);
        // A fresh response reads the bytes directly, with no driver involved.
        TOvraTEFRespCliSiTef r;
        r.Conteudo().LeBytes(bytes);
        // Turns the fields read into the response's properties, decoding the escapes.
        r.ConteudoToProperty();
        EXPECT_EQ(r.Rede, "REDE Ç");
        EXPECT_THAT(r.ImagemComprovante1aVia(), ElementsAre("CRÉDITO", "VIA CLIENTE"));
    }
}

// -- finalisation

TEST_F(DriverCliSiTef, AReprintIsNeverFinalisedEvenWhenTheApplicationAsksAfterItEnded) {
    // The reprint, function 112, reports pending = 0 and brings the payment's NSU and network
    // back.
    Cenario(std::string("[function]\n") + CamposAprovada +
            "[function]\nexpect.function = 112\npending = 0\n"
            "cmd = 0|56|0|0|\ncmd = 0|134|0|0|999888\ncmd = 0|156|0|0|REDE\ncmd = 0|121|0|0|REIMPRESSAO\n");
    {
        auto api = Criar(false);
        api->Inicializar();
        ASSERT_TRUE(Pagar(*api));
        // The reprint's response replaces the payment's as the last one.
        ASSERT_TRUE(api->EfetuarAdministrativa(tefopReimpressao, "VENDA1"));
        EXPECT_FALSE(api->UltimaRespostaTEF().Confirmar) << "a reprint needs no confirmation";
        // The application confirms "the last transaction": the reprint's, whose keys are the payment's.
        api->FinalizarTransacao(tefstsSucessoAutomatico);
        EXPECT_THAT(Transcricao("FinalizaFuncao"), ::testing::IsEmpty());
        EXPECT_THAT(Conteudo("Ovra_000.tef"), ::testing::Not(HasSubstr("899-001")))
            << "the payment is still pending here, as it is at the host";
    }
    // The host still holds the payment pending, with flag 0.
    EXPECT_THAT(Ledger(), ElementsAre("P|VENDA1|2|12,34|0"));
    // The next start settles the payment, once.
    Criar()->Inicializar();
    EXPECT_THAT(Transcricao("FinalizaFuncao"),
                ElementsAre("FinalizaFuncaoSiTefInterativo(1, VENDA1, 20250601, 115959, ) = 0 confirmed"));
    EXPECT_THAT(Ledger(), ElementsAre("C|VENDA1|2|12,34|1"));
}

TEST_F(DriverCliSiTef, AnUndoAtStartIsRecordedBeforeItsMessageWaits) {
    // A payment left pending, settled as undone at the next start.
    Cenario(std::string("[function]\n") + CamposAprovada);
    {
        auto api = Criar(false);
        api->Inicializar();
        ASSERT_TRUE(Pagar(*api));
    }
    auto api = Criar(true, tefpenEstornar);
    std::string naHoraDaMensagem;
    // Reads the file at the moment the message is shown, proving the undo is recorded before the
    // application can block.
    api->QuandoExibirMensagem = [&](const std::string& texto, TOvraTEFAPITela, std::int32_t tempo) {
        if (texto == "Transação não efetuada.") {
            // The message waits with a time of 0.
            EXPECT_EQ(tempo, 0);
            naHoraDaMensagem = Conteudo("Ovra_000.tef");
        }
    };
    api->Inicializar();
    // 899-001 marks it settled, and 899-002 marks the settling as an undo.
    EXPECT_THAT(naHoraDaMensagem, HasSubstr("899-001 = S\r\n"));
    EXPECT_THAT(naHoraDaMensagem, HasSubstr("899-002 = S\r\n"));
    EXPECT_THAT(Ledger(), ElementsAre("D|VENDA1|2|12,34|1"));
}

// -- the local record of a function sent to the host

TEST_F(DriverCliSiTef, AFunctionIsRecordedBeforeItStartsAndTheRecordGoesWithItsEnd) {
    // The menu's handler looks at the folder in the middle of the function.
    Cenario("[function]\ncmd = 21|0|0|0|1:A Vista;2:Pre-datado\nanswer = 1\n" + std::string(CamposAprovada));
    auto api = Criar();
    std::vector<std::string> registros;
    std::string registro;
    api->QuandoPerguntarMenu = [&](const std::string&, const std::vector<std::string>&, std::int32_t& item) {
        // The record must exist once the function has started and before it ends.
        registros = testsupport::ArquivosTEF(pasta.file("tef"), "CliSiTef_*.pen");
        if (!registros.empty())
            registro = Conteudo(registros[0]);
        item = 0;
    };
    api->Inicializar();
    ASSERT_TRUE(Pagar(*api));
    // Named after the clock: date, time and milliseconds.
    EXPECT_THAT(registros, ElementsAre("CliSiTef_20250601120000000.pen"));
    // Document, date, time, amount, function code and the name's mark, each one field.
    EXPECT_EQ(registro, "001-000 = VENDA1\r\n"
                        "002-000 = 20250601\r\n"
                        "003-000 = 120000\r\n"
                        "004-000 = 12,34\r\n"
                        "005-000 = 2\r\n"
                        "006-000 = 20250601120000000\r\n");
    // Gone once the payment is confirmed.
    EXPECT_THAT(testsupport::ArquivosTEF(pasta.file("tef"), "CliSiTef_*.pen"), ::testing::IsEmpty());
}

// What a start does with a record that a run which died left behind.
struct RegistroDeixado {
    // Suffix of the generated test name.
    const char* nome;
    bool respostaGravada;            // the function's response is stored (it carries the record's mark)
    bool outraPendente;              // another function of the same document is stored, pending
    const char* finalizacao;         // the one call the start makes, or none
    std::vector<std::string> ledger; // the host's lines afterwards
};
// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const RegistroDeixado& caso, std::ostream* os) {
    *os << caso.nome;
}
// Runs IsSettledOnceAndGoes once per RegistroDeixado value.
class RegistroNoInicio : public DriverCliSiTef, public ::testing::WithParamInterface<RegistroDeixado> {};

TEST_P(RegistroNoInicio, IsSettledOnceAndGoes) {
    const RegistroDeixado& caso = GetParam();
    Cenario(std::string("[function]\n") + CamposAprovada);
    // Either flag needs an approved payment, stored as Ovra_000.tef and pending.
    if (caso.outraPendente || caso.respostaGravada) {
        auto api = Criar(false);
        api->Inicializar();
        ASSERT_TRUE(Pagar(*api));
    }
    // A stored response carries 899-105 = 20250601120000000, so only that mark ties the record to
    // it; the other mark matches no response.
    const std::string marca = caso.respostaGravada ? "20250601120000000" : "20250601115500123";
    if (!caso.respostaGravada) {
        // The host approved the function of the record; the run died before storing its response.
        std::ofstream(pasta.file("ledger.txt"), std::ios::app) << "P|VENDA1|2|12,34|0\n";
    }
    platform::CreateDirectories(pasta.file("tef"));
    // The record as a run leaves it before starting the function, with time 115500.
    std::ofstream(pasta.file("tef/CliSiTef_" + marca + ".pen"), std::ios::binary)
        << "001-000 = VENDA1\r\n002-000 = 20250601\r\n003-000 = 115500\r\n004-000 = 12,34\r\n"
           "005-000 = 2\r\n006-000 = "
        << marca << "\r\n";
    Cenario(""); // the ledger as the host left it

    // Two starts: the second must find nothing left to settle.
    for (int vez = 0; vez < 2; ++vez)
        Criar()->Inicializar();
    // An empty finalizacao means that no FinalizaFuncao call may happen.
    if (*caso.finalizacao != '\0')
        EXPECT_THAT(Transcricao("FinalizaFuncao"), ElementsAre(caso.finalizacao));
    else
        EXPECT_THAT(Transcricao("FinalizaFuncao"), ::testing::IsEmpty());
    EXPECT_EQ(Ledger(), caso.ledger);
    EXPECT_THAT(testsupport::ArquivosTEF(pasta.file("tef"), "CliSiTef_*.pen"), ::testing::IsEmpty());
    // When another payment of the same document was pending, its file is marked as undone along
    // with the record.
    if (caso.outraPendente) {
        EXPECT_THAT(Conteudo("Ovra_000.tef"), HasSubstr("899-002 = S\r\n")) << "recorded as undone";
    }
}

// SemResposta undoes with the record's time 115500; ComRespostaGravada confirms the stored
// payment; ComOutraPendenteDoMesmoDocumento undoes once, leaving two D lines.
INSTANTIATE_TEST_SUITE_P(
    , RegistroNoInicio,
    ::testing::Values(
        RegistroDeixado{"SemResposta",
                        false,
                        false,
                        "FinalizaFuncaoSiTefInterativo(0, VENDA1, 20250601, 115500, ) = 0 undone",
                        {"D|VENDA1|2|12,34|1"}},
        // Stored and pending: the start's usual handling confirms it, and the record only goes.
        RegistroDeixado{"ComRespostaGravada",
                        true,
                        false,
                        "FinalizaFuncaoSiTefInterativo(1, VENDA1, 20250601, 115959, ) = 0 confirmed",
                        {"C|VENDA1|2|12,34|1"}},
        // The library finalises a document whole: the stored one is undone with it, and says so.
        RegistroDeixado{"ComOutraPendenteDoMesmoDocumento",
                        false,
                        true,
                        "FinalizaFuncaoSiTefInterativo(0, VENDA1, 20250601, 115959, ) = 0 undone",
                        {"D|VENDA1|2|12,34|1", "D|VENDA1|2|12,34|1"}}),
    [](const auto& info) { return std::string(info.param.nome); });
