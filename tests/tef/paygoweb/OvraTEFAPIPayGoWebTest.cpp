// First, alone: the header must compile by itself.
#include "tef/paygoweb/OvraTEFAPIPayGoWeb.h"

#include "PGWebSimulada.h"
#include "platform/FileSystem.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TEFAPIDeTeste.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// The component's enumerations by their names in the events written down, so that expectations read
// as the code does.
std::string Nome(TOvraTEFAPITela tela) {
    // The screen value is used as the index into this table, so 1 prints "telaOperador". Any value
    // outside 0..2 falls back to its decimal text, so an unexpected screen still shows up in an
    // event instead of reading past the table.
    static const char* const nomes[] = {"telaTodas", "telaOperador", "telaCliente"};
    return tela >= 0 && tela < static_cast<int>(std::size(nomes)) ? nomes[tela] : std::to_string(tela);
}
// This works like the screen version, over seven names. For example, 6 prints "opapiLeituraQRCode"
// and 9 prints "9", so an unlisted operation still appears in the "espera" events.
std::string Nome(TOvraTEFAPIOperacaoAPI operacao) {
    static const char* const nomes[] = {"opapiFluxoAPI",        "opapiAguardaUsuario",  "opapiPinPad",
                                        "opapiPinPadLerCartao", "opapiPinPadDigitacao", "opapiRemoveCartao",
                                        "opapiLeituraQRCode"};
    return operacao >= 0 && operacao < static_cast<int>(std::size(nomes)) ? nomes[operacao]
                                                                          : std::to_string(operacao);
}

// Holds what QuandoFinalizarOperacao reported for one operation, kept in call order so tests can
// index the first or last finalisation.
struct Finalizacao {
    bool sucesso;
    std::string texto;
};

// The TEF API with the PayGo Web driver over the stand-in, and an application that writes down what
// it is asked.
class DriverPayGoWeb : public ::testing::Test {
protected:
    // Tests call this again in the middle of a run, as at 727 and 971, to change what the library
    // answers from then on. The counts that follow such a call take only the calls made after it.
    void Cenario(const std::string& texto) { simulada.Cenario(texto); }

    // With a call's opening text, such as "PW_iConfirmation(", the tests get only those calls.
    // With the default empty text they get every recorded call, in the order made.
    std::vector<std::string> Transcricao(const std::string& inicio = "") const {
        return simulada.Transcricao(inicio);
    }

    // The calls of the last transaction of the given operation, from its PW_iNewTransac on.
    std::vector<std::string> TranscricaoDesde(const std::string& novaTransacao) const {
        // rfind(prefix, 0) == 0 tests whether a line starts with the prefix. Searching from the
        // end finds the last matching line, so an earlier transaction of the same operation is
        // skipped.
        const auto t = Transcricao();
        auto it = std::find_if(t.rbegin(), t.rend(),
                               [&](const std::string& l) { return l.rfind(novaTransacao, 0) == 0; });
        // it.base() points one past the element the reverse iterator names, so std::prev gives the
        // matching line itself. The result runs from that PW_iNewTransac line to the end. It is
        // empty when no line matches.
        return it == t.rend() ? std::vector<std::string>{}
                              : std::vector<std::string>(std::prev(it.base()), t.end());
    }

    // By default the API processes pending files at start, confirms on its own, and confirms
    // pending transactions. Tests that must leave an approval unconfirmed pass false for the
    // second argument.
    std::unique_ptr<TOvraTEFAPI>
    Criar(TOvraTEFTratamentoTransacaoInicializacao inicio = tefopiProcessarPendentes,
          bool confirmarAutomaticamente = true,
          TOvraTEFTratamentoTransacaoPendente pendente = tefpenConfirmar) {
        auto api =
            testsupport::NovaTEFAPI(log, pasta.file("tef"), inicio, pendente, confirmarAutomaticamente);
        // These three values come back as the AUTNAME, AUTVER and AUTDEV parameters that the first
        // test expects, so changing them changes that expectation.
        api->DadosAutomacao().SetNomeAplicacao("Quendo");
        api->DadosAutomacao().SetVersaoAplicacao("1.0");
        api->DadosAutomacao().SetNomeSoftwareHouse("Ovra");
        // The model must be set before TEF() is cast. The reference dynamic_cast throws
        // std::bad_cast if the driver is not the PayGo Web class.
        api->SetModelo(tefApiPayGoWeb);
        auto& driver = dynamic_cast<TOvraTEFAPIClassPayGoWeb&>(api->TEF());
        driver.TEFPayGoAPI().SetPathLib(PastaBiblioteca());
        // The driver keeps this address. relogio is a fixture member, so it outlives every api a
        // test creates inside its body.
        driver.TEFPayGoAPI().SetRelogio(&relogio);

        // Each handler appends one line to eventos in the exact form the expectations compare.
        // Empty texts are dropped, so a message being cleared adds no event. The third argument is
        // ignored.
        api->QuandoExibirMensagem = [this](const std::string& texto, TOvraTEFAPITela tela, std::int32_t) {
            if (!texto.empty())
                eventos.push_back("mensagem " + Nome(tela) + " " + texto);
        };
        // The line holds the title followed by every option in brackets, as in "menu FORMA DE
        // PAGAMENTO [A VISTA] [PARCELADO]". The answer is itemMenu, which defaults to 0, the first
        // option.
        api->QuandoPerguntarMenu = [this](const std::string& titulo, const std::vector<std::string>& opcoes,
                                          std::int32_t& item) {
            std::string linha = "menu " + titulo;
            for (const auto& o : opcoes)
                linha += " [" + o + "]";
            eventos.push_back(linha);
            item = itemMenu;
        };
        // Answers are taken from the front of respostas in order. Once the list is empty the field
        // is cancelled, so a test that queues too few answers sees the operation cancelled rather
        // than blocked. The second bool is left as given.
        api->QuandoPerguntarCampo = [this](const TOvraTEFAPIDefinicaoCampo& d, std::string& resposta, bool&,
                                           bool& cancelado) {
            eventos.push_back("campo " + d.TituloPergunta);
            if (respostas.empty()) {
                cancelado = true;
                return;
            }
            resposta = respostas.front();
            respostas.erase(respostas.begin());
        };
        // Every wait gets the same answer. Setting cancelarEspera makes the first wait end the
        // operation.
        api->QuandoEsperarOperacao = [this](TOvraTEFAPIOperacaoAPI operacao, bool& cancelar) {
            eventos.push_back("espera " + Nome(operacao));
            cancelar = cancelarEspera;
        };
        // Every call is recorded, including one with empty data. The tests read that empty entry
        // as the code being cleared, so "shown then cleared" is {data, ""}.
        api->QuandoExibirQRCode = [this](const std::string& dados) { qrcodes.push_back(dados); };
        // Only Sucesso and TextoEspecialOperador are copied, so tests compare the host's or the
        // driver's message without holding on to the response.
        api->QuandoFinalizarOperacao = [this](TOvraTEFResp& resp) {
            finalizacoes.push_back({resp.Sucesso, resp.TextoEspecialOperador});
        };
        return api;
    }

    // Both helpers work on the "tef" subfolder, where the driver stores one file per response,
    // such as Ovra_000.tef.
    std::vector<std::string> ArquivosTEF() const { return testsupport::ArquivosTEF(pasta.file("tef")); }
    std::string Conteudo(const std::string& arquivo) const {
        return testsupport::ConteudoArquivo(pasta.file("tef") + "/" + arquivo);
    }

    // pasta is declared before simulada because members are initialised in declaration order, and
    // simulada is built from pasta.path().
    testsupport::TempDir pasta;
    PGWebSimulada simulada{pasta.path()};
    // Stands still: the PIN-pad's "nothing yet" costs no time.
    testsupport::FixedClock relogio{*platform::EncodeDateTime(2025, 6, 1, 12, 0, 0),
                                    testsupport::FixedClock::NaoInstalar};
    // Receives the driver's log lines. Several tests search it for one exact line, including its
    // leading spaces.
    std::vector<std::string> log;
    std::vector<std::string> eventos;
    std::vector<std::string> respostas;
    std::vector<std::string> qrcodes;
    std::vector<Finalizacao> finalizacoes;
    // The item every menu answers. 0 picks the first option offered.
    std::int32_t itemMenu = 0;
    bool cancelarEspera = false;
};

// An approved credit sale, as the host answers it.
const char* const VendaAprovada = "result.50 = 00042\n"
                                  "result.53 = REDE\n"
                                  "result.54 = LOJA\\xC71\n"
                                  "result.66 = APROVADA\n"
                                  "result.67 = 1\n"
                                  "result.68 = LOC42\n"
                                  "result.69 = 123456\n"
                                  "result.70 = AUT99\n"
                                  "result.37 = 1999\n";

TEST_F(DriverPayGoWeb, AnApprovedCreditSaleWithMenuPinAndCardRemoval) {
    // The scenario runs three capture steps before the approval: a two-option menu, a PIN-pad step
    // whose events show a text, report "nothing" and then finish, and a PIN-pad step asking for
    // the card to be removed.
    Cenario(std::string("[transaction]\n"
                        "expect.59 = 1\n"
                        "step = capture\n"
                        "record = 59 1\n"
                        "rec.szPrompt = FORMA DE PAGAMENTO\n"
                        "rec.bNumOpcoesMenu = 2\n"
                        "rec.vszTextoMenu.0 = A VISTA\n"
                        "rec.vszValorMenu.0 = 1\n"
                        "rec.vszTextoMenu.1 = PARCELADO\n"
                        "rec.vszValorMenu.1 = 2\n"
                        "step = capture\n"
                        "record = 0 6\n"
                        "ppevents = display:DIGITE A SENHA;nothing;0\n"
                        "step = capture\n"
                        "record = 0 13\n"
                        "ppevents = display:RETIRE O CARTAO;0\n"
                        "step = 0\n") +
            VendaAprovada);
    // eventos is cleared after Inicializar, so only the sale's events are compared below.
    auto api = Criar();
    api->Inicializar();
    eventos.clear();

    EXPECT_TRUE(
        api->EfetuarPagamento("42", platform::Currency::FromCents(1999), tefmpCartao, {teftcCredito}));

    // Only the AddParam calls of the last sale are kept. Their order matters, because the vector
    // is compared whole.
    std::vector<std::string> parametros;
    for (const auto& l : TranscricaoDesde(NewTransac(PWOPER_SALE)))
        if (l.rfind("PW_iAddParam(", 0) == 0)
            parametros.push_back(l);
    // FromCents(1999) reaches the library as TOTAMNT "1999" with CURREXP "2", which is two decimal
    // places. The credit card kind is sent as CARDTYPE "1".
    EXPECT_EQ(parametros, (std::vector<std::string>{
                              AddParam(PWINFO_AUTNAME, "Quendo"),
                              AddParam(PWINFO_AUTVER, "1.0"),
                              AddParam(PWINFO_AUTDEV, "Ovra"),
                              AddParam(PWINFO_AUTCAP, "396"),
                              AddParam(PWINFO_MERCHADDDATA4, "OvraTEFPGWebAPI 1.0.1"),
                              AddParam(PWINFO_FISCALREF, "42"),
                              AddParam(PWINFO_CURREXP, "2"),
                              AddParam(PWINFO_TOTAMNT, "1999"),
                              AddParam(PWINFO_CURRENCY, "986"),
                              AddParam(PWINFO_PAYMNTTYPE, "1"),
                              AddParam(PWINFO_CARDTYPE, "1"),
                              AddParam(PWINFO_FINTYPE, "1"),
                          }));
    // The driver shows its own "REMOVER O CARTAO" before the PIN-pad's "RETIRE O CARTAO". The read
    // step's "nothing" and final result each add a wait.
    EXPECT_EQ(eventos, (std::vector<std::string>{
                           "menu FORMA DE PAGAMENTO [A VISTA] [PARCELADO]",
                           "mensagem telaTodas DIGITE A SENHA",
                           "espera opapiPinPadLerCartao",
                           "espera opapiPinPadLerCartao",
                           "mensagem telaTodas REMOVER O CARTAO",
                           "mensagem telaTodas RETIRE O CARTAO",
                           "espera opapiRemoveCartao",
                       }));
    // The request number goes back exactly as the host gave it, leading zeros and all.
    EXPECT_EQ(Transcricao("PW_iConfirmation("),
              (std::vector<std::string>{"PW_iConfirmation(" + std::to_string(PWCNF_CNF_AUTO) +
                                        ", 00042, LOC42, 123456, LOJA\\xC71, REDE) = 0 confirmed"}));
    // Exactly one finalisation is expected: automatic confirmation must not report the sale a
    // second time.
    ASSERT_EQ(finalizacoes.size(), 1u);
    EXPECT_TRUE(finalizacoes[0].sucesso);
    EXPECT_EQ(finalizacoes[0].texto, "APROVADA");

    // With automatic confirmation the stored file stays after the sale, marked 899-001 = S.
    ASSERT_EQ(ArquivosTEF(), (std::vector<std::string>{"Ovra_000.tef"}));
    // Each result is written as a three-digit code, a dash and a three-digit sequence, with CRLF
    // line ends, in ascending key order. result.37 was last in the scenario but 037-000 comes
    // right after 000-000.
    EXPECT_EQ(Conteudo("Ovra_000.tef"), "000-000 = 0\r\n"
                                        "037-000 = 1999\r\n"
                                        "050-000 = 00042\r\n"
                                        "053-000 = REDE\r\n"
                                        "054-000 = LOJA\\xC71\r\n"
                                        "066-000 = APROVADA\r\n"
                                        "067-000 = 1\r\n"
                                        "068-000 = LOC42\r\n"
                                        "069-000 = 123456\r\n"
                                        "070-000 = AUT99\r\n"
                                        "899-001 = S\r\n"
                                        "899-100 = CRT\r\n"
                                        // the sale it was made for, which this library does not hand back
                                        "899-102 = 42\r\n");
}

// One case of a pending sale found at start: the policy applied, the confirmation code expected in
// the transcript, and whether the sale ends up undone.
struct Queda {
    TOvraTEFTratamentoTransacaoPendente tratamento;
    const char* confirmacao;
    bool estornada;
};

class DriverPayGoWebQueda : public DriverPayGoWeb, public ::testing::WithParamInterface<Queda> {};

// The first api is destroyed inside the inner scope without confirming, which leaves a stored file
// with no 899-001 key. The second api then meets that file at start.
TEST_P(DriverPayGoWebQueda, APaymentLeftPendingByACrashIsFinalisedOnceAtTheNextStart) {
    Cenario(std::string("[transaction]\nstep = 0\n") + VendaAprovada);
    {
        auto api = Criar(tefopiProcessarPendentes, false);
        api->Inicializar();
        ASSERT_TRUE(
            api->EfetuarPagamento("42", platform::Currency::FromCents(1999), tefmpCartao, {teftcCredito}));
        // Gone before anyone confirmed: the file and the host's ledger are all that is left.
    }
    // Nothing was confirmed in the first run, so the stored file and the host's ledger still hold
    // the sale as pending.
    EXPECT_TRUE(Transcricao("PW_iConfirmation(").empty());
    ASSERT_EQ(ArquivosTEF(), (std::vector<std::string>{"Ovra_000.tef"}));
    EXPECT_EQ(Conteudo("Ovra_000.tef").find("899-001"), std::string::npos);

    // Whichever way the policy resolves the pending sale, the file gains 899-001 = S. It gains
    // 899-002 = S only when the sale was undone.
    auto api = Criar(tefopiProcessarPendentes, true, GetParam().tratamento);
    api->Inicializar();
    EXPECT_EQ(Transcricao("PW_iConfirmation("),
              (std::vector<std::string>{std::string("PW_iConfirmation(") + GetParam().confirmacao +
                                        ", 00042, LOC42, 123456, LOJA\\xC71, REDE) = 0 " +
                                        (GetParam().estornada ? "undone" : "confirmed")}));
    const std::string conteudo = Conteudo("Ovra_000.tef");
    EXPECT_NE(conteudo.find("899-001 = S\r\n"), std::string::npos);
    EXPECT_EQ(conteudo.find("899-002 = S\r\n") != std::string::npos, GetParam().estornada);

    // A later operation sends no second confirmation, so the pending sale is settled once, at the
    // start.
    EXPECT_TRUE(api->EfetuarAdministrativa(tefopTesteComunicacao, "42"));
    EXPECT_EQ(Transcricao("PW_iConfirmation(").size(), 1u);
}

// The name generator gives each case a readable test name from its estornada flag.
INSTANTIATE_TEST_SUITE_P(ConfirmarOuEstornar, DriverPayGoWebQueda,
                         ::testing::Values(Queda{tefpenConfirmar, "12833", false},
                                           Queda{tefpenEstornar, "536881", true}),
                         [](const auto& info) { return info.param.estornada ? "Estorno" : "Confirmacao"; });

TEST_F(DriverPayGoWeb, AStoredPaymentHoldsNoCardSecretOrPasswordAndStillConfirms) {
    // A typed card with its expiry, a security code typed hidden, the manager's password: the host
    // hands all of them back among the results, with the PIN-pad's password too.
    Cenario(std::string("[transaction]\n"
                        "step = capture\n"
                        "record = 0 3\n"
                        "rec.ulTipoEntradaCartao = 1\n"
                        "rec.szPrompt = DIGITE O CARTAO\n"
                        "step = capture\n"
                        "record = 240 2\n"
                        "rec.szPrompt = CODIGO DE SEGURANCA\n"
                        "rec.bOcultarDadosDigitados = 1\n"
                        "step = capture\n"
                        "record = 245 17\n"
                        "step = capture\n"
                        "record = 241 2\n"
                        "rec.szPrompt = CARTAO DO PORTADOR\n"
                        "rec.bValidacaoDado = 2\n"
                        "step = 0\n"
                        "result.193 = 4111111111111111\n"
                        "result.194 = 1230\n"
                        "result.240 = 737\n"
                        "result.245 = SENHA4321\n"
                        "result.246 = TECNICA55\n"
                        "result.3 = PPP9876\n"
                        "result.241 = 5555666677778884\n"
                        "result.75 = VISA\n"
                        "result.84 = CARTAO 4111111111111111\n") +
            VendaAprovada);
    {
        auto api = Criar(tefopiProcessarPendentes, false);
        api->Inicializar();
        // There is one answer per question in capture order. The typed card asks for number and
        // expiry, so four capture steps take five answers.
        respostas = {"4111111111111111", "1230", "737", "SENHA4321", "5555666677778884"};
        ASSERT_TRUE(
            api->EfetuarPagamento("42", platform::Currency::FromCents(1999), tefmpCartao, {teftcCredito}));
        const TOvraTEFResp& u = api->UltimaRespostaTEF();
        // The 16-digit number keeps its first six and last four digits: "411111" + "******" +
        // "1111".
        EXPECT_EQ(u.BIN, "411111******1111");
        EXPECT_EQ(u.NFCeSAT().UltimosQuatroDigitos, "1111");
        // The expiry came back among the results, yet the response exposes none.
        EXPECT_EQ(u.NFCeSAT().DataExpiracao, "");
        // Killed before anyone confirmed: the file is all there is.
    }
    ASSERT_EQ(ArquivosTEF(), (std::vector<std::string>{"Ovra_000.tef"}));
    const std::string bytes = Conteudo("Ovra_000.tef");
    for (const char* segredo : {"5555666677778884", "1230", "737", "SENHA4321", "TECNICA55", "PPP9876"})
        EXPECT_EQ(bytes.find(segredo), std::string::npos) << segredo << " in\n" << bytes;
    // These keys must not be stored at all, not even masked. The leading "\n" anchors each key at
    // a line start so it cannot match inside a value.
    for (const char* chave : {"\n003-000", "\n194-000", "\n240-000", "\n245-000", "\n246-000"})
        EXPECT_EQ(bytes.find(chave), std::string::npos) << chave;
    // The two card numbers are kept under their own keys, masked the same way as the BIN.
    EXPECT_NE(bytes.find("\n193-000 = 411111******1111\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\n241-000 = 555566******8884\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\n075-000 = VISA\r\n"), std::string::npos);
    // The receipt is the library's own printing, and stays as it printed it.
    EXPECT_NE(bytes.find("\n084-000 = CARTAO 4111111111111111\r\n"), std::string::npos);

    // The restart confirms the stored file with CNF_MANU_AUT rather than CNF_AUTO, using only the
    // fields that were stored.
    auto api = Criar();
    api->Inicializar();
    EXPECT_EQ(Transcricao("PW_iConfirmation("),
              (std::vector<std::string>{"PW_iConfirmation(" + std::to_string(PWCNF_CNF_MANU_AUT) +
                                        ", 00042, LOC42, 123456, LOJA\\xC71, REDE) = 0 confirmed"}));
    // The reloaded response still has the masked BIN and the receipt as one line.
    ASSERT_EQ(api->RespostasTEF().Count(), 1);
    EXPECT_EQ(api->RespostasTEF().Items(0).BIN, "411111******1111");
    EXPECT_EQ(api->RespostasTEF().Items(0).ImagemComprovante1aVia(),
              (std::vector<std::string>{"CARTAO 4111111111111111"}));
}

TEST_F(DriverPayGoWeb, AStoredFileWithTwoTransactionsLinesConfirmsTheFirstOnesWhole) {
    Cenario(std::string("[transaction]\nstep = 0\n") + VendaAprovada);
    {
        auto api = Criar(tefopiProcessarPendentes, false);
        api->Inicializar();
        ASSERT_TRUE(api->EfetuarPagamento("42", platform::Currency::FromCents(1999)));
    }
    ASSERT_EQ(ArquivosTEF(), (std::vector<std::string>{"Ovra_000.tef"}));
    // Another transaction's lines pasted after the stored ones. The record used to take each field
    // from the line that sorts last and the lookups from the one that sorts first: a request number
    // of one transaction sent with the references of the other.
    {
        // The file is opened in binary append mode, so the CRLF endings are written as given and
        // the stored lines stay first.
        std::ofstream f(pasta.file("tef") + "/Ovra_000.tef", std::ios::binary | std::ios::app);
        f << "050-000 = 00099\r\n068-000 = LOC99\r\n069-000 = 999999\r\n054-000 = LOJA9\r\n";
    }
    auto api = Criar();
    api->Inicializar();
    // Every field of the confirmation comes from the first set of lines (00042, LOC42, 123456),
    // none from the appended 00099/LOC99/999999 lines.
    EXPECT_EQ(Transcricao("PW_iConfirmation("),
              (std::vector<std::string>{"PW_iConfirmation(" + std::to_string(PWCNF_CNF_MANU_AUT) +
                                        ", 00042, LOC42, 123456, LOJA\\xC71, REDE) = 0 confirmed"}));
}

TEST_F(DriverPayGoWeb, ADeclineIsAResultWithTheHostsMessage) {
    // A negative step ends the transaction as refused, with result.66 as the host's message.
    Cenario("[transaction]\nstep = -2596\nresult.66 = TRANSACAO NEGADA\n");
    auto api = Criar();
    api->Inicializar();
    EXPECT_FALSE(
        api->EfetuarPagamento("42", platform::Currency::FromCents(1999), tefmpCartao, {teftcCredito}));
    ASSERT_EQ(finalizacoes.size(), 1u);
    EXPECT_FALSE(finalizacoes[0].sucesso);
    EXPECT_EQ(finalizacoes[0].texto, "TRANSACAO NEGADA");
    EXPECT_EQ(api->UltimaRespostaTEF().TextoEspecialOperador, "TRANSACAO NEGADA");
    // A refusal sends no confirmation and stores no file.
    EXPECT_TRUE(Transcricao("PW_iConfirmation(").empty());
    EXPECT_TRUE(ArquivosTEF().empty());
}

TEST_F(DriverPayGoWeb, ACancelFromTheWaitAbortsAndUndoes) {
    // The during.* values are present while the PIN-pad step runs. They are the only source of the
    // request and reference fields that the undo sends.
    Cenario("[transaction]\n"
            "step = capture\n"
            "record = 0 6\n"
            "ppevents = display:DIGITE A SENHA;nothing;nothing;0\n"
            "during.50 = 00077\n"
            "during.67 = 1\n"
            "during.68 = LOC77\n"
            "during.69 = 777\n"
            "during.116 = OPERACAO CANCELADA\n"
            "during.117 = CANCELADA\n");
    auto api = Criar();
    api->Inicializar();
    // The first wait is answered with cancel, so the PIN-pad step is aborted before its remaining
    // polls.
    cancelarEspera = true;
    EXPECT_FALSE(
        api->EfetuarPagamento("42", platform::Currency::FromCents(1999), tefmpCartao, {teftcCredito}));

    EXPECT_EQ(Transcricao("PW_iPPAbort(").size(), 1u);
    // The PIN-pad shows during.117, and the undo carries 00077, LOC77 and 777 with empty trailing
    // fields, because no result.54 or result.53 was given.
    EXPECT_EQ(Transcricao("PW_iPPDisplay("), (std::vector<std::string>{"PW_iPPDisplay(CANCELADA) = 0"}));
    EXPECT_EQ(Transcricao("PW_iConfirmation("),
              (std::vector<std::string>{"PW_iConfirmation(" + std::to_string(PWCNF_REV_ABORT) +
                                        ", 00077, LOC77, 777, , ) = 0 undone"}));
    // The stored return code is trimmed before comparing, so only its digits have to equal
    // PWRET_CANCEL.
    EXPECT_EQ(platform::Trim(api->UltimaRespostaTEF().LeInformacao(PWINFO_RET, 0).AsString()),
              std::to_string(PWRET_CANCEL));
    ASSERT_EQ(finalizacoes.size(), 1u);
    EXPECT_FALSE(finalizacoes[0].sucesso);
    // The operator's text comes from during.116.
    EXPECT_EQ(finalizacoes[0].texto, "OPERACAO CANCELADA");
    // The wait was asked once: the cancel ended it.
    EXPECT_EQ(std::count(eventos.begin(), eventos.end(), "espera opapiPinPadLerCartao"), 1);
}

TEST_F(DriverPayGoWeb, ARefusedParameterFailsThePaymentAndTheNextOneWorks) {
    // The first transaction refuses the AddParam for code 37. The second one approves.
    Cenario(std::string("[transaction]\naddparam.37 = -2499\n[transaction]\nstep = 0\n") + VendaAprovada);
    auto api = Criar();
    api->Inicializar();
    EXPECT_FALSE(
        api->EfetuarPagamento("42", platform::Currency::FromCents(1999), tefmpCartao, {teftcCredito}));
    ASSERT_EQ(finalizacoes.size(), 1u);
    EXPECT_FALSE(finalizacoes[0].sucesso);
    // The message names the refused parameter and the value sent: 1999 cents, sent as "1999".
    EXPECT_EQ(finalizacoes[0].texto, "Valor 1999 Inválido para parâmetro PWINFO_TOTAMNT");
    // EmTransacao is false after the failure, so the next payment can start instead of being
    // blocked by a half-open transaction.
    EXPECT_FALSE(api->EmTransacao());

    EXPECT_TRUE(
        api->EfetuarPagamento("43", platform::Currency::FromCents(1999), tefmpCartao, {teftcCredito}));
    ASSERT_EQ(finalizacoes.size(), 2u);
    EXPECT_TRUE(finalizacoes[1].sucesso);
}

TEST_F(DriverPayGoWeb, AFailureBeforeTheLibraryRunsNeverShowsThePreviousApproval) {
    Cenario(std::string("[transaction]\nstep = 0\n") + VendaAprovada);
    auto api = Criar();
    api->Inicializar();
    ASSERT_TRUE(
        api->EfetuarPagamento("42", platform::Currency::FromCents(1999), tefmpCartao, {teftcCredito}));

    // A default Currency() is rejected before any library call. Both the throw and the
    // finalisation report it.
    EXPECT_THROW(api->EfetuarPagamento("42", platform::Currency(), tefmpCartao, {teftcCredito}),
                 EOvraTEFAPIErro);
    ASSERT_EQ(finalizacoes.size(), 2u);
    EXPECT_FALSE(finalizacoes[1].sucesso);
    EXPECT_EQ(finalizacoes[1].texto, "Valor do Pagamento inválido");
    // UltimaRespostaTEF no longer shows the first sale's approval.
    EXPECT_FALSE(api->UltimaRespostaTEF().Sucesso);
}

TEST_F(DriverPayGoWeb, AQRCodeIsShownOnceAndClearedOnce) {
    // during.8055 carries the QR data. Two capture steps show the same prompt, and the code must
    // be shown on the first and cleared once, not once per step.
    Cenario(std::string("[transaction]\n"
                        "expect.7969 = 8\n"
                        "during.8055 = 00020101021226QRDADOS\n"
                        "step = capture\n"
                        "record = 0 20\n"
                        "rec.szPrompt = PAGUE COM O CELULAR\n"
                        "step = capture\n"
                        "record = 0 20\n"
                        "rec.szPrompt = PAGUE COM O CELULAR\n"
                        "step = 0\n") +
            VendaAprovada);
    auto api = Criar();
    api->Inicializar();
    // tefmpCarteiraVirtual uses the QR path. The fixture's handler records the code in qrcodes.
    EXPECT_TRUE(api->EfetuarPagamento("42", platform::Currency::FromCents(1999), tefmpCarteiraVirtual));
    EXPECT_EQ(qrcodes, (std::vector<std::string>{"00020101021226QRDADOS", ""}));
    EXPECT_EQ(std::count(eventos.begin(), eventos.end(), "espera opapiLeituraQRCode"), 2);
    EXPECT_EQ(std::count(eventos.begin(), eventos.end(), "mensagem telaCliente PAGUE COM O CELULAR"), 2);
}

// While a QR code is on show the library answers "nothing yet" until the customer has paid: each of
// those polls is a wait the operator may end, and ending it aborts at once. Before any QR code, a
// "nothing yet" is only polled again.
TEST_F(DriverPayGoWeb, EachNothingYetUnderAQRCodeIsAWaitTheOperatorMayEnd) {
    // One "nothing" comes before any QR code, then the display step, then three "nothing" under
    // the code, then the approval: six PW_iExecTransac calls in all.
    const std::string cenario = std::string("[transaction]\n"
                                            "during.8055 = 00020101021226QRDADOS\n"
                                            "step = nothing\n"
                                            "step = capture\n"
                                            "record = 0 20\n"
                                            "step = nothing\n"
                                            "step = nothing\n"
                                            "step = nothing\n"
                                            "step = 0\n") +
                                VendaAprovada;
    // Trace for case 2: wait 1 comes from the display and wait 2 from the first "nothing". Wait 3
    // is cancelled, so the execs are nothing, capture, nothing, nothing: four.
    const struct {
        int cancelarNaEspera; // 0: never
        bool aprovada;
        int esperas, execucoes;
    } casos[] = {
        {0, true, 4, 6},  // the display's own wait, then one per "nothing yet" under the code
        {3, false, 3, 4}, // ended at the second "nothing yet": no poll after the abort
    };
    for (const auto& c : casos) {
        // SCOPED_TRACE labels every failure with the case's cancel index, so one case's failures
        // can be told from the other's.
        SCOPED_TRACE(c.cancelarNaEspera);
        // The scenario is reloaded and qrcodes cleared, so each case starts from the first step
        // with no earlier codes.
        Cenario(cenario);
        qrcodes.clear();
        auto api = Criar();
        int esperas = 0;
        // This replaces the fixture's wait handler. It captures c and esperas by reference, which
        // stays valid because api is destroyed at the end of the same iteration.
        api->QuandoEsperarOperacao = [&](TOvraTEFAPIOperacaoAPI operacao, bool& cancelar) {
            EXPECT_EQ(operacao, opapiLeituraQRCode);
            // cancelarNaEspera 0 never equals a count that starts at 1, so case 1 never cancels.
            cancelar = ++esperas == c.cancelarNaEspera;
        };
        api->Inicializar();
        EXPECT_EQ(api->EfetuarPagamento("42", platform::Currency::FromCents(1999), tefmpCarteiraVirtual),
                  c.aprovada);
        EXPECT_EQ(esperas, c.esperas);
        // The sale's polls, after the version asked for at the start.
        const auto transcricao = Transcricao();
        // Counting from the sale's opening call skips the calls Inicializar made.
        const auto venda = std::find_if(transcricao.begin(), transcricao.end(), [](const std::string& l) {
            return l.starts_with("PW_iNewTransac(33)");
        });
        EXPECT_EQ(std::count_if(venda, transcricao.end(),
                                [](const std::string& l) { return l.starts_with("PW_iExecTransac("); }),
                  c.execucoes);
        // Only a cancelled wait aborts the PIN-pad. An approval sends no PW_iPPAbort.
        EXPECT_EQ(Transcricao("PW_iPPAbort(").size(), c.aprovada ? 0u : 1u);
        EXPECT_EQ(qrcodes, (std::vector<std::string>{"00020101021226QRDADOS", ""})) << "shown, then cleared";
    }
}

// Each stored operation of an earlier run, as the host approved it.
std::string Aprovada(const std::string& n) {
    // For n = "11" this gives request 00011, reference LOC11, NSU 111 and amount 1000. Later
    // expectations rely on these three values.
    return "step = 0\nresult.50 = 000" + n +
           "\nresult.53 = REDE\nresult.54 = LOJA1\nresult.66 = APROVADA\n"
           "result.67 = 1\nresult.68 = LOC" +
           n + "\nresult.69 = " + n + "1\nresult.37 = 1000\n";
}

// The text of the start-up cancellation's transaction, and whether the host approves it.
struct Inicio {
    const char* cancelamento;
    bool cancelado;
};

class DriverPayGoWebInicio : public DriverPayGoWeb, public ::testing::WithParamInterface<Inicio> {};

TEST_P(DriverPayGoWebInicio, StartingWithCancelOrUndoClearsTheWorkingDirectory) {
    // Three approvals come first, 11, 12 and 13. The fourth transaction is the void, which must
    // carry the first payment's values 111, 00011 and LOC11 under the expected codes.
    Cenario("[transaction]\n" + Aprovada("11") + "[transaction]\n" + Aprovada("12") + "[transaction]\n" +
            Aprovada("13") +
            "[transaction]\n"
            "expect.88 = 111\n"
            "expect.114 = 00011\n"
            "expect.120 = LOC11\n" +
            GetParam().cancelamento);
    {
        // The payment and the administrative operation are confirmed. The second payment (00013)
        // is left pending, so three files remain.
        auto api = Criar(tefopiProcessarPendentes, false);
        api->Inicializar();
        ASSERT_TRUE(api->EfetuarPagamento("7", platform::Currency::FromCents(1000)));
        api->FinalizarTransacao();
        ASSERT_TRUE(api->EfetuarAdministrativa(tefopAdministrativo, "7"));
        api->FinalizarTransacao();
        ASSERT_TRUE(api->EfetuarPagamento("7", platform::Currency::FromCents(1000)));
    }
    ASSERT_EQ(ArquivosTEF().size(), 3u);
    // Only the calls made from the second start on are compared below.
    const auto antes = Transcricao().size();

    auto api = Criar(tefopiCancelarOuEstornar);
    api->Inicializar();

    const auto t = Transcricao();
    std::vector<std::string> depois;
    for (std::size_t i = antes; i < t.size(); ++i)
        if (t[i].rfind("PW_iConfirmation(", 0) == 0 || t[i].rfind(NewTransac(PWOPER_SALEVOID), 0) == 0)
            depois.push_back(t[i]);
    // At start the pending 00013 is undone with REV_PWR_AUT before the confirmed 00011 is voided.
    // The administrative file causes no void.
    std::vector<std::string> esperado{"PW_iConfirmation(" + std::to_string(PWCNF_REV_PWR_AUT) +
                                          ", 00013, LOC13, 131, LOJA1, REDE) = 0 undone",
                                      NewTransac(PWOPER_SALEVOID) + " = 0"};
    // An approved void is confirmed automatically. A refused one sends nothing more.
    if (GetParam().cancelado)
        esperado.push_back("PW_iConfirmation(" + std::to_string(PWCNF_CNF_AUTO) +
                           ", 00014, LOC14, 141, LOJA1, REDE) = 0 confirmed");
    EXPECT_EQ(depois, esperado);

    std::vector<std::string> cabecalhos;
    for (const auto& arquivo : ArquivosTEF()) {
        const std::string c = Conteudo(arquivo);
        // The three letters after "899-100 = " (10 characters) are each file's type. In either
        // case one file remains: CNC when the void was approved, CRT otherwise.
        cabecalhos.push_back(c.substr(c.find("899-100 = ") + 10, 3));
    }
    if (GetParam().cancelado)
        EXPECT_EQ(cabecalhos, (std::vector<std::string>{"CNC"}));
    else
        EXPECT_EQ(cabecalhos, (std::vector<std::string>{"CRT"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cancelamento, DriverPayGoWebInicio,
    ::testing::Values(Inicio{"step = 0\nresult.50 = 00014\nresult.53 = REDE\nresult.54 = LOJA1\nresult.66 = "
                             "CANCELADA\nresult.67 = 1\nresult.68 = LOC14\nresult.69 = 141\n",
                             true},
                      Inicio{"step = -2596\nresult.66 = CANCELAMENTO NEGADO\n", false}),
    [](const auto& info) { return info.param.cancelado ? "Aceito" : "Negado"; });

// The host's ledger counts refunds: an approved cancellation has a line of its own that names the
// payment it voids, pending until confirmed when it asks for a confirmation, final at once otherwise.
TEST_F(DriverPayGoWeb, TheHostsLedgerNamesThePaymentACancellationVoids) {
    // In each case the ledger's last line names the voided payment's NSU 111. The case carrying
    // result.67 = 1 is listed P; the one without it is listed C.
    const struct {
        const char* cancelamento;
        const char* linha;
    } casos[] = {
        {"step = 0\nresult.50 = 00014\nresult.53 = REDE\nresult.54 = LOJA1\nresult.67 = 1\n"
         "result.68 = LOC14\nresult.69 = 141\n",
         "P|00014|LOC14|141|LOJA1|REDE|void:111"},
        {"step = 0\nresult.50 = 00015\nresult.53 = REDE\nresult.68 = LOC15\nresult.69 = 151\n",
         "C|00015|LOC15|151||REDE|void:111"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha);
        const std::string ledger = pasta.file("ledger.txt");
        // Removing the ledger first makes each case start with an empty one, so exactly two lines
        // are expected.
        std::remove(ledger.c_str());
        Cenario("ledger = " + ledger + "\n[transaction]\n" + Aprovada("11") + "[transaction]\n" +
                caso.cancelamento);
        // tefopiNenhum leaves nothing to handle at start. The payment is then confirmed by
        // FinalizarTransacao, so it appears as C.
        auto api = Criar(tefopiNenhum, false);
        api->Inicializar();
        ASSERT_TRUE(api->EfetuarPagamento("7", platform::Currency::FromCents(1000)));
        api->FinalizarTransacao();
        // The original NSU "111" is what the ledger's "void:111" names.
        ASSERT_TRUE(api->CancelarTransacao("111", "", *platform::EncodeDateTime(2025, 5, 4, 13, 14, 15), 10.0,
                                           "LOC11", "REDE"));
        EXPECT_EQ(testsupport::LinhasDoArquivo(ledger),
                  (std::vector<std::string>{"C|00011|LOC11|111|LOJA1|REDE", caso.linha}));
    }
}

TEST_F(DriverPayGoWeb, AnAmountTypedWithTwoDecimalsReachesTheLibraryInCents) {
    const struct {
        const char* digitado;
        const char* enviado;
    } casos[] = {{"12.34", "1234"}, {"1.5", "1.5"}, {"12.345", "12.345"}, {"1234", "1234"}};
    std::string cenario;
    // Each case gets its own transaction, whose expect.37 checks the value sent for that case.
    for (const auto& c : casos)
        cenario +=
            std::string("[transaction]\nstep = capture\nrecord = 37 2\nexpect.37 = ") + c.enviado + "\n";
    Cenario(cenario);
    auto api = Criar();
    api->Inicializar();
    for (const auto& c : casos) {
        // One answer per operation, for the single capture step of code 37.
        respostas = {c.digitado};
        EXPECT_TRUE(api->EfetuarAdministrativa(tefopAdministrativo, "1")) << c.digitado;
    }
}

TEST_F(DriverPayGoWeb, AcceptedCardKindsAddUpToOneCode) {
    // Credit alone was sent as CARDTYPE "1" in the first sale test. With voucher added, the first
    // transaction expects 5 under code 41.
    Cenario("[transaction]\nexpect.41 = 5\nstep = 0\n[transaction]\nstep = 0\n");
    auto api = Criar();
    api->Inicializar();
    EXPECT_TRUE(api->EfetuarPagamento("1", platform::Currency::FromCents(1234), tefmpNaoDefinido,
                                      {teftcCredito, teftcVoucher}));
    EXPECT_TRUE(api->EfetuarPagamento("2", platform::Currency::FromCents(1234)));
    // A payment with no card kinds sends no CARDTYPE parameter at all.
    const auto segunda = TranscricaoDesde(NewTransac(PWOPER_SALE));
    EXPECT_TRUE(std::none_of(segunda.begin(), segunda.end(), [](const std::string& l) {
        return l.rfind("PW_iAddParam(" + std::to_string(PWINFO_CARDTYPE) + ",", 0) == 0;
    }));
}

TEST_F(DriverPayGoWeb, AnAdministrativeCodeOutsideTheOperationsRunsTheMenu) {
    Cenario("");
    auto api = Criar();
    api->Inicializar();
    const struct {
        const char* codigo;
        std::string transacao;
    } casos[] = {{"300", NewTransac(PWOPER_ADMIN) + " = 0"},
                 {"abc", NewTransac(PWOPER_ADMIN) + " = 0"},
                 {"0", NewTransac(PWOPER_NULL) + " = 0"},
                 {"16", NewTransac(PWOPER_REPRINT) + " = 0"}};
    for (const auto& c : casos) {
        EXPECT_TRUE(api->EfetuarAdministrativa(std::string(c.codigo), "1"));
        EXPECT_EQ(Transcricao("PW_iNewTransac(").back(), c.transacao) << c.codigo;
    }
    // The closing operation is sent as PWOPER_SETTLEMNT.
    EXPECT_TRUE(api->EfetuarAdministrativa(tefopFechamento, "1"));
    EXPECT_EQ(Transcricao("PW_iNewTransac(").back(), NewTransac(PWOPER_SETTLEMNT) + " = 0");
}

TEST_F(DriverPayGoWeb, ACancellationWithoutItsFinalisationCodeSendsOnlyTheNetwork) {
    Cenario("[transaction]\nstep = 0\n");
    auto api = Criar();
    api->Inicializar();
    EXPECT_TRUE(api->CancelarTransacao("123", "AUT9", *platform::EncodeDateTime(2025, 5, 4, 13, 14, 15),
                                       12.34, "", "REDE"));
    std::vector<std::string> parametros;
    for (const auto& l : TranscricaoDesde(NewTransac(PWOPER_SALEVOID)))
        if (l.rfind("PW_iAddParam(", 0) == 0)
            parametros.push_back(l);
    ASSERT_GE(parametros.size(), 7u);
    // The seven parameters come last. The date 2025-05-04 13:14:15 becomes "040525" and "131415",
    // 12.34 becomes "1234", and "AUT9" goes out as both AUTH and AUTHCODE.
    EXPECT_EQ(std::vector<std::string>(parametros.end() - 7, parametros.end()),
              (std::vector<std::string>{
                  AddParam(PWINFO_TRNORIGNSU, "123"), AddParam(PWINFO_TRNORIGDATE, "040525"),
                  AddParam(PWINFO_TRNORIGTIME, "131415"), AddParam(PWINFO_TRNORIGAMNT, "1234"),
                  AddParam(PWINFO_TRNORIGAUTH, "AUT9"), AddParam(PWINFO_TRNORIGAUTHCODE, "AUT9"),
                  AddParam(PWINFO_AUTHSYST, "REDE")}));
}

TEST_F(DriverPayGoWeb, APendingTransactionIsPutToTheApplication) {
    // The second transaction lets the restart reach the host, which reports the first sale as
    // still pending.
    Cenario(std::string("[transaction]\nstep = 0\n") + VendaAprovada + "[transaction]\nstep = 0\n");
    {
        auto api = Criar(tefopiNenhum, false);
        api->Inicializar();
        ASSERT_TRUE(api->EfetuarPagamento("42", platform::Currency::FromCents(1999)));
    }
    // The stored files are gone with the crash; the host still remembers.
    for (const auto& arquivo : ArquivosTEF())
        std::remove((pasta.file("tef") + "/" + arquivo).c_str());

    // tefpenPerguntar hands the pending sale to QuandoDetectarTransacaoPendente instead of
    // settling it.
    auto api = Criar(tefopiNenhum, true, tefpenPerguntar);
    std::vector<std::string> perguntas;
    api->QuandoDetectarTransacaoPendente = [&](TOvraTEFResp&, const std::string& mensagem) {
        perguntas.push_back(mensagem);
    };
    api->Inicializar();
    // The new payment fails while the question is open, and no confirmation has been sent.
    EXPECT_FALSE(api->EfetuarPagamento("43", platform::Currency::FromCents(500)));
    // The message joins its lines with CRLF and names the network and the NSU from result.69.
    EXPECT_EQ(perguntas, (std::vector<std::string>{"Transação Pendente.\r\nRede: REDE\r\nNSU: 123456"}));
    EXPECT_TRUE(Transcricao("PW_iConfirmation(").empty());

    // Nothing here records that sale: asked to confirm it, the driver undoes it instead.
    api->ResolverTransacaoPendente(tefstsSucessoManual);
    EXPECT_EQ(Transcricao("PW_iConfirmation("),
              (std::vector<std::string>{"PW_iConfirmation(" + std::to_string(PWCNF_REV_MANU_AUT) +
                                        ", 00042, LOC42, 123456, LOJA\\xC71, REDE) = 0 undone"}));
}

TEST_F(DriverPayGoWeb, OperationsRefusedWithTheirMessages) {
    // userdata answers the PIN-pad data request with return 0 and the digits after the bar.
    Cenario("userdata = 0|987654321\n");
    auto api = Criar();
    auto& driver = dynamic_cast<TOvraTEFAPIClassPayGoWeb&>(api->TEF());
    // Before Inicializar the working directory may be changed, and "" is accepted too.
    driver.SetDiretorioTrabalho(pasta.file("outra"));
    driver.SetDiretorioTrabalho("");
    api->Inicializar();
    EXPECT_THROW_MSG(
        driver.SetDiretorioTrabalho(pasta.file("outra")), EOvraTEFErro,
        "TOvraTEFAPIClassPayGoWeb.DiretorioTrabalho não pode ser modificado após TEF Inicializado");
    // The message lists the three arguments as given, network first.
    EXPECT_THROW_MSG(api->FinalizarTransacao("REDE", "1", "X", tefstsSucessoAutomatico), EOvraTEFErro,
                     "Transação não encontrada [REDE 1 X]");
    EXPECT_THROW_MSG(api->ResolverTransacaoPendente(tefstsSucessoManual), EOvraTEFErro,
                     "Não há transação Pendente");
    EXPECT_THROW_MSG(api->EfetuarPagamento("", platform::Currency::FromCents(100)), EOvraTEFErro,
                     "IdentificadorVenda não pode ser vazio");
    // An empty sale identifier both throws and reports a failed finalisation with the same text.
    EXPECT_FALSE(finalizacoes.back().sucesso);
    EXPECT_EQ(finalizacoes.back().texto, "IdentificadorVenda não pode ser vazio");

    // The 30000 passed in reaches the library as 30, the same timeout divided by 1000.
    EXPECT_EQ(api->ObterDadoPinPad(dpFone, 30000), "987654321");
    EXPECT_EQ(Transcricao("PW_iPPGetUserData(").back(),
              "PW_iPPGetUserData(" + std::to_string(PWDPIN_DIGITE_O_TELEFONE) + ", 8, 9, 30) = 0");
}

TEST_F(DriverPayGoWeb, AQRCodeWithoutItsEventFailsThePayment) {
    Cenario("[transaction]\nduring.8055 = QR\nstep = capture\nrecord = 0 20\n");
    auto api = Criar();
    // With no QR handler the payment fails, and the operator is told the event is missing.
    api->QuandoExibirQRCode = nullptr;
    api->Inicializar();
    EXPECT_FALSE(api->EfetuarPagamento("42", platform::Currency::FromCents(1999), tefmpCarteiraVirtual));
    EXPECT_NE(
        std::find(eventos.begin(), eventos.end(),
                  "mensagem telaOperador Evento QuandoExibirQRCode não foi implementado na sua aplicação"),
        eventos.end());
    // Told the library that QR codes go to the PIN-pad.
    EXPECT_FALSE(Transcricao(AddParam(PWINFO_DSPQRPREF, "1")).empty());
}

TEST_F(DriverPayGoWeb, AConfirmationTheHostNoLongerKnowsIsSettledAndTheOperationGoesOn) {
    Cenario(std::string("[transaction]\nstep = 0\n") + VendaAprovada);
    auto api = Criar(tefopiProcessarPendentes, false);
    api->Inicializar();
    ASSERT_TRUE(api->EfetuarPagamento("42", platform::Currency::FromCents(1999)));
    // The host forgot the transaction: there is nothing left to confirm, and nothing to block on.
    Cenario("[transaction]\nstep = 0\n");
    // The next payment first confirms the earlier one. The host's "does not exist" answer is
    // logged and treated as settled, so the payment goes on.
    EXPECT_TRUE(api->EfetuarPagamento("42", platform::Currency::FromCents(100)));
    EXPECT_EQ(Transcricao("PW_iConfirmation(").size(), 1u);
    EXPECT_EQ(Transcricao("PW_iNewTransac(").size(), 1u);
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "    Transação já resolvida no host: Rede REDE, NSU 123456: A transação informada "
                        "para confirmação não existe ou já foi confirmada anteriormente"),
              log.end());
    // The file is marked confirmed even though the host refused to confirm.
    EXPECT_NE(Conteudo("Ovra_000.tef").find("899-001 = S\r\n"), std::string::npos);
}

// A datum that the log never shows in clear, whatever code the library files it under: what it is
// (how it is captured and checked) decides how it is masked.
struct DadoSigiloso {
    // Used both as the test name and, through PrintTo, as the printed parameter.
    const char* nome;
    std::string cenario;
    std::vector<std::string> digitado;           // the operator's answers, in order
    std::optional<TOvraTEFAPIDadoPinPad> pinPad; // asked of the PIN-pad instead of a payment
    std::vector<std::string> segredos;           // in no line of the log
    std::vector<std::string> linhas;             // in the log, as they are
};

// gtest prints parameters through PrintTo, so failures show only the case's name instead of its
// fields, which include the secrets.
void PrintTo(const DadoSigiloso& caso, std::ostream* os) {
    *os << caso.nome;
}

class DriverPayGoWebSigilo : public DriverPayGoWeb, public ::testing::WithParamInterface<DadoSigiloso> {};

TEST_P(DriverPayGoWebSigilo, TheLogShowsTheDatumMaskedOrOnlyItsLength) {
    const DadoSigiloso& caso = GetParam();
    Cenario(caso.cenario);
    auto api = Criar();
    api->Inicializar();
    // The log is cleared after Inicializar, so only the capture and payment lines are checked.
    log.clear();
    respostas = caso.digitado;
    if (caso.pinPad)
        EXPECT_EQ(api->ObterDadoPinPad(*caso.pinPad, 30000), caso.segredos.front());
    else
        EXPECT_TRUE(api->EfetuarPagamento("42", platform::Currency::FromCents(1999)));
    // A leftover answer would mean a question the test expected was never asked.
    EXPECT_TRUE(respostas.empty()) << "every answer asked for";

    // linha is a copy, so removing the folder text does not change log, which the exact-line
    // search below still reads.
    for (std::string linha : log) {
        // The test's own folder is random text: it could hold a short secret by chance.
        for (std::size_t p; (p = linha.find(pasta.path())) != std::string::npos;)
            linha.erase(p, pasta.path().size());
        for (const auto& segredo : caso.segredos)
            EXPECT_TRUE(linha.find(segredo) == std::string::npos) << "in the log: " << linha;
    }
    // Each expected line must match a whole log line, spaces included.
    for (const auto& linha : caso.linhas)
        EXPECT_TRUE(std::find(log.begin(), log.end(), linha) != log.end()) << "not in the log: " << linha;
}

// Masks keep a card's first six and last four digits ("498765******8769"). Other data keep only
// their length: "11/29" becomes "*****", "0831" becomes "****", a 10-character password becomes 10
// asterisks, and "739" becomes "***".
INSTANTIATE_TEST_SUITE_P(
    Captura, DriverPayGoWebSigilo,
    ::testing::Values(
        // A card number under a code of no meaning, known only by its check digit; the library
        // hands it back among the results.
        DadoSigiloso{"NumeroDeCartaoSobOutroCodigo",
                     std::string("[transaction]\nstep = capture\nrecord = 240 2\nrec.szPrompt = NUMERO\n"
                                 "rec.bValidacaoDado = 2\nstep = 0\nresult.240 = 4987654321098769\n") +
                         VendaAprovada,
                     {"4987654321098769"},
                     std::nullopt,
                     {"4987654321098769"},
                     {"    Resposta: 498765******8769, Valido: False, Cancelado: False",
                      "PW_iAddParam( PWINFO_MERCHADDDATA1, 498765******8769 )",
                      "  PWINFO_MERCHADDDATA1=498765******8769"}},
        // A card typed at the checkout: number and expiry asked under the record's own code.
        DadoSigiloso{"CartaoDigitado",
                     std::string("[transaction]\nstep = capture\nrecord = 0 3\nrec.szPrompt = CARTAO\n"
                                 "rec.ulTipoEntradaCartao = 1\nstep = 0\n") +
                         VendaAprovada,
                     {"5357914680246808", "11/29"},
                     std::nullopt,
                     {"5357914680246808", "11/29", "1129"},
                     {"    Resposta: 535791******6808, Valido: False, Cancelado: False",
                      "    Resposta: *****, Valido: False, Cancelado: False",
                      "PW_iAddParam( PWINFO_CARDFULLPAN, 535791******6808 )",
                      "PW_iAddParam( PWINFO_CARDEXPDATE, **** )"}},
        // An expiry known by its month/year check alone.
        DadoSigiloso{"VencimentoSobOutroCodigo",
                     std::string("[transaction]\nstep = capture\nrecord = 241 2\nrec.szPrompt = VALIDADE\n"
                                 "rec.bValidacaoDado = 4\nrec.szValorInicial = 0731\nstep = 0\n") +
                         VendaAprovada,
                     {"0831"},
                     std::nullopt,
                     {"0831", "0731"},
                     {"    szValorInicial: ****", "    Resposta: ****, Valido: False, Cancelado: False",
                      "PW_iAddParam( PWINFO_MERCHADDDATA2, **** )"}},
        // Typed hidden: a password, whatever its code.
        DadoSigiloso{"SenhaOculta",
                     std::string("[transaction]\nstep = capture\nrecord = 242 2\nrec.szPrompt = SENHA\n"
                                 "rec.bOcultarDadosDigitados = 1\nstep = 0\nresult.242 = S3nh4F0rte\n") +
                         VendaAprovada,
                     {"S3nh4F0rte"},
                     std::nullopt,
                     {"S3nh4F0rte"},
                     {"    Resposta: **********, Valido: False, Cancelado: False",
                      "PW_iAddParam( PWINFO_MERCHADDDATA3, ********** )",
                      "  PWINFO_MERCHADDDATA3=**********"}},
        // A user's authentication is a password even when the record does not ask to hide it.
        DadoSigiloso{"AutenticacaoDoUsuario",
                     std::string("[transaction]\nstep = capture\nrecord = 240 17\nrec.szPrompt = SENHA\n"
                                 "step = 0\n") +
                         VendaAprovada,
                     {"Op3r4dor"},
                     std::nullopt,
                     {"Op3r4dor"},
                     {"    Resposta: ********, Valido: False, Cancelado: False",
                      "PW_iAddParam( PWINFO_MERCHADDDATA1, ******** )"}},
        // Typed on the PIN-pad: only the length reaches the log.
        DadoSigiloso{
            "CodigoDeSegurancaNoPinPad",
            "userdata = 0|739\n",
            {},
            dpCodSeguranca,
            {"739"},
            {"PW_iPPGetUserData( PWDPIN_DIGITE_CODIGO_DE_SEGURANCA, 3, 3, 30 )", "    ***", "   ***"}},
        DadoSigiloso{
            "CPFNoPinPad",
            "userdata = 0|52998224725\n",
            {},
            dpCPF,
            {"52998224725"},
            {"PW_iPPGetUserData( PWDPIN_DIGITE_O_CPF, 11, 11, 30 )", "    ***********", "   ***********"}}),
    [](const auto& info) { return info.param.nome; });

TEST(OvraTEFAPIPayGoWebFabricaTest, TheComponentCreatesThisDriverForItsModel) {
    // The plain TEST builds the component directly, without the fixture or any scenario.
    TOvraTEFAPI api;
    // Setting the model creates both the driver class and its response class.
    api.SetModelo(tefApiPayGoWeb);
    auto* driver = dynamic_cast<TOvraTEFAPIClassPayGoWeb*>(&api.TEF());
    ASSERT_NE(driver, nullptr);
    EXPECT_NE(dynamic_cast<TOvraTEFRespPayGoWeb*>(&api.UltimaRespostaTEF()), nullptr);
    EXPECT_EQ(driver->OperacaoVenda, PWOPER_SALE);
    EXPECT_EQ(driver->OperacaoAdministrativa, PWOPER_ADMIN);
    EXPECT_EQ(driver->OperacaoCancelamento, PWOPER_SALEVOID);
    // Another model replaces it while not started.
    api.SetModelo(tefApiCliSiTEF);
    EXPECT_EQ(api.Modelo(), tefApiCliSiTEF);
    EXPECT_EQ(dynamic_cast<TOvraTEFAPIClassPayGoWeb*>(&api.TEF()), nullptr);
}

} // namespace

// -- money with no local record, and records the host no longer knows

TEST_F(DriverPayGoWeb, AHostPendingTransactionWithoutALocalRecordIsUndoneWhateverTheSetting) {
    // Both policies are run in turn, and the same undo is expected from each.
    for (auto tratamento : {tefpenConfirmar, tefpenEstornar}) {
        SCOPED_TRACE(tratamento);
        // Each pass reloads the scenario, so both policies meet the same pending sale.
        Cenario(std::string("[transaction]\nstep = 0\n") + VendaAprovada + "[transaction]\nstep = 0\n");
        {
            auto api = Criar(tefopiNenhum, false);
            api->Inicializar();
            ASSERT_TRUE(api->EfetuarPagamento("42", platform::Currency::FromCents(1999)));
        }
        // Killed before its file was there: only the host knows of the sale.
        for (const auto& arquivo : ArquivosTEF())
            std::remove((pasta.file("tef") + "/" + arquivo).c_str());
        // The log is cleared so only the second start's lines are searched.
        log.clear();

        auto api = Criar(tefopiProcessarPendentes, true, tratamento);
        api->Inicializar();
        // The payment fails, because the host's pending sale had to be settled first and there was
        // no local record of it.
        EXPECT_FALSE(api->EfetuarPagamento("43", platform::Currency::FromCents(500)));
        // With no stored file the sale is undone with REV_MANU_AUT, using the host's own fields.
        EXPECT_EQ(Transcricao("PW_iConfirmation("),
                  (std::vector<std::string>{"PW_iConfirmation(" + std::to_string(PWCNF_REV_MANU_AUT) +
                                            ", 00042, LOC42, 123456, LOJA\\xC71, REDE) = 0 undone"}));
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "Transação pendente sem registro local, estornada: Rede REDE, NSU 123456"),
                  log.end());
    }
}

TEST_F(DriverPayGoWeb, AnApprovalThatCannotBeStoredIsUndoneAtOnceAndFails) {
    Cenario(std::string("[transaction]\nstep = 0\n") + VendaAprovada);
    auto api = Criar(tefopiNenhum);
    api->Inicializar();
    // Every name a response could take belongs to someone else's file.
    for (int n = 0; n <= 999; ++n) {
        char nome[16];
        std::snprintf(nome, sizeof nome, "Ovra_%03d.tef", n);
        std::ofstream(pasta.file("tef") + "/" + nome) << "000-000 = ALHEIO\r\n";
    }
    // The approval cannot be stored, so it is undone at once and the payment reports failure.
    EXPECT_FALSE(api->EfetuarPagamento("42", platform::Currency::FromCents(1999)));
    ASSERT_EQ(finalizacoes.size(), 1u);
    EXPECT_FALSE(finalizacoes[0].sucesso);
    EXPECT_NE(finalizacoes[0].texto.find("não foi possível gravar a resposta TEF"), std::string::npos);
    const auto confirmacoes = Transcricao("PW_iConfirmation(");
    ASSERT_EQ(confirmacoes.size(), 1u);
    EXPECT_NE(confirmacoes[0].find(", 00042, LOC42, 123456,"), std::string::npos);
    EXPECT_NE(confirmacoes[0].find("= 0 undone"), std::string::npos);
    // No response is kept, and the file already named Ovra_000.tef keeps its own content.
    EXPECT_EQ(api->RespostasTEF().Count(), 0);
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& l) {
                               return l.rfind("  Falha ao gravar a resposta TEF: Não há nome livre", 0) == 0;
                           }),
              log.end());
    EXPECT_EQ(Conteudo("Ovra_000.tef"), "000-000 = ALHEIO\r\n");
}

TEST_F(DriverPayGoWeb, TheNextSaleConfirmsThePreviousOneFirstAndKeepsItsFile) {
    Cenario(std::string("[transaction]\nstep = 0\n") + VendaAprovada + "[transaction]\nstep = 0\n");
    auto api = Criar(tefopiNenhum, false);
    api->Inicializar();
    ASSERT_TRUE(api->EfetuarPagamento("42", platform::Currency::FromCents(1999)));
    // The application prints, then starts the next sale before confirming the first.
    EXPECT_TRUE(api->EfetuarPagamento("43", platform::Currency::FromCents(500)));

    const auto t = Transcricao();
    // Either confirmation code for 00042 is accepted, since the driver may confirm it manually or
    // automatically.
    const auto confirmacao = std::find_if(t.begin(), t.end(), [](const std::string& l) {
        return l.rfind("PW_iConfirmation(" + std::to_string(PWCNF_CNF_MANU_AUT) + ", 00042,", 0) == 0 ||
               l.rfind("PW_iConfirmation(" + std::to_string(PWCNF_CNF_AUTO) + ", 00042,", 0) == 0;
    });
    ASSERT_NE(confirmacao, t.end());
    // This finds the last PW_iNewTransac, which belongs to the second sale.
    const auto segunda = std::find_if(
        t.rbegin(), t.rend(), [](const std::string& l) { return l.rfind("PW_iNewTransac(", 0) == 0; });
    // rend() - r - 1 turns a reverse iterator into a forward index. For 10 lines, a match at
    // rbegin gives 10 - 0 - 1 = 9. The confirmation must come before the second sale begins.
    EXPECT_LT(confirmacao - t.begin(), t.rend() - segunda - 1);
    EXPECT_EQ(Transcricao("PW_iConfirmation(").size(), 1u);
    // Confirming the earlier sale keeps its file, marked 899-001 = S.
    ASSERT_EQ(ArquivosTEF(), (std::vector<std::string>{"Ovra_000.tef"}));
    EXPECT_NE(Conteudo("Ovra_000.tef").find("899-001 = S\r\n"), std::string::npos);
}

// One case of a stored pending file the host will not settle at start.
struct HostEsqueceu {
    const char* nome;
    bool confirmadaNoHost; // confirmed there before the run died; otherwise the host never knew it
};

class DriverPayGoWebHostEsqueceu : public DriverPayGoWeb,
                                   public ::testing::WithParamInterface<HostEsqueceu> {};

TEST_P(DriverPayGoWebHostEsqueceu, AStoredPendingFileTheHostWillNotSettleNeverBlocksTheStart) {
    // The ledger line keeps the host's record in livro.txt across scenario reloads.
    const std::string livro = "ledger = " + pasta.file("livro.txt") + "\n";
    Cenario(livro + "[transaction]\nstep = 0\n" + VendaAprovada);
    {
        auto api = Criar(tefopiProcessarPendentes, false);
        api->Inicializar();
        ASSERT_TRUE(api->EfetuarPagamento("42", platform::Currency::FromCents(1999)));
        // The content is saved before FinalizarTransacao and written back after, so the file reads
        // as pending although the host confirmed the sale.
        if (GetParam().confirmadaNoHost) {
            // Confirmed, then killed before the file was marked: the file still says pending.
            const std::string antes = Conteudo("Ovra_000.tef");
            api->FinalizarTransacao();
            std::ofstream(pasta.file("tef") + "/Ovra_000.tef", std::ios::binary) << antes;
        }
    }
    // The host that confirmed it still knows it as confirmed; the other one never heard of it.
    Cenario(GetParam().confirmadaNoHost ? livro : "");
    ASSERT_EQ(Conteudo("Ovra_000.tef").find("899-001"), std::string::npos);

    // A second start must also succeed, so the first one must not leave the file unsettled.
    for (int inicio = 0; inicio < 2; ++inicio) {
        SCOPED_TRACE(inicio);
        auto api = Criar(tefopiProcessarPendentes);
        EXPECT_NO_THROW(api->Inicializar());
        // After each start the file carries 899-001 = S, so the stuck file is settled rather than
        // retried.
        EXPECT_NE(Conteudo("Ovra_000.tef").find("899-001 = S\r\n"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(HostEsqueceu, DriverPayGoWebHostEsqueceu,
                         ::testing::Values(HostEsqueceu{"JaConfirmada", true},
                                           HostEsqueceu{"Desconhecida", false}),
                         [](const auto& info) { return std::string(info.param.nome); });

// -- start-up cancellation interrupted at each point where money moves

enum class Interrompido {
    // Each value is the point at which the run died during the cancellation.
    CancelamentoGravadoPendente, // the cancellation's response stored, not yet confirmed
    CancelamentoConfirmado,      // confirmed, the payment's file not yet removed
    CancelamentoSemRegistro,     // approved at the host, killed before its response was stored
};

class DriverPayGoWebCancelamentoInterrompido : public DriverPayGoWeb,
                                               public ::testing::WithParamInterface<Interrompido> {
protected:
    // The file as the run that died left it, with one key changed.
    void Marcar(const std::string& arquivo, std::int32_t sequencia, const std::string& valor) {
        // The file is read, one 899 key is set at the given sequence, and the file is written
        // back. Every other key stays as the dead run left it.
        TOvraTEFArquivo conteudo;
        conteudo.LeArquivo(pasta.file("tef") + "/" + arquivo);
        conteudo.GravaInformacao(899, sequencia, valor);
        conteudo.GravarArquivo(pasta.file("tef") + "/" + arquivo);
    }
};

TEST_P(DriverPayGoWebCancelamentoInterrompido, TheNextStartResolvesTheCancellationAndNeverSendsItTwice) {
    // The transactions run in this order: payment 11, the cancellation (00012), an empty
    // transaction, and a second cancellation (00013).
    const std::string cancelamento = "step = 0\nresult.50 = 00012\nresult.53 = REDE\nresult.54 = LOJA1\n"
                                     "result.66 = CANCELADA\nresult.67 = 1\nresult.68 = LOC12\n"
                                     "result.69 = 121\n";
    const std::string novo = "step = 0\nresult.50 = 00013\nresult.53 = REDE\nresult.54 = LOJA1\n"
                             "result.66 = CANCELADA\nresult.67 = 1\nresult.68 = LOC13\nresult.69 = 131\n";
    const std::string livro = "ledger = " + pasta.file("livro.txt") + "\n";
    Cenario(livro + "[transaction]\n" + Aprovada("11") + "[transaction]\n" + cancelamento +
            "[transaction]\nstep = 0\n[transaction]\n" + novo);
    std::string pagamento;
    {
        // The payment is confirmed before it is cancelled, so its file and the cancellation's file
        // both exist.
        auto api = Criar(tefopiProcessarPendentes, false);
        api->Inicializar();
        ASSERT_TRUE(api->EfetuarPagamento("7", platform::Currency::FromCents(1000)));
        api->FinalizarTransacao();
        const TOvraTEFResp& p = api->RespostasTEF().Items(0);
        // The payment's network, NSU and Finalizacao joined by ";" are what the cancellation's
        // file stores under 899-004.
        pagamento = p.Rede + ";" + p.NSU + ";" + p.Finalizacao;
        ASSERT_TRUE(api->CancelarTransacao("111", "", *platform::EncodeDateTime(2025, 6, 1, 12, 0, 0), 10.0,
                                           "LOC11", "REDE"));
        // Only in this case is the cancellation confirmed before the run ends.
        if (GetParam() == Interrompido::CancelamentoConfirmado)
            api->FinalizarTransacao();
    }
    ASSERT_EQ(ArquivosTEF(), (std::vector<std::string>{"Ovra_000.tef", "Ovra_001.tef"}));
    // What a start-up cancellation records before and while it sends.
    Marcar("Ovra_000.tef", 3, "S");
    // In this case the cancellation's file is removed, so only the host knows of it.
    if (GetParam() == Interrompido::CancelamentoSemRegistro)
        std::remove((pasta.file("tef") + "/Ovra_001.tef").c_str());
    else
        Marcar("Ovra_001.tef", 4, pagamento);
    // Only the second start's calls are compared below.
    const auto antes = Transcricao().size();

    auto api = Criar(tefopiCancelarOuEstornar);
    ASSERT_NO_THROW(api->Inicializar());

    const auto t = Transcricao();
    std::vector<std::string> depois;
    for (std::size_t i = antes; i < t.size(); ++i)
        if (t[i].rfind("PW_iConfirmation(", 0) == 0 || t[i].rfind(NewTransac(PWOPER_SALEVOID), 0) == 0)
            depois.push_back(t[i]);
    switch (GetParam()) {
    case Interrompido::CancelamentoGravadoPendente:
        // The pending cancellation is confirmed with CNF_MANU_AUT, and both files are then
        // removed.
        EXPECT_EQ(depois, (std::vector<std::string>{"PW_iConfirmation(" + std::to_string(PWCNF_CNF_MANU_AUT) +
                                                    ", 00012, LOC12, 121, LOJA1, REDE) = 0 confirmed"}));
        EXPECT_TRUE(ArquivosTEF().empty());
        break;
    case Interrompido::CancelamentoConfirmado:
        // An already confirmed cancellation is not sent again, and both files are removed.
        EXPECT_TRUE(depois.empty());
        EXPECT_TRUE(ArquivosTEF().empty());
        break;
    case Interrompido::CancelamentoSemRegistro:
        // The host still holds the first cancellation: the next attempt only gets it undone, and
        // the one after that cancels the payment, once.
        EXPECT_EQ(depois, (std::vector<std::string>{NewTransac(PWOPER_SALEVOID) + " = 0",
                                                    "PW_iConfirmation(" + std::to_string(PWCNF_REV_MANU_AUT) +
                                                        ", 00012, LOC12, 121, LOJA1, REDE) = 0 undone",
                                                    NewTransac(PWOPER_SALEVOID) + " = 0",
                                                    "PW_iConfirmation(" + std::to_string(PWCNF_CNF_AUTO) +
                                                        ", 00013, LOC13, 131, LOJA1, REDE) = 0 confirmed"}));
        // One file remains, the new cancellation's, and it still names the voided payment under
        // 899-004.
        ASSERT_EQ(ArquivosTEF().size(), 1u);
        EXPECT_NE(Conteudo(ArquivosTEF()[0]).find("899-004 = " + pagamento + "\r\n"), std::string::npos);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Inicio, DriverPayGoWebCancelamentoInterrompido,
                         ::testing::Values(Interrompido::CancelamentoGravadoPendente,
                                           Interrompido::CancelamentoConfirmado,
                                           Interrompido::CancelamentoSemRegistro),
                         [](const auto& info) {
                             // Every enumerator has a case. The final return gives a value outside
                             // them a result, so the lambda returns on every path.
                             switch (info.param) {
                             case Interrompido::CancelamentoGravadoPendente:
                                 return "GravadoPendente";
                             case Interrompido::CancelamentoConfirmado:
                                 return "Confirmado";
                             case Interrompido::CancelamentoSemRegistro:
                                 return "SemRegistro";
                             }
                             return "";
                         });
