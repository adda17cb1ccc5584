/*
 * Runs the TEF API facade end to end against a scripted driver reached through api.roteirizado.
 * Each test queues answers in tef().roteiro, runs an operation and checks what came out: the
 * driver calls in tef().chamadas, the application events gathered in eventos, the log lines in
 * logs, and the response files in the working folder. SetUp fixes the clock, points the working
 * folder at a temporary "tef" folder, assigns every event and picks the PayGoWeb model. A test
 * therefore only calls Inicializar before operating, and tests about missing events clear one
 * first.
 */
#include "tef/OvraTEFAPI.h"

#include "TEFRoteirizado.h"
#include "platform/FileSystem.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class TEFAPI : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Every log line written while this clock is fixed carries the prefix "10/12/26 18:04:15:007 -
    // ", which LogFileLinesByteForByte spells out.
    testsupport::FixedClock relogio{*platform::EncodeDateTime(2026, 12, 10, 18, 4, 15, 7)};
    TOvraTEFAPITeste api;
    std::vector<std::string> eventos;
    std::vector<std::string> logs;
    // Ends in a slash so Arquivo can append a bare file name and so it equals DiretorioTrabalho()
    // as the API reports it.
    std::string pastaTEF = dir.file("tef") + "/";

    void SetUp() override {
        api.SetDiretorioTrabalho(dir.file("tef"));
        // Every line handed to the application is kept, so Registrado can ask whether a given text
        // was logged.
        api.QuandoGravarLog = [this](const std::string& linha, bool&) { logs.push_back(linha); };
        // Events are recorded as "FinalizarOperacao <header> ok|falha", and the tests compare
        // these strings in order.
        api.QuandoFinalizarOperacao = [this](TOvraTEFResp& r) {
            eventos.push_back("FinalizarOperacao " + r.Header() + (r.Sucesso ? " ok" : " falha"));
        };
        api.QuandoFinalizarTransacao = [this](TOvraTEFResp& r, TOvraTEFStatusTransacao s) {
            eventos.push_back("FinalizarTransacao " + r.NSU + " " + OvraNome(s));
        };
        api.QuandoExibirMensagem = [this](const std::string& m, TOvraTEFAPITela, std::int32_t) {
            eventos.push_back("Mensagem " + m);
        };
        // The menu and field handlers do nothing, but they must be assigned: Inicializar refuses
        // to start while a mandatory event is missing.
        api.QuandoPerguntarMenu = [](const std::string&, const std::vector<std::string>&, std::int32_t&) {};
        api.QuandoPerguntarCampo = [](const TOvraTEFAPIDefinicaoCampo&, std::string&, bool&, bool&) {};
        // The model has to be set before Inicializar, because Modelo is frozen once the TEF has
        // started.
        api.SetModelo(tefApiPayGoWeb);
    }

    // The scripted driver exists once SetModelo has run in SetUp, so tests may reach it even when
    // Inicializar fails.
    TEFRoteirizado& tef() { return *api.roteirizado; }
    std::string Arquivo(const std::string& nome) { return platform::ReadFile(pastaTEF + nome); }
    bool Registrado(const std::string& linha) const {
        return std::find(logs.begin(), logs.end(), linha) != logs.end();
    }
    // One card payment of 19,99, credit only, under an identifier that defaults to "VENDA1".
    bool Pagar(const std::string& id = "VENDA1") {
        return api.EfetuarPagamento(id, platform::Currency::FromCents(1999), tefmpCartao, {teftcCredito});
    }
};

} // namespace

// The default scripted answer is NSU 000123 at REDE with finalization F1. With automatic
// confirmation the driver is called once, and FinalizarTransacao is reported before
// FinalizarOperacao.
TEST_F(TEFAPI, ApprovedPaymentIsStoredConfirmedOnceAndReported) {
    api.Inicializar();
    tef().roteiro.push_back({});
    EXPECT_TRUE(Pagar());
    // The driver sees a transaction in progress while the operation runs, but the API no longer
    // reports one once the operation has returned.
    EXPECT_TRUE(tef().emTransacaoDuranteOperacao);
    EXPECT_FALSE(api.EmTransacao());
    EXPECT_EQ(tef().chamadas, (std::vector<std::string>{"Finalizar REDE 000123 F1 tefstsSucessoAutomatico"}));
    EXPECT_EQ(eventos, (std::vector<std::string>{"FinalizarTransacao 000123 tefstsSucessoAutomatico",
                                                 "FinalizarOperacao CRT ok"}));
    ASSERT_EQ(api.RespostasTEF().Count(), 1);
    // The stored response file holds the confirmation flag 899-001 = S alongside the header
    // 899-100.
    const std::string arquivo = Arquivo("Ovra_000.tef");
    EXPECT_NE(arquivo.find("899-001 = S\r\n"), std::string::npos) << arquivo;
    EXPECT_NE(arquivo.find("899-100 = CRT\r\n"), std::string::npos) << arquivo;

    // The same transaction answered again is neither stored twice nor confirmed again, and an
    // application that confirms after the automatic confirmation sends nothing either.
    tef().roteiro.push_back({});
    // The same default answer is played again, with the same NSU and network, so it is recognised
    // as the transaction already finalized.
    EXPECT_TRUE(Pagar());
    api.FinalizarTransacao(tefstsSucessoAutomatico);
    EXPECT_EQ(tef().chamadas.size(), 1u);
    EXPECT_EQ(api.RespostasTEF().Count(), 1);
    EXPECT_TRUE(Registrado("    Transação já finalizada: Rede REDE, NSU 000123"));
}

// With automatic confirmation off, the response is stored marked Confirmar but unsent, and its
// file has no 899-001 line until the application calls FinalizarTransacao.
TEST_F(TEFAPI, WithoutAutomaticConfirmationThePaymentWaitsForTheApplication) {
    api.ConfirmarTransacaoAutomaticamente = false;
    api.Inicializar();
    tef().roteiro.push_back({});
    EXPECT_TRUE(Pagar());
    EXPECT_TRUE(tef().chamadas.empty());
    const TOvraTEFResp& guardada = api.RespostasTEF().Items(0);
    EXPECT_TRUE(guardada.Confirmar);
    EXPECT_FALSE(guardada.CNFEnviado());
    EXPECT_EQ(Arquivo("Ovra_000.tef").find("899-001"), std::string::npos);

    api.FinalizarTransacao(tefstsSucessoManual);
    // A second manual confirmation must not reach the driver: the expected calls below hold a
    // single Finalizar.
    api.FinalizarTransacao(tefstsSucessoManual);
    EXPECT_EQ(tef().chamadas, (std::vector<std::string>{"Finalizar REDE 000123 F1 tefstsSucessoManual"}));
    EXPECT_NE(Arquivo("Ovra_000.tef").find("899-001 = S\r\n"), std::string::npos);
}

// A print-error status undoes the transaction: both 899-001 and 899-002 are written as S, and the
// stored response reports Estornada.
TEST_F(TEFAPI, AnUndoIsRecordedAsAnUndo) {
    api.ConfirmarTransacaoAutomaticamente = false;
    api.Inicializar();
    tef().roteiro.push_back({});
    Pagar();
    api.FinalizarTransacao(tefstsErroImpressao);
    const std::string arquivo = Arquivo("Ovra_000.tef");
    EXPECT_NE(arquivo.find("899-001 = S\r\n"), std::string::npos);
    EXPECT_NE(arquivo.find("899-002 = S\r\n"), std::string::npos);
    EXPECT_TRUE(api.RespostasTEF().Items(0).Estornada());
}

// One case throws during the scripted operation. The other fails in the driver's own start, before
// any answer is played.
TEST_F(TEFAPI, AFailingDriverStillEndsTheOperation) {
    struct Caso {
        const char* nome;
        bool falharAoIniciar;
        bool lancar;
    } casos[] = {{"in the operation", false, true}, {"in its own start", true, false}};
    api.Inicializar();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        eventos.clear();
        tef().falharAoIniciarOperacao = c.falharAoIniciar;
        RespostaRoteirizada r;
        r.lancar = c.lancar;
        tef().roteiro = {r};
        // The message tells the cases apart: "falha roteirizada" comes from the thrown answer and
        // "falha ao iniciar" from the failed start.
        EXPECT_THROW_MSG(Pagar(), EOvraTEFAPIErro, c.lancar ? "falha roteirizada" : "falha ao iniciar");
        EXPECT_FALSE(api.EmTransacao());
        EXPECT_EQ(api.UltimaRespostaTEF().Header(), "CRT");
        EXPECT_EQ(api.UltimaRespostaTEF().LeInformacao(899, 100).AsString(), "CRT");
        // the scripted answer was played before the error, so it is still approved and confirmed
        const std::vector<std::string> esperado =
            c.lancar ? std::vector<std::string>{"FinalizarTransacao 000123 tefstsSucessoAutomatico",
                                                "FinalizarOperacao CRT ok"}
                     : std::vector<std::string>{"FinalizarOperacao CRT falha"};
        EXPECT_EQ(eventos, esperado);
    }
}

// Two answers with different NSUs, so the cancellation's answer is not taken for the
// administrative one.
TEST_F(TEFAPI, HeadersFollowTheKindOfOperation) {
    api.Inicializar();
    tef().roteiro = {RespostaRoteirizada{}, RespostaRoteirizada{}};
    tef().roteiro[0].nsu = "1";
    tef().roteiro[1].nsu = "2";
    api.EfetuarAdministrativa(tefopAdministrativo, "ADM1");
    EXPECT_EQ(api.UltimaRespostaTEF().Header(), "ADM");
    // A cancellation gets the header CNC, just as a payment gets CRT and an administrative
    // operation gets ADM.
    api.CancelarTransacao("000123", "A1", {}, 19.99, "F1", "REDE");
    EXPECT_EQ(api.UltimaRespostaTEF().Header(), "CNC");
}

// Without SetModelo, payment returns false and raises no event, and any driver method throws
// naming the common base class.
TEST(TEFAPISemModelo, TheBareDriverAnswersNoAndHasNothingElse) {
    testsupport::TempDir dir;
    TOvraTEFAPITeste api;
    api.SetDiretorioTrabalho(dir.path());
    int finalizadas = 0;
    std::string texto, header;
    bool sucesso = true;
    api.QuandoFinalizarOperacao = [&](TOvraTEFResp& r) {
        ++finalizadas;
        texto = r.TextoEspecialOperador;
        header = r.Header();
        sucesso = r.Sucesso;
    };
    EXPECT_FALSE(api.EfetuarPagamento("V", platform::Currency::FromCents(100)));
    EXPECT_EQ(finalizadas, 0);
    EXPECT_THROW_MSG(api.ExibirMensagemPinPad("oi"), EOvraTEFAPIErro,
                     "Método: ExibirMensagemPinPad \r\nnão implementado para o TEF: TOvraTEFAPIComumClass");

    // Switching to PayGoWeb and back to tefApiNenhum makes payment end the operation as a failed
    // CRT, with the interpreter's "not implemented" text for the operator.
    api.SetModelo(tefApiPayGoWeb);
    api.SetModelo(tefApiNenhum);
    EXPECT_FALSE(api.EfetuarPagamento("V", platform::Currency::FromCents(100)));
    EXPECT_EQ(finalizadas, 1);
    EXPECT_FALSE(sucesso);
    EXPECT_EQ(header, "CRT");
    EXPECT_EQ(texto, "TOvraTEFAPIClass.InterpretarDadosDaTransacao não implementado.");
    EXPECT_THROW(api.ExibirMensagemPinPad("oi"), EOvraTEFAPIErro);
    EXPECT_THROW(api.FinalizarTransacao(tefstsSucessoAutomatico), EOvraTEFAPIErro);
}

// QuandoFinalizarOperacao and the tefpenPerguntar setting are rejected before the driver starts,
// so Inicializado stays false.
TEST_F(TEFAPI, MandatoryEventsAreCheckedAroundTheDriverStart) {
    api.QuandoFinalizarOperacao = nullptr;
    EXPECT_THROW_MSG(api.Inicializar(), EOvraTEFAPIErro,
                     "Evento QuandoFinalizarOperacao não foi implementado na sua aplicação");
    EXPECT_FALSE(tef().Inicializado);

    api.QuandoFinalizarOperacao = [](TOvraTEFResp&) {};
    api.SetTratamentoTransacaoPendente(tefpenPerguntar);
    EXPECT_THROW(api.Inicializar(), EOvraTEFAPIErro);
    EXPECT_FALSE(tef().Inicializado);
    api.SetTratamentoTransacaoPendente(tefpenConfirmar);

    // A missing QuandoPerguntarCampo is only detected after the driver has started and loaded the
    // stored responses, and the error is logged as well as thrown.
    api.QuandoPerguntarCampo = nullptr;
    EXPECT_THROW(api.Inicializar(), EOvraTEFAPIErro);
    EXPECT_TRUE(tef().Inicializado);
    EXPECT_TRUE(
        Registrado("EOvraTEFAPIErro: Evento QuandoPerguntarCampo não foi implementado na sua aplicação"));
    EXPECT_TRUE(Registrado("CarregarRespostasDoDiretorioTrabalho"));
}

// The driver shows a message while starting, which has no handler here. The result is a named
// error, not a call through an empty function.
TEST_F(TEFAPI, AnUnassignedEventIsAClearErrorNeverACall) {
    api.QuandoExibirMensagem = nullptr;
    tef().mensagemAoIniciar = true;
    EXPECT_THROW_MSG(api.Inicializar(), EOvraTEFAPIErro,
                     "Evento QuandoExibirMensagem não foi implementado na sua aplicação");
    // After the failed start the API is no longer in its initializing state.
    EXPECT_FALSE(api.Inicializando());
    bool cancelar = false;
    // Waiting on an operation still works without the handler and leaves the cancel flag false.
    api.EsperarOperacao(opapiPinPad, cancelar);
    EXPECT_FALSE(cancelar);
    EXPECT_THROW(api.ExibirQRCode("x"), EOvraTEFAPIErro);
}

// Asking for the application to show QR codes is turned into pin pad display, and the driver
// already sees that value during its start.
TEST_F(TEFAPI, QrCodesGoToThePinPadWhenTheApplicationShowsNoneAndTheDriverKnowsAtStart) {
    api.ExibicaoQRCode = qrapiExibirAplicacao;
    api.Inicializar();
    EXPECT_EQ(tef().qrVistoAoIniciar, qrapiExibirPinPad);
    EXPECT_EQ(api.ExibicaoQRCode, qrapiExibirPinPad);
}

// Each property accepts its current value after start but rejects a different one with a message
// that names it. DesInicializar unfreezes them again.
TEST_F(TEFAPI, FrozenPropertiesAfterStart) {
    api.Inicializar();
    struct Caso {
        const char* nome;
        std::function<void()> mesmo;
        std::function<void()> outro;
    } casos[] = {
        {"Modelo", [&] { api.SetModelo(tefApiPayGoWeb); }, [&] { api.SetModelo(tefApiNenhum); }},
        {"DiretorioTrabalho", [&] { api.SetDiretorioTrabalho(pastaTEF); },
         [&] { api.SetDiretorioTrabalho(dir.file("outra")); }},
        {"GravarRespostas", [&] { api.SetGravarRespostas(true); }, [&] { api.SetGravarRespostas(false); }},
        {"LimparRespostasQuandoNovoIdentificador",
         [&] { api.SetLimparRespostasQuandoNovoIdentificador(true); },
         [&] { api.SetLimparRespostasQuandoNovoIdentificador(false); }},
        {"TratamentoTransacaoPendente", [&] { api.SetTratamentoTransacaoPendente(tefpenConfirmar); },
         [&] { api.SetTratamentoTransacaoPendente(tefpenEstornar); }},
        {"TratamentoTransacaoInicalizacao",
         [&] { api.SetTratamentoTransacaoInicializacao(tefopiProcessarPendentes); },
         [&] { api.SetTratamentoTransacaoInicializacao(tefopiNenhum); }},
    };
    for (const auto& c : casos) {
        EXPECT_NO_THROW(c.mesmo()) << c.nome;
        EXPECT_THROW_MSG(c.outro(), EOvraTEFAPIErro,
                         std::string(c.nome) + " não pode ser modificado após TEF Inicializado")
            << c.nome;
    }
    EXPECT_EQ(api.Modelo(), tefApiPayGoWeb);
    EXPECT_EQ(api.TEF().ClassName(), "TEFRoteirizado");
    api.DesInicializar();
    EXPECT_NO_THROW(api.SetTratamentoTransacaoPendente(tefpenEstornar));
}

// Empty or whitespace-only text neither throws nor logs; any other text is logged with the
// exception class as prefix and then thrown.
TEST_F(TEFAPI, DoExceptionIgnoresBlankTexts) {
    const auto antes = logs.size();
    EXPECT_NO_THROW(api.DoException(""));
    EXPECT_NO_THROW(api.DoException("  \r\n"));
    EXPECT_EQ(logs.size(), antes);
    EXPECT_THROW(api.DoException("x"), EOvraTEFAPIErro);
    EXPECT_EQ(logs.back(), "EOvraTEFAPIErro: x");
}

// Every call is logged with its parameters, and a line the handler marks as handled never reaches
// the file. The card types, passed as debit then credit, are logged in the order credit, debit.
// Amounts use Brazilian separators: 1234567.891 is logged as 1.234.567,89. Optional arguments a
// call omits are not logged.
TEST_F(TEFAPI, LogFileLinesByteForByte) {
    api.SetArqLOG(dir.file("tef.log"));
    // The handler claims only "escondida", so that line is absent from the expected file while
    // every other line goes through.
    api.QuandoGravarLog = [](const std::string& linha, bool& tratado) { tratado = linha == "escondida"; };
    api.GravarLog("escondida");
    api.Inicializar();
    tef().roteiro = {RespostaRoteirizada{}, RespostaRoteirizada{}, RespostaRoteirizada{}};
    // Each chained assignment sets both resultado and sucesso to false.
    tef().roteiro[0].resultado = tef().roteiro[0].sucesso = false;
    tef().roteiro[1].resultado = tef().roteiro[1].sucesso = false;
    tef().roteiro[2].resultado = tef().roteiro[2].sucesso = false;
    api.EfetuarPagamento("V1", platform::Currency::FromDouble(1234.56), tefmpCartao,
                         {teftcDebito, teftcCredito}, tefmfParceladoEmissor, 3,
                         *platform::EncodeDate(2027, 1, 15));
    api.EfetuarPagamento("V1", platform::Currency::FromCents(5), tefmpDinheiro, {}, tefmfAVista);
    api.CancelarTransacao("000123", "A1", *platform::EncodeDateTime(2026, 12, 9, 8, 7, 6), 1234567.891, "F1",
                          "REDE");
    api.EfetuarAdministrativa(tefopVersao, "V2");
    api.EfetuarAdministrativa("999", "V2");
    // The value read from the pin pad is logged as asterisks, and the presence check logs its
    // result, 1.
    api.ObterDadoPinPad(dpCPF, 3000);
    api.VerificarPresencaPinPad();
    api.ExibirMensagemPinPad("OLA");

    // The fixed clock printed with a two-digit year and milliseconds.
    const std::string t = "10/12/26 18:04:15:007 - ";
    const std::string esperado =
        t + "Inicializar\r\n" + t + "CarregarRespostasDoDiretorioTrabalho\r\n" + t +
        "VerificarTransacoesPendentes\r\n" + t +
        "EfetuarPagamento( V1, 1.234,56, tefmpCartao, tefmfParceladoEmissor, [ teftcCredito, teftcDebito ], "
        "3, 15/01/2027 )\r\n" +
        t + "  QuandoFinalizarOperacao\r\n" + t +
        "EfetuarPagamento( V1, 0,05, tefmpDinheiro, tefmfAVista, [] )\r\n" + t +
        "  QuandoFinalizarOperacao\r\n" + t +
        "CancelarTransacao( 000123, A1, 09/12/2026 08:07:06, 1.234.567,89, F1, REDE )\r\n" + t +
        "  QuandoFinalizarOperacao\r\n" + t + "EfetuarAdministrativa( tefopVersao, V2 )\r\n" + t +
        "  QuandoFinalizarOperacao\r\n" + t + "EfetuarAdministrativa( 999, V2 )\r\n" + t +
        "  QuandoFinalizarOperacao\r\n" + t + "ObterDadoPinPad( dpCPF, 3000 )\r\n" + t +
        "   ***********\r\n" + t + "VerificarPresencaPinPad\r\n" + t + "   1\r\n" + t +
        "ExibirMensagemPinPad( OLA )\r\n";
    EXPECT_EQ(platform::ReadFile(dir.file("tef.log")), esperado);
}

// A name without a folder is resolved against the executable's folder at Inicializar. Every line
// is marked handled here, so nothing is written to that file.
TEST_F(TEFAPI, ABareLogFileNameLandsInTheApplicationFolder) {
    api.SetArqLOG("quendo-teste-tef.log");
    api.QuandoGravarLog = [](const std::string&, bool& tratado) { tratado = true; };
    api.Inicializar();
    EXPECT_EQ(api.ArqLOG(), platform::IncludeTrailingPathDelimiter(platform::ExecutableDirectory()) +
                                "quendo-teste-tef.log");
}

// A fresh API defaults to a "tef/" folder beside the executable, and a folder set without a
// trailing delimiter comes back with one.
TEST_F(TEFAPI, DefaultWorkingFolderIsBesideTheExecutable) {
    TOvraTEFAPI outra;
    EXPECT_EQ(outra.DiretorioTrabalho(),
              platform::IncludeTrailingPathDelimiter(platform::ExecutableDirectory()) + "tef/");
    EXPECT_EQ(api.DiretorioTrabalho(), pastaTEF);
}

// A blank identifier is refused by the driver. The operation still ends as a failed CRT, with no
// FinalizarTransacao.
TEST_F(TEFAPI, PaymentWithoutIdentifierIsRefusedByTheDriver) {
    api.Inicializar();
    tef().roteiro.push_back({});
    EXPECT_THROW_MSG(Pagar("  "), EOvraTEFAPIErro, "IdentificadorVenda não pode ser vazio");
    EXPECT_EQ(eventos, (std::vector<std::string>{"FinalizarOperacao CRT falha"}));
}

// Aborting from inside the end-of-operation handler still reaches the driver, as its last call.
TEST_F(TEFAPI, AbortReachesTheDriverFromAHandler) {
    api.Inicializar();
    api.QuandoFinalizarOperacao = [this](TOvraTEFResp&) { api.AbortarTransacaoEmAndamento(); };
    tef().roteiro.push_back({});
    Pagar();
    EXPECT_EQ(tef().chamadas.back(), "Abortar");
}
