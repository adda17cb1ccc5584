// First, alone: the header must compile by itself.
#include "tef/paygoweb/OvraTEFPayGoWebComum.h"

#include "PGWebSimulada.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/MainThreadQueue.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using platform::TDateTime;

// One OnExibeMensagem call: the text, which display it went to, and the time in ms. The defaulted
// == lets tests look a message up with std::find.
struct Mensagem {
    std::string texto;
    TOvraTEFPGWebAPITerminalMensagem terminal;
    // The shown code uses -1 and 5000 here, as the expectations below show.
    int ms;
    bool operator==(const Mensagem&) const = default;
};

// Each test gets a scratch folder, a scripted simulated library that transcribes every call, a
// clock that records sleeps, and the log and message lists the callbacks fill.
class Motor : public ::testing::Test {
protected:
    // An empty script from the start, so the simulated library behaves predictably before a test
    // sets its own.
    Motor() { Cenario(""); }

    // Replaces the simulated library's script, made of "key = value" lines with [transaction]
    // sections, with the given text.
    void Cenario(const std::string& texto) { simulada.Cenario(texto); }

    std::vector<std::string> Transcricao() const { return simulada.Transcricao(); }
    // True only when some transcript line matches exactly, so expectations must spell out the
    // whole call including its return value.
    bool Transcreveu(const std::string& linha) const {
        const auto t = Transcricao();
        return std::find(t.begin(), t.end(), linha) != t.end();
    }
    // Exact match against the lines the log callback collected.
    bool Logou(const std::string& linha) const {
        return std::find(log.begin(), log.end(), linha) != log.end();
    }
    // rfind with position 0 is a starts-with test. It returns the index of the first transcript
    // line with that prefix, or npos, which lets tests check order or absence.
    std::size_t PosicaoNaTranscricao(const std::string& inicio) const {
        const auto t = Transcricao();
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i].rfind(inicio, 0) == 0)
                return i;
        return std::string::npos;
    }

    // Sets every callback Inicializar insists on. Menu and field prompts cancel by default, so an
    // unexpected prompt ends the run instead of blocking. Variante selects which simulated library
    // build is loaded, and the fixture clock is handed over so waits are recorded rather than
    // slept.
    void Preparar(TOvraTEFPGWebAPI& motor, const std::string& variante = "completa") {
        // Each log line is kept for Logou and marked as handled.
        motor.OnGravarLog = [this](const std::string& linha, bool& tratado) {
            log.push_back(linha);
            tratado = true;
        };
        motor.OnExibeMenu = [](const std::string&, const std::vector<std::string>&, int&, bool& cancelado) {
            cancelado = true;
        };
        motor.OnObtemCampo = [](const TOvraTEFPGWebAPIDefinicaoCampo&, std::string&, bool&, bool& cancelado) {
            cancelado = true;
        };
        motor.OnExibeMensagem = [this](const std::string& texto, TOvraTEFPGWebAPITerminalMensagem terminal,
                                       int ms) {
            mensagens.push_back({texto, terminal, ms});
        };
        motor.OnAguardaPinPad = [](TOvraTEFPGWebAPIOperacaoPinPad, bool&) {};
        motor.SetPathLib(PastaBiblioteca(variante));
        motor.SetDiretorioTrabalho(pasta.file("PGWeb"));
        motor.SetRelogio(&relogio);
    }

    void Iniciar() {
        Preparar(api);
        api.Inicializar();
    }

    testsupport::TempDir pasta;
    // Declared after pasta because it is built from pasta.path(), and members are constructed in
    // declaration order.
    PGWebSimulada simulada{pasta.path()};
    // Stands still and writes down every sleep instead of sleeping.
    testsupport::FixedClock relogio{*platform::EncodeDateTime(2025, 6, 1, 12, 0, 0),
                                    testsupport::FixedClock::NaoInstalar};
    std::vector<std::string> log;
    std::vector<Mensagem> mensagens;
    // Declared last, so it is destroyed first, while the clock, log and message lists its
    // callbacks write to still exist.
    TOvraTEFPGWebAPI api;
};

// ---------------------------------------------------------------------------------------------
// Start

TEST_F(Motor, StartingInitialisesTheLibraryAndReadsItsVersion) {
    // Starting loads the library, runs PW_iInit on the working folder, creates that folder, sets
    // PGWebLibPermiteAtualiza to False, and reads the version through a PWOPER_VERSION
    // transaction, in that transcript order.
    Iniciar();
    EXPECT_TRUE(api.Carregada());
    EXPECT_TRUE(api.Inicializada());
    EXPECT_FALSE(api.EmTransacao());
    EXPECT_TRUE(platform::DirectoryExists(pasta.file("PGWeb")));
    EXPECT_EQ(platform::GetEnv("PGWebLibPermiteAtualiza"), "False");
    const auto t = Transcricao();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0], "PW_iInit(" + pasta.file("PGWeb") + ") = 0");
    // NewTransac builds the transcript text expected for starting that operation.
    EXPECT_EQ(t[1], NewTransac(PWOPER_VERSION) + " = 0");
    EXPECT_TRUE(
        Logou("TOvraTEFPGWebAPI.LoadDLLFunctions - " + PastaBiblioteca("completa") + COvraPGWebLibNome));
    EXPECT_TRUE(Logou("   PW_iTransactionInquiry"));
    EXPECT_EQ(api.VersaoLib(), "0004.0000.0082.0003");

    // After the flag is switched on, the variable reads True once the engine has shut down, and
    // PW_End appears in the transcript.
    api.AtualizaPGWebLibAutomaticamente = true;
    api.DesInicializar();
    EXPECT_FALSE(api.Carregada());
    EXPECT_FALSE(api.Inicializada());
    EXPECT_EQ(platform::GetEnv("PGWebLibPermiteAtualiza"), "True");
    EXPECT_TRUE(Transcreveu("PW_End() = 0"));
}

// The capability mask sent as PWINFO_AUTCAP depends on the QR display mode and cash-withdrawal
// support. PWINFO_DSPQRPREF is sent only in the two modes with a display preference. The
// application name is sent trimmed.
TEST_F(Motor, TheMandatoryDataCarryTheCapabilities) {
    struct Caso {
        TOvraTEFPGWebAPIExibicaoQRCode qr;
        bool saque;
        std::string mascara;
        std::string preferencia; // empty: not sent
    };
    const Caso casos[] = {
        {qreAuto, false, "396", ""},
        {qreNaoSuportado, false, "140", ""},
        {qreExibirNoPinPad, true, "397", "1"},
        {qreExibirNoCheckOut, false, "396", "2"},
    };
    Iniciar();
    // The script is reset on each pass, and each pass ends by executing, since a second start
    // without that is refused.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mascara);
        Cenario("");
        api.ExibicaoQRCode = caso.qr;
        api.SuportaSaque = caso.saque;
        api.SetNomeAplicacao("  Quendo  ");
        api.OnExibeQRCode = [](const std::string&) {};
        api.IniciarTransacao(PWOPER_SALE);
        EXPECT_TRUE(Transcreveu(AddParam(PWINFO_AUTNAME, "Quendo")));
        EXPECT_TRUE(Transcreveu(AddParam(PWINFO_AUTCAP, caso.mascara)));
        EXPECT_TRUE(Transcreveu(AddParam(PWINFO_MERCHADDDATA4, "OvraTEFPGWebAPI 1.0.1")));
        // Compares presence with expectation, so the parameter's absence is checked as well as its
        // value.
        EXPECT_EQ(PosicaoNaTranscricao("PW_iAddParam(" + std::to_string(PWINFO_DSPQRPREF) + ", ") !=
                      std::string::npos,
                  !caso.preferencia.empty());
        if (!caso.preferencia.empty()) {
            EXPECT_TRUE(Transcreveu(AddParam(PWINFO_DSPQRPREF, caso.preferencia)));
        }
        api.ExecutarTransacao();
    }
}

// Each case removes one required callback. Inicializar must name it and throw before loading,
// which is why the transcript stays empty and Carregada is false.
TEST_F(Motor, AMissingCallbackIsNamedBeforeAnythingIsLoaded) {
    struct Caso {
        std::string nome;
        std::function<void(TOvraTEFPGWebAPI&)> retirar;
    };
    const Caso casos[] = {
        {"OnObtemCampo", [](TOvraTEFPGWebAPI& m) { m.OnObtemCampo = nullptr; }},
        {"OnExibeMenu", [](TOvraTEFPGWebAPI& m) { m.OnExibeMenu = nullptr; }},
        {"OnExibeMensagem", [](TOvraTEFPGWebAPI& m) { m.OnExibeMensagem = nullptr; }},
        {"OnAguardaPinPad", [](TOvraTEFPGWebAPI& m) { m.OnAguardaPinPad = nullptr; }},
    };
    for (const auto& caso : casos) {
        // A fresh engine for each case, so removals from earlier cases do not pile up.
        TOvraTEFPGWebAPI motor;
        Preparar(motor);
        caso.retirar(motor);
        EXPECT_THROW_MSG(motor.Inicializar(), EOvraTEFPayGoWeb, "Evento " + caso.nome + " não atribuido");
        EXPECT_FALSE(motor.Carregada());
    }
    EXPECT_TRUE(Transcricao().empty());
    // The exception is also logged with its class name in front.
    EXPECT_TRUE(Logou("EOvraTEFPayGoWeb: Evento OnAguardaPinPad não atribuido"));
}

// A library below 0004.0000.0082.0003 is refused, and the engine is left unloaded and
// uninitialised.
TEST_F(Motor, ALibraryTooOldIsRefusedAndLeftStopped) {
    Cenario("version = 0004.0000.0081.0009\n");
    Preparar(api);
    const std::string esperado = "Biblioteca " + PastaBiblioteca("completa") + COvraPGWebLibNome +
                                 " tem versão 0004.0000.0081.0009, inferior a 0004.0000.0082.0003";
    EXPECT_THROW_MSG(api.Inicializar(), EOvraTEFPayGoWeb, esperado);
    EXPECT_FALSE(api.Inicializada());
    EXPECT_FALSE(api.Carregada());
    // A second attempt checks again instead of finding the library "already started".
    EXPECT_THROW_MSG(api.Inicializar(), EOvraTEFPayGoWeb, esperado);
    EXPECT_FALSE(api.Inicializada());
}

TEST(OvraTEFPGWebAPIVersaoTest, VersionsCompareFieldByField) {
    struct Caso {
        const char* a;
        const char* b;
        int esperado;
    };
    const Caso casos[] = {
        {"0004.0000.0082.0003", "0004.0000.0082.0003", 0},
        {"0004.0000.0081.0009", "0004.0000.0082.0003", -1},
        {"4.0.82.10", "0004.0000.0082.0003", 1},
        {"0004.0000.0082", "0004.0000.0082.0003", -1},
        {"0004.0000.0082.0003.", "0004.0000.0082.0003", 0},
        {"0004.0000.0082.b", "0004.0000.0082.a", 1},
        {"", "0004", -1},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(OvraCompararVersoes(caso.a, caso.b), caso.esperado) << caso.a << " x " << caso.b;
}

// A missing required entry point throws, naming the function and the file. A missing optional one
// is only logged, and starting succeeds.
TEST_F(Motor, LoadingFailuresNameTheEntryAndTheFile) {
    TOvraTEFPGWebAPI semObrigatoria;
    Preparar(semObrigatoria, "sem-obrigatoria");
    EXPECT_THROW_MSG(semObrigatoria.Inicializar(), EOvraTEFPayGoWeb,
                     "Erro ao carregar a função: PW_iTransactionInquiry de: " +
                         PastaBiblioteca("sem-obrigatoria") + COvraPGWebLibNome);
    EXPECT_FALSE(semObrigatoria.Carregada());

    TOvraTEFPGWebAPI semOpcionais;
    Preparar(semOpcionais, "sem-opcionais");
    semOpcionais.Inicializar();
    EXPECT_TRUE(semOpcionais.Inicializada());
    EXPECT_TRUE(Logou("     Função não requerida: PW_End não encontrada em: " +
                      PastaBiblioteca("sem-opcionais") + COvraPGWebLibNome));
}

// With no folder set, the PathPGWebLib variable, trimmed, names the library file.
TEST_F(Motor, WithoutAFolderTheEnvironmentNamesTheLibrary) {
    const std::string arquivo = PastaBiblioteca("completa") + COvraPGWebLibNome;
    platform::SetEnv("PathPGWebLib", "  " + arquivo + "  ");
    TOvraTEFPGWebAPI motor;
    EXPECT_EQ(motor.GetPathPGWebLib(), arquivo);
    EXPECT_EQ(motor.NomeBiblioteca(), arquivo);
    // The environment belongs to the whole process, so the variable is removed before later tests
    // read it.
    platform::UnsetEnv("PathPGWebLib");
    // Nothing set: the program's folder, then the system's search.
    EXPECT_EQ(motor.NomeBiblioteca(), COvraPGWebLibNome);
}

// Init failures are turned into messages. -2485 (PWRET_WRITERR) gets a message naming the working
// folder. Any other code uses the library's result message (info 66) when there is one, or else
// the code's name, as with -2599.
TEST_F(Motor, InitFailuresCarryTheirMessages) {
    Cenario("init = -2485\n");
    Preparar(api);
    EXPECT_THROW_MSG(api.Inicializar(), EOvraTEFPayGoWeb,
                     "Falha de gravação no diretório " + pasta.file("PGWeb"));
    EXPECT_FALSE(api.Inicializada());

    // A library that fails without a word still fails.
    Cenario("init = -2599\n");
    EXPECT_THROW_MSG(api.Inicializar(), EOvraTEFPayGoWeb, "PWRET_FROMHOSTPENDTRN");
    Cenario("init = -2599\ninfo.66 = SEM CONEXAO\n");
    EXPECT_THROW_MSG(api.Inicializar(), EOvraTEFPayGoWeb, "SEM CONEXAO");
    EXPECT_FALSE(api.Inicializada());
}

// The failure message follows a precedence. For -2498 (PWRET_NOTINST) the call's own message wins
// over the library's info 66. For other codes info 66 wins, and without it the code's name is
// used.
TEST_F(Motor, ACallsOwnMessagesComeBeforeTheLibrarysAndTheLibrarysBeforeTheCodesName) {
    struct Caso {
        std::string cenario;
        std::string esperado;
    };
    const std::string semConexao = "info.66 = SEM CONEXAO\n";
    const Caso casos[] = {
        {semConexao + "[transaction]\nnewtransac = -2498\n",
         "É necessário efetuar uma transação de Instalação"},
        {semConexao + "[transaction]\nnewtransac = -2599\n", "SEM CONEXAO"},
        {"[transaction]\nnewtransac = -2599\n", "PWRET_FROMHOSTPENDTRN"},
    };
    Iniciar();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cenario);
        Cenario(caso.cenario);
        EXPECT_THROW_MSG(api.IniciarTransacao(PWOPER_SALE), EOvraTEFPayGoWeb, caso.esperado);
        // A failed start leaves no transaction open.
        EXPECT_FALSE(api.EmTransacao());
    }
}

// Settings are normalised when set. The CNPJ loses its punctuation, and a bad check digit throws
// and keeps the previous value. The capture point keeps digits only, the software house is cut to
// 50 characters, and SetPathLib keeps only the folder. After start, CNPJ and capture point go into
// the environment, while path and work folder can no longer change; the refused call is still
// logged.
TEST_F(Motor, SettingsAreCheckedAndFrozenOnceStarted) {
    api.SetCNPJEstabelecimento("11.222.333/0001-81");
    EXPECT_EQ(api.CNPJEstabelecimento(), "11222333000181");
    EXPECT_THROW_MSG(api.SetCNPJEstabelecimento("11.222.333/0001-82"), EOvraTEFPayGoWeb,
                     "SetCNPJEstabelecimento: CNPJ inválido");
    EXPECT_EQ(api.CNPJEstabelecimento(), "11222333000181");
    api.SetPontoCaptura("12-345-678-901-23");
    EXPECT_EQ(api.PontoCaptura(), "12345678901");
    api.SetSoftwareHouse(std::string(60, 'x'));
    EXPECT_EQ(api.SoftwareHouse().size(), 50u);
    api.SetPathLib("/opt/pgweb/PGWebLib.dll");
    EXPECT_EQ(api.PathLib(), "/opt/pgweb/");

    Iniciar();
    EXPECT_EQ(platform::GetEnv("CPFCNPJ"), "11222333000181");
    EXPECT_EQ(platform::GetEnv("PontoDeCaptura"), "12345678901");
    EXPECT_THROW_MSG(api.SetPathLib("/outra/"), EOvraTEFPayGoWeb, "Biblioteca PGWebLib já foi inicializada");
    EXPECT_THROW_MSG(api.SetDiretorioTrabalho("/outra"), EOvraTEFPayGoWeb,
                     "Biblioteca PGWebLib já foi inicializada");
    EXPECT_TRUE(Logou("TOvraTEFPGWebAPI.SetPathLib( /outra/ )"));
}

// ---------------------------------------------------------------------------------------------
// Transactions

TEST_F(Motor, AnApprovedSaleCollectsItsResults) {
    Iniciar();
    Cenario("[transaction]\n"
            "expect.37 = 1999\n"
            "during.111 = AGUARDE\n"
            "step = 0\n"
            "result.66 = APROVADA\\x0D\\x0ACOM SUCESSO\n"
            "result.70 = 123456\n"
            "result.42 = CR\\xC9DITO\n");
    mensagens.clear();
    api.IniciarTransacao(PWOPER_SALE);
    api.AdicionarParametro(PWINFO_TOTAMNT, "1999");
    EXPECT_TRUE(api.EmTransacao());
    EXPECT_TRUE(api.ExecutarTransacao());
    EXPECT_FALSE(api.EmTransacao());

    auto& dados = api.DadosDaTransacao();
    // Values are kept as the library sent them, escapes included. Turning \x0D into a character
    // happens later, in the response mapping.
    EXPECT_EQ(dados.ValueInfo(PWINFO_RET), "0");
    EXPECT_EQ(dados.ValueInfo(PWINFO_RESULTMSG), "APROVADA\\x0D\\x0ACOM SUCESSO");
    EXPECT_EQ(dados.ValueInfo(PWINFO_AUTHCODE), "123456");
    EXPECT_EQ(dados.ValueInfo(PWINFO_PRODUCTNAME), "CR\\xC9DITO");
    // The first message goes to the customer display with no time limit; the last one, empty,
    // clears all displays.
    EXPECT_EQ(mensagens.front(), (Mensagem{"AGUARDE", tmCliente, -1}));
    // Leaving the transaction clears both displays.
    EXPECT_EQ(mensagens.back(), (Mensagem{"", tmTodas, -1}));
    EXPECT_TRUE(Logou("  PWINFO_AUTHCODE=123456"));
}

// Three "nothing" steps before success give three recorded waits of 300 ms. LimparEsperas first
// drops the waits recorded during start.
TEST_F(Motor, ALibraryThatHasNothingYetIsPolledEvery300ms) {
    Iniciar();
    Cenario("[transaction]\nstep = nothing\nstep = nothing\nstep = nothing\nstep = 0\n");
    relogio.LimparEsperas();
    api.IniciarTransacao(PWOPER_SALE);
    EXPECT_TRUE(api.ExecutarTransacao());
    EXPECT_EQ(relogio.Esperas(), (std::vector<std::uint32_t>{300, 300, 300}));
}

// The capture step of these tests answers as told.
class MotorComCaptura : public TOvraTEFPGWebAPI {
public:
    // Replaces the engine's capture step with whatever the test needs.
    std::function<std::int16_t(std::span<PW_GetData>)> captura;
    // Stores the QR code as the last one shown, then shows it the way the engine would, so tests
    // can put a QR code up from inside the capture step.
    void MostrarQRCode(const std::string& dados) {
        fpUltimoQRCode = dados;
        ExibirQRCode(dados);
    }

protected:
    // Every batch of records the library asks for goes straight to captura.
    std::int16_t ObterDados(std::span<PW_GetData> registros) override { return captura(registros); }
};

class MotorCaptura : public Motor {
protected:
    void IniciarCaptura() {
        Preparar(motor);
        motor.Inicializar();
    }
    // Declared in the derived fixture, so it is built after, and destroyed before, the base
    // fixture's folder, clock and lists.
    MotorComCaptura motor;
};

// Cancelling in the capture step ends the run with PWRET_CANCEL. The record fields reach the
// capture step as scripted, and the cancel-display message (info 116) goes to the operator for
// 5000 ms.
TEST_F(MotorCaptura, ARunCancelledInTheCaptureStepEndsCancelled) {
    IniciarCaptura();
    Cenario("[transaction]\n"
            "step = capture\n"
            "record = 42 1\n"
            "rec.szPrompt = ESCOLHA\n"
            "rec.bNumOpcoesMenu = 2\n"
            "rec.vszTextoMenu.1 = DEBITO\n"
            "rec.ulTipoEntradaCartao = 2\n"
            "during.116 = OPERACAO CANCELADA\n");
    std::vector<PW_GetData> vistos;
    // The span is a non-owning view of the engine's records, so they are copied out before
    // checking them after the call.
    motor.captura = [&](std::span<PW_GetData> registros) {
        vistos.assign(registros.begin(), registros.end());
        return PWRET_CANCEL;
    };
    mensagens.clear();
    motor.IniciarTransacao(PWOPER_SALE);
    EXPECT_FALSE(motor.ExecutarTransacao());

    ASSERT_EQ(vistos.size(), 1u);
    EXPECT_EQ(vistos[0].wIdentificador, 42);
    EXPECT_EQ(vistos[0].bTipoDeDado, PWDAT_MENU);
    EXPECT_STREQ(vistos[0].szPrompt, "ESCOLHA");
    EXPECT_EQ(vistos[0].bNumOpcoesMenu, 2);
    EXPECT_STREQ(vistos[0].vszTextoMenu[1], "DEBITO");
    EXPECT_EQ(vistos[0].ulTipoEntradaCartao, 2u);
    EXPECT_EQ(motor.DadosDaTransacao().ValueInfo(PWINFO_RET), std::to_string(PWRET_CANCEL));
    EXPECT_NE(std::find(mensagens.begin(), mensagens.end(), Mensagem{"OPERACAO CANCELADA", tmOperador, 5000}),
              mensagens.end());
}

// Record fields are capped before capture: 60 menu options arrive as 40. A prompt of 84 characters
// that fills its field arrives whole, even without a terminating NUL.
TEST_F(MotorCaptura, RecordsReachTheCaptureStepWithinTheirBounds) {
    IniciarCaptura();
    Cenario("[transaction]\n"
            "step = capture\n"
            "record = 42 1\n"
            "rec.bNumOpcoesMenu = 60\n"
            "rec.szPrompt = " +
            std::string(84, 'P') + "\nrecord = 37 2\nrec.szPrompt = VALOR\n");
    std::vector<std::string> prompts;
    std::vector<int> opcoes;
    motor.captura = [&](std::span<PW_GetData> registros) {
        for (const auto& r : registros) {
            prompts.push_back(OvraPWTexto(r.szPrompt));
            opcoes.push_back(r.bNumOpcoesMenu);
        }
        return PWRET_CANCEL;
    };
    motor.IniciarTransacao(PWOPER_SALE);
    EXPECT_FALSE(motor.ExecutarTransacao());
    // A prompt that fills its field has no NUL; it ends where the field does.
    EXPECT_EQ(prompts, (std::vector<std::string>{std::string(84, 'P'), "VALOR"}));
    EXPECT_EQ(opcoes, (std::vector<int>{40, 0}));
}

// An unknown data type, 4, stops the run with an operator message and sets PWINFO_RET to -2497
// (PWRET_MOREDATA).
TEST_F(Motor, ACaptureTypeWithoutMeaningEndsTheRunWithAMessage) {
    Iniciar();
    Cenario("[transaction]\nstep = capture\nrecord = 42 4\n");
    mensagens.clear();
    api.IniciarTransacao(PWOPER_SALE);
    EXPECT_FALSE(api.ExecutarTransacao());
    EXPECT_NE(std::find(mensagens.begin(), mensagens.end(),
                        Mensagem{"Não sei tratar Tipo de Dado: 4", tmOperador, 5000}),
              mensagens.end());
    EXPECT_EQ(api.DadosDaTransacao().ValueInfo(PWINFO_RET), std::to_string(PWRET_MOREDATA));
    EXPECT_FALSE(api.EmTransacao());
}

// The capture step shows a QR code and succeeds, and the library approves. Clearing the QR code
// afterwards calls the handler with empty data, which throws. That failure turns the result into
// PWRET_INVCALL, and the run returns false.
TEST_F(MotorCaptura, AFailureAfterApprovalIsNotAnApproval) {
    IniciarCaptura();
    Cenario("[transaction]\nstep = capture\nrecord = 8055 20\nstep = 0\nresult.66 = ERRO NO QR\n");
    motor.captura = [&](std::span<PW_GetData>) {
        motor.MostrarQRCode("QR1");
        return PWRET_OK;
    };
    motor.OnExibeQRCode = [](const std::string& dados) {
        if (dados.empty())
            throw std::runtime_error("display gone");
    };
    motor.IniciarTransacao(PWOPER_SALE);
    EXPECT_FALSE(motor.ExecutarTransacao());
    EXPECT_EQ(motor.DadosDaTransacao().ValueInfo(PWINFO_RET), std::to_string(PWRET_INVCALL));
}

// When the capture step throws after showing a QR code, the run fails and the code is taken off
// with an empty string.
TEST_F(MotorCaptura, TheQRCodeComesOffWhenTheRunFails) {
    IniciarCaptura();
    Cenario("[transaction]\nstep = capture\nrecord = 8055 20\n");
    std::vector<std::string> qrcodes;
    motor.OnExibeQRCode = [&](const std::string& dados) { qrcodes.push_back(dados); };
    motor.captura = [&](std::span<PW_GetData>) -> std::int16_t {
        motor.MostrarQRCode("QR1");
        throw EOvraTEFPayGoWeb("falha na captura");
    };
    motor.IniciarTransacao(PWOPER_SALE);
    EXPECT_FALSE(motor.ExecutarTransacao());
    EXPECT_EQ(qrcodes, (std::vector<std::string>{"QR1", ""}));
}

// AdicionarParametro with a "code=value" line skips lines with a non-numeric, empty or negative
// code, no '=', or a code above 65535, so the transcript does not grow. The split is at the first
// '=', so "37=100=2" sends "100=2".
TEST_F(Motor, LinesWithoutAValidCodeAreSkipped) {
    Iniciar();
    Cenario("");
    api.IniciarTransacao(PWOPER_SALE);
    const auto antes = Transcricao().size();
    for (const char* linha : {"abc=1", "=1", "-5=1", "sem igual", "70000=1"})
        api.AdicionarParametro(std::string(linha));
    EXPECT_EQ(Transcricao().size(), antes);
    api.AdicionarParametro(std::string("37=100=2"));
    EXPECT_TRUE(Transcreveu("PW_iAddParam(37, 100=2) = 0"));
    api.ExecutarTransacao();
}

// When the library refuses the capability mask at start (-2499, PWRET_INVPARAM, for code 36), the
// message names the value and the parameter, and the transaction is abandoned.
TEST_F(Motor, AFailedParameterAtTheStartLeavesTheTransaction) {
    Iniciar();
    Cenario("[transaction]\naddparam.36 = -2499\n[transaction]\nstep = 0\n");
    EXPECT_THROW_MSG(api.IniciarTransacao(PWOPER_SALE), EOvraTEFPayGoWeb,
                     "Valor 396 Inválido para parâmetro PWINFO_AUTCAP");
    EXPECT_FALSE(api.EmTransacao());
    // The next one starts as if nothing had happened.
    api.IniciarTransacao(PWOPER_SALE);
    EXPECT_TRUE(api.ExecutarTransacao());
}

// Extra parameters and the per-call ones are both sent at start. The extra list is then emptied,
// and a second start before executing is refused.
TEST_F(Motor, ExtraParametersAreSentOnceAndThenForgotten) {
    Iniciar();
    Cenario("");
    api.ParametrosAdicionais().SetValueInfo(PWINFO_AUTHSYST, "REDE");
    TOvraTEFParametros daTransacao;
    daTransacao.SetValueInfo(PWINFO_TOTAMNT, "500");
    api.IniciarTransacao(PWOPER_SALE, &daTransacao);
    EXPECT_TRUE(Transcreveu(AddParam(PWINFO_AUTHSYST, "REDE")));
    EXPECT_TRUE(Transcreveu(AddParam(PWINFO_TOTAMNT, "500")));
    EXPECT_EQ(api.ParametrosAdicionais().Count(), 0);
    EXPECT_THROW_MSG(api.IniciarTransacao(PWOPER_SALE), EOvraTEFPayGoWeb, "Já foi iniciada uma Transação");
    api.ExecutarTransacao();
}

// Secrets are masked in the log, both in sent parameters and in result lines. A full PAN keeps six
// and four digits, an authentication value becomes one star per character, and the third argument
// true forces stars, seven for "segredo". The raw values still reach the library.
TEST_F(Motor, SecretsNeverReachTheLog) {
    Iniciar();
    Cenario("[transaction]\nstep = 0\nresult.193 = 5555666677778884\nresult.194 = 1230\n");
    api.IniciarTransacao(PWOPER_SALE);
    api.AdicionarParametro(PWINFO_CARDFULLPAN, "5555666677778884");
    api.AdicionarParametro(PWINFO_AUTHMNGTUSER, "1234");
    api.AdicionarParametro(PWINFO_PRODUCTNAME, "segredo", true);
    api.ExecutarTransacao();
    EXPECT_TRUE(Logou("PW_iAddParam( PWINFO_CARDFULLPAN, 555566******8884 )"));
    EXPECT_TRUE(Logou("PW_iAddParam( PWINFO_AUTHMNGTUSER, **** )"));
    EXPECT_TRUE(Logou("PW_iAddParam( PWINFO_PRODUCTNAME, ******* )"));
    EXPECT_TRUE(Logou("  PWINFO_CARDFULLPAN=555566******8884"));
    EXPECT_TRUE(Logou("  PWINFO_CARDEXPDATE=****"));
    for (const auto& linha : log) {
        EXPECT_EQ(linha.find("5555666677778884"), std::string::npos) << linha;
        EXPECT_EQ(linha.find("segredo"), std::string::npos) << linha;
    }
}

// Results are read only within their 10240-byte buffer. A value that fills it exactly, without a
// NUL, is taken whole. A value one byte longer is left out of the data, and ObterInfo on it
// throws. A 60-digit PIN-pad answer plus its NUL fits.
TEST_F(Motor, LibraryBuffersAreReadWithinTheirSizes) {
    Iniciar();
    const std::string cheio(10240, 'A');
    Cenario("userdata = 0|" + std::string(60, '9') + "\n" + "[transaction]\nstep = 0\nresult.66 = " + cheio +
            "\nresult.70 = " + cheio + "B\n");
    api.IniciarTransacao(PWOPER_SALE);
    api.ExecutarTransacao();
    // Filled to the brim without a NUL: taken whole and no further.
    EXPECT_EQ(api.DadosDaTransacao().ValueInfo(PWINFO_RESULTMSG), cheio);
    // Too long for the buffer: left out.
    EXPECT_EQ(api.DadosDaTransacao().IndexOfName("70"), -1);
    EXPECT_THROW_MSG(api.ObterInfo(PWINFO_AUTHCODE), EOvraTEFPayGoWeb,
                     "O valor da informação solicitada não cabe no Buffer alocado");

    // The longest answer and its NUL both fit.
    EXPECT_EQ(api.ObterDadoPinPad(PWDPIN_DIGITE_O_CPF, 1, 60, 30), std::string(60, '9'));
    EXPECT_TRUE(Transcreveu("PW_iPPGetUserData(" + std::to_string(PWDPIN_DIGITE_O_CPF) + ", 1, 60, 30) = 0"));
}

// PIN-pad calls outside a transaction. The presence check polls through a "nothing" step whose
// message goes to the operator display, then returns 1. '|' in a display text becomes CR. A
// cancelled capture gives an empty answer. Later, -2494 (PWRET_INVCALL) and -2484 (PWRET_PPCOMERR)
// turn into their messages.
TEST_F(Motor, PinPadOutsideATransaction) {
    Cenario("commtest = nothing:TESTANDO PINPAD;0:1\nuserdata = -2491|\n");
    Iniciar();
    mensagens.clear();
    EXPECT_EQ(api.VerificarPresencaPinPad(), 1);
    EXPECT_EQ(mensagens, (std::vector<Mensagem>{{"TESTANDO PINPAD", tmOperador, -1}}));

    api.ExibirMensagemPinPad("LINHA 1|LINHA 2");
    EXPECT_TRUE(Transcreveu("PW_iPPDisplay(LINHA 1\\x0DLINHA 2) = 0"));

    EXPECT_EQ(api.ObterDadoPinPad(PWDPIN_DIGITE_O_DDD, 2, 2, 30), "");
    EXPECT_EQ(api.AbortarTransacao(), PWRET_CANCEL);

    Cenario("userdata = -2494|\nppabort = -2484\n");
    EXPECT_THROW_MSG(api.ObterDadoPinPad(PWDPIN_DIGITE_O_DDD, 2, 2, 30), EOvraTEFPayGoWeb,
                     "Não é possível capturar dados em um PIN-pad não ABECS");
    EXPECT_THROW_MSG(api.AbortarTransacao(), EOvraTEFPayGoWeb, "Falha na comunicação com o PIN-pad.");
}

// ---------------------------------------------------------------------------------------------
// Confirmation and pending transactions

const char* Aprovada = "[transaction]\n"
                       "step = 0\n"
                       "result.67 = 1\n"
                       "result.50 = 77\n"
                       "result.68 = LOC77\n"
                       "result.69 = EXT77\n"
                       "result.54 = LOJA1\n"
                       "result.53 = REDE\n";

// After one confirmation, the same identifiers are unknown to the library, so a second one throws.
TEST_F(Motor, ATransactionIsConfirmedOnce) {
    Iniciar();
    Cenario(Aprovada);
    api.IniciarTransacao(PWOPER_SALE);
    ASSERT_TRUE(api.ExecutarTransacao());
    api.FinalizarTransacao(PWCNF_CNF_AUTO, "77", "LOC77", "EXT77", "LOJA1", "REDE");
    EXPECT_TRUE(Logou("PW_iConfirmation( PWCNF_CNF_AUTO, 77, LOC77, EXT77, LOJA1, REDE ) "));
    EXPECT_THROW_MSG(api.FinalizarTransacao(PWCNF_CNF_AUTO, "77", "LOC77", "EXT77", "LOJA1", "REDE"),
                     EOvraTEFPayGoWeb,
                     "A transação informada para confirmação não existe ou já foi confirmada anteriormente");
}

// A pending transaction is resolved as configured. Without a callback, the setting sends
// CNF_MANU_AUT or REV_MANU_AUT. A callback receives CNF_MANU_AUT as the proposal with both
// settings, along with the five identifiers, and may replace it; 0 sends nothing.
TEST_F(Motor, APendingTransactionIsResolvedAsConfigured) {
    struct Caso {
        bool confirmar;
        std::optional<std::uint32_t> decisao; // what the callback decides, when there is one
        std::string esperado;                 // the confirmation sent, or empty
    };
    const Caso casos[] = {
        {true, std::nullopt,
         "PW_iConfirmation(" + std::to_string(PWCNF_CNF_MANU_AUT) +
             ", 77, LOC77, EXT77, LOJA1, REDE) = 0 confirmed"},
        {false, std::nullopt,
         "PW_iConfirmation(" + std::to_string(PWCNF_REV_MANU_AUT) +
             ", 77, LOC77, EXT77, LOJA1, REDE) = 0 undone"},
        {false, PWCNF_CNF_MANU_AUT,
         "PW_iConfirmation(" + std::to_string(PWCNF_CNF_MANU_AUT) +
             ", 77, LOC77, EXT77, LOJA1, REDE) = 0 confirmed"},
        {true, 0u, ""},
    };
    Iniciar();
    for (const auto& caso : casos) {
        Cenario(std::string(Aprovada) + "[transaction]\nstep = 0\n");
        api.ConfirmarTransacoesPendentesNoHost = caso.confirmar;
        std::vector<std::string> avaliadas;
        // Reset on each pass: a callback left from the previous pass would still refer to that
        // pass's avaliadas, which no longer exists.
        api.OnAvaliarTransacaoPendente = nullptr;
        if (caso.decisao)
            api.OnAvaliarTransacaoPendente = [&](std::uint32_t& status, const std::string& reqNum,
                                                 const std::string& locRef, const std::string& extRef,
                                                 const std::string& virtMerch, const std::string& authSyst) {
                EXPECT_EQ(status, PWCNF_CNF_MANU_AUT);
                avaliadas.push_back(reqNum + " " + locRef + " " + extRef + " " + virtMerch + " " + authSyst);
                status = *caso.decisao;
            };
        api.IniciarTransacao(PWOPER_SALE);
        ASSERT_TRUE(api.ExecutarTransacao());
        // The point of sale died here: the next transaction finds the host waiting.
        api.IniciarTransacao(PWOPER_SALE);
        // The pending transaction makes this run end with PWRET_FROMHOSTPENDTRN, and it is
        // resolved during this run.
        EXPECT_FALSE(api.ExecutarTransacao());
        EXPECT_EQ(api.DadosDaTransacao().ValueInfo(PWINFO_RET), std::to_string(PWRET_FROMHOSTPENDTRN));
        if (caso.decisao) {
            EXPECT_EQ(avaliadas, std::vector<std::string>{"77 LOC77 EXT77 LOJA1 REDE"});
        }
        if (caso.esperado.empty())
            EXPECT_EQ(PosicaoNaTranscricao("PW_iConfirmation("), std::string::npos);
        else
            EXPECT_TRUE(Transcreveu(caso.esperado));
    }
}

// When the library fails mid-run (-2490, PWRET_TIMEOUT) after giving confirmation data, the
// operator sees the result message and the PIN-pad shows info 117. The run is undone with
// PWCNF_REV_ABORT, and the merchant and network fields are sent empty.
TEST_F(Motor, AnErrorUndoesTheTransactionInProgress) {
    Iniciar();
    Cenario("[transaction]\nstep = -2490\nduring.67 = 1\nduring.50 = 5\nduring.68 = L5\nduring.69 = E5\n"
            "during.66 = TEMPO ESGOTADO\nduring.117 = CANCELADO\n");
    mensagens.clear();
    api.IniciarTransacao(PWOPER_SALE);
    EXPECT_FALSE(api.ExecutarTransacao());
    EXPECT_NE(std::find(mensagens.begin(), mensagens.end(), Mensagem{"TEMPO ESGOTADO", tmOperador, 5000}),
              mensagens.end());
    EXPECT_TRUE(Transcreveu("PW_iPPDisplay(CANCELADO) = 0"));
    EXPECT_TRUE(
        Transcreveu("PW_iConfirmation(" + std::to_string(PWCNF_REV_ABORT) + ", 5, L5, E5, , ) = 0 undone"));
}

#ifdef _WIN32
TEST_F(Motor, APendingTransactionSurvivesACrash) {
    GTEST_SKIP() << "the child is started with fork and killed with SIGKILL; the Windows build has no "
                    "crash child yet";
}
#else
// A point of sale approves and is killed before it confirms; the next one resolves it.
TEST_F(Motor, APendingTransactionSurvivesACrash) {
    // A child process runs with a script that records pending state in a ledger file. The parent
    // kills it right after it reports approval, so no confirmation can follow. A new engine
    // sharing the ledger must then find the transaction pending and confirm it.
    const std::string ledger = pasta.file("ledger.txt");
    std::ofstream(pasta.file("filho.txt")) << "ledger = " << ledger << "\n" << Aprovada;

    int saida[2];
    // The pipe carries the child's stdout, so the parent knows the exact moment of approval.
    ASSERT_EQ(::pipe(saida), 0);
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    // The child sends stdout into the pipe and replaces itself with the helper program. _exit(127)
    // runs only if exec fails, and it skips the copied parent's cleanup.
    if (filho == 0) {
        ::dup2(saida[1], STDOUT_FILENO);
        ::close(saida[0]);
        const std::string cenario = pasta.file("filho.txt");
        const std::string trabalho = pasta.file("PGWebFilho");
        ::execl(QUENDO_PGWEB_CRASH_CHILD, QUENDO_PGWEB_CRASH_CHILD, cenario.c_str(), trabalho.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(saida[1]);
    std::string lido;
    char c;
    // Reads byte by byte and stops at the first newline, or at end of file, so the kill comes
    // right after the approval line.
    while (lido.find('\n') == std::string::npos && ::read(saida[0], &c, 1) == 1)
        lido += c;
    ::close(saida[0]);
    ::kill(filho, SIGKILL);
    // waitpid reaps the child and gives its status for the check below.
    int status = 0;
    ::waitpid(filho, &status, 0);
    ASSERT_EQ(lido, "APROVADA\n");
    // A signal ending, not a normal exit, shows the child never got as far as confirming.
    ASSERT_TRUE(WIFSIGNALED(status));

    std::ifstream antes(ledger);
    std::string linha;
    std::getline(antes, linha);
    // The ledger line's leading letter changes from P here to C after the next engine resolves it.
    EXPECT_EQ(linha, "P|77|LOC77|EXT77|LOJA1|REDE");

    // The new script points at the same ledger, so the simulated host still knows the transaction.
    Cenario("ledger = " + ledger + "\n[transaction]\nstep = 0\n");
    Iniciar();
    api.IniciarTransacao(PWOPER_SALE);
    EXPECT_FALSE(api.ExecutarTransacao());
    EXPECT_EQ(api.DadosDaTransacao().ValueInfo(PWINFO_RET), std::to_string(PWRET_FROMHOSTPENDTRN));
    EXPECT_TRUE(Transcreveu("PW_iConfirmation(" + std::to_string(PWCNF_CNF_MANU_AUT) +
                            ", 77, LOC77, EXT77, LOJA1, REDE) = 0 confirmed"));
    std::ifstream depois(ledger);
    std::getline(depois, linha);
    EXPECT_EQ(linha, "C|77|LOC77|EXT77|LOJA1|REDE");
}
#endif

// ---------------------------------------------------------------------------------------------
// Data capture

TEST(OvraTEFPGWebAPICapturaTest, AnswersAreCheckedByTheirRule) {
    struct Caso {
        std::uint8_t validacao;
        std::uint8_t tipos;
        std::uint32_t minimo, maximo;
        const char* msgValidacao;
        const char* resposta;
        const char* mensagem; // empty: accepted
        const char* respostaFinal;
    };
    const Caso casos[] = {
        {PWVAL_Modulo10, 0, 0, 0, "DIGITO INVALIDO", "4111 1111 1111 1111", "", "4111111111111111"},
        {PWVAL_Modulo10, 0, 0, 0, "DIGITO INVALIDO", "4111111111111112", "DIGITO INVALIDO",
         "4111111111111112"},
        {PWVAL_Modulo10, 0, 0, 0, "", "", "Dado inválido", ""},
        {PWVAL_CPF_CNPJ, 0, 0, 0, "", "529.982.247-25", "", "52998224725"},
        {PWVAL_CPF_CNPJ, 0, 0, 0, "", "11.222.333/0001-81", "", "11222333000181"},
        {PWVAL_CPF_CNPJ, 0, 0, 0, "DOCUMENTO INVALIDO", "111.111.111-11", "DOCUMENTO INVALIDO",
         "11111111111"},
        {PWVAL_CPF_CNPJ, 0, 0, 0, "", "11222333000182", "Dado inválido", "11222333000182"},
        {PWVAL_MMAA, 0, 0, 0, "", "12/27", "", "1227"},
        {PWVAL_MMAA, 0, 0, 0, "", "13/27", "Dado inválido", "1327"},
        {PWVAL_MMAA, 0, 0, 0, "", "1/27", "Dado inválido", "127"},
        {PWVAL_DDMMAA, 0, 0, 0, "", "29/02/24", "", "290224"},
        {PWVAL_DDMMAA, 0, 0, 0, "DATA INVALIDA", "29/02/25", "DATA INVALIDA", "290225"},
        {PWVAL_NaoVazio, 0, 0, 0, "", "", "Informe um valor", ""},
        {PWVAL_NaoVazio, 0, 0, 0, "", "X", "", "X"},
        {PWVAL_Nenhuma, PWTYP_Numerico, 10, 0, "", "ABC", "MENOR", "ABC"},
        {PWVAL_Nenhuma, PWTYP_Numerico, 10, 100, "", "101", "MAIOR", "101"},
        {PWVAL_Nenhuma, PWTYP_Numerico, 10, 100, "", "9", "MENOR", "9"},
        {PWVAL_Nenhuma, PWTYP_Numerico, 10, 100, "", "100", "", "100"},
        {PWVAL_Nenhuma, PWTYP_AlfaNume, 10, 100, "", "ABC", "", "ABC"},
    };
    for (const auto& c : casos) {
        TOvraTEFPGWebAPIDefinicaoCampo d;
        d.ValidacaoDado = c.validacao;
        d.TiposEntradaPermitidos = c.tipos;
        d.ValorMinimo = c.minimo;
        d.ValorMaximo = c.maximo;
        d.MsgValidacao = c.msgValidacao;
        d.MsgDadoMaior = "MAIOR";
        d.MsgDadoMenor = "MENOR";
        std::string resposta = c.resposta;
        // The answer is passed by reference, so the normalised text is checked as well as the
        // message.
        EXPECT_EQ(OvraValidarRespostaCampo(d, resposta, 2025), c.mensagem) << c.resposta;
        EXPECT_EQ(resposta, c.respostaFinal) << c.resposta;
    }
    // Without the library's words for a value out of range, ours are used.
    TOvraTEFPGWebAPIDefinicaoCampo d;
    d.TiposEntradaPermitidos = PWTYP_Numerico;
    d.ValorMinimo = 10;
    d.ValorMaximo = 100;
    std::string resposta = "5";
    EXPECT_EQ(OvraValidarRespostaCampo(d, resposta, 2025), "Valor abaixo do mínimo permitido");
    resposta = "500";
    EXPECT_EQ(OvraValidarRespostaCampo(d, resposta, 2025), "Valor acima do máximo permitido");
}

// OvraDefinicaoCampo trims prompt and initial value. Out-of-range codes are remapped: input type 9
// becomes PWTYP_AlfaNumEsp, and validation 8 becomes PWVAL_Nenhuma. A hide flag of 2 reads as
// false, and AceitaNulo 1 as true.
TEST(OvraTEFPGWebAPICapturaTest, TheFieldDefinitionComesFromTheRecord) {
    // The record is zeroed, so every field not set below reads 0.
    auto r = std::make_unique<PW_GetData>();
    std::memset(r.get(), 0, sizeof(PW_GetData));
    r->wIdentificador = PWINFO_TOTAMNT;
    std::strcpy(r->szPrompt, "  VALOR  ");
    std::strcpy(r->szValorInicial, " 10 ");
    r->bTiposEntradaPermitidos = 9;
    r->bValidacaoDado = 8;
    r->bOcultarDadosDigitados = 2;
    r->bAceitaNulo = 1;
    auto d = OvraDefinicaoCampo(*r);
    EXPECT_EQ(d.Titulo, "VALOR");
    EXPECT_EQ(d.ValorInicial, "10");
    EXPECT_EQ(d.TiposEntradaPermitidos, PWTYP_AlfaNumEsp);
    EXPECT_EQ(d.ValidacaoDado, PWVAL_Nenhuma);
    EXPECT_FALSE(d.OcultarDadosDigitados);
    EXPECT_TRUE(d.AceitaNulo);

    const struct {
        std::uint16_t info;
        std::uint8_t validacao;
        const char* titulo;
    } senhas[] = {{PWINFO_AUTHMNGTUSER, 100, "INFORME A SENHA DO GERENTE"},
                  {PWINFO_AUTHTECHUSER, 101, "INFORME A SENHA TÉCNICA"}};
    // Manager and technician password records are overridden whatever the record says: their own
    // validation codes 100 and 101, any character allowed, hidden, and a fixed title.
    for (const auto& s : senhas) {
        std::memset(r.get(), 0, sizeof(PW_GetData));
        r->wIdentificador = s.info;
        r->bTiposEntradaPermitidos = PWTYP_Numerico;
        d = OvraDefinicaoCampo(*r);
        EXPECT_EQ(d.ValidacaoDado, s.validacao);
        EXPECT_EQ(d.TiposEntradaPermitidos, PWTYP_AlfaNumEsp);
        EXPECT_TRUE(d.OcultarDadosDigitados);
        EXPECT_EQ(d.Titulo, s.titulo);
    }
}

// Menu options reach the callback with a prefix, "3 - TRES" for the third, and the initial item is
// 1. Choosing item 2 sends its value "3". Item -1, or 5 with only indexes 0 to 4, sends nothing
// and fails the run.
TEST_F(Motor, AMenuAnswerSendsTheOptionsValue) {
    const std::string menu =
        "step = capture\nrecord = 59 1\nrec.szPrompt = PARCELAS\nrec.bNumOpcoesMenu = 5\n"
        "rec.bTeclasDeAtalho = 1\nrec.bItemInicial = 1\n"
        "rec.vszTextoMenu.0 = UMA\nrec.vszValorMenu.0 = 1\n"
        "rec.vszTextoMenu.1 = DUAS\nrec.vszValorMenu.1 = 2\n"
        "rec.vszTextoMenu.2 = TRES\nrec.vszValorMenu.2 = 3\n"
        "rec.vszTextoMenu.3 = QUATRO\nrec.vszValorMenu.3 = 4\n"
        "rec.vszTextoMenu.4 = CINCO\nrec.vszValorMenu.4 = 5\n";
    Iniciar();
    struct Caso {
        int item;
        bool aprovada;
    };
    for (const Caso caso : {Caso{2, true}, Caso{-1, false}, Caso{5, false}}) {
        Cenario("[transaction]\n" + menu);
        std::vector<std::string> opcoesVistas;
        int itemInicial = -9;
        api.OnExibeMenu = [&](const std::string&, const std::vector<std::string>& opcoes, int& item, bool&) {
            opcoesVistas = opcoes;
            itemInicial = item;
            item = caso.item;
        };
        api.IniciarTransacao(PWOPER_SALE);
        EXPECT_EQ(api.ExecutarTransacao(), caso.aprovada) << caso.item;
        EXPECT_EQ(itemInicial, 1);
        ASSERT_EQ(opcoesVistas.size(), 5u);
        EXPECT_EQ(opcoesVistas[2], "3 - TRES");
        EXPECT_EQ(Transcreveu("PW_iAddParam(59, 3) = 0"), caso.aprovada) << caso.item;
    }
}

// A record is served as many times as bNumeroCapturas asks, and 0 still counts as one capture:
// max(0, 1).
TEST_F(Motor, ARecordIsServedAsManyTimesAsItAsks) {
    Iniciar();
    for (const int vezes : {0, 1, 3}) {
        Cenario(
            "[transaction]\nstep = capture\nrecord = 42 1\nrec.bNumOpcoesMenu = 1\nrec.vszValorMenu.0 = X\n"
            "rec.bNumeroCapturas = " +
            std::to_string(vezes) + "\n");
        int chamadas = 0;
        api.OnExibeMenu = [&](const std::string&, const std::vector<std::string>&, int& item, bool&) {
            ++chamadas;
            item = 0;
        };
        api.IniciarTransacao(PWOPER_SALE);
        EXPECT_TRUE(api.ExecutarTransacao());
        EXPECT_EQ(chamadas, std::max(vezes, 1));
    }
}

// Double entry asks the prompt and then the confirmation prompt. When 111 and 222 differ, the
// engine's own mismatch message is shown and the pair is asked again. Only the matching 333 is
// sent.
TEST_F(Motor, ARefusedAnswerIsAskedAgainEvenWithoutTheLibrarysMessage) {
    Iniciar();
    // Double entry whose two answers differ, and the record has no message for it.
    Cenario("[transaction]\nstep = capture\nrecord = 27 2\nrec.szPrompt = DIGITE\n"
            "rec.szMsgConfirmacao = REDIGITE\nrec.bValidacaoDado = 6\n");
    std::vector<std::string> respostas{"111", "222", "333", "333"};
    std::vector<std::string> titulos;
    api.OnObtemCampo = [&](const TOvraTEFPGWebAPIDefinicaoCampo& d, std::string& resposta, bool&, bool&) {
        titulos.push_back(d.Titulo);
        // Each call takes the next answer, indexed by how many prompts have been seen.
        resposta = respostas[titulos.size() - 1];
    };
    mensagens.clear();
    api.IniciarTransacao(PWOPER_SALE);
    EXPECT_TRUE(api.ExecutarTransacao());
    EXPECT_EQ(titulos, (std::vector<std::string>{"DIGITE", "REDIGITE", "DIGITE", "REDIGITE"}));
    EXPECT_TRUE(Transcreveu("PW_iAddParam(27, 333) = 0"));
    EXPECT_FALSE(Transcreveu("PW_iAddParam(27, 222) = 0"));
    EXPECT_NE(std::find(mensagens.begin(), mensagens.end(),
                        Mensagem{"Os valores digitados não conferem", tmOperador, 5000}),
              mensagens.end());

    // A number below the minimum, with the record's own message.
    Cenario("[transaction]\nstep = capture\nrecord = 37 2\nrec.bTiposEntradaPermitidos = 1\n"
            "rec.ulValorMinimo = 10\nrec.szMsgDadoMenor = VALOR BAIXO\n");
    respostas = {"ABC", "15"};
    titulos.clear();
    mensagens.clear();
    api.IniciarTransacao(PWOPER_SALE);
    EXPECT_TRUE(api.ExecutarTransacao());
    EXPECT_EQ(titulos.size(), 2u);
    // "ABC" is refused with the record's below-minimum message, and 15 is then accepted.
    EXPECT_EQ(mensagens.front(), (Mensagem{"VALOR BAIXO", tmOperador, 5000}));
    EXPECT_TRUE(Transcreveu("PW_iAddParam(37, 15) = 0"));
}

// Record 245 is the manager password, which the field definition always hides. The answer reaches
// the library but never the log.
TEST_F(Motor, AHiddenAnswerNeverReachesTheLog) {
    Iniciar();
    Cenario("[transaction]\nstep = capture\nrecord = 245 2\n");
    api.OnObtemCampo = [&](const TOvraTEFPGWebAPIDefinicaoCampo&, std::string& resposta, bool&, bool&) {
        resposta = "S3GREDO";
    };
    log.clear();
    api.IniciarTransacao(PWOPER_SALE);
    EXPECT_TRUE(api.ExecutarTransacao());
    EXPECT_TRUE(Transcreveu("PW_iAddParam(245, S3GREDO) = 0"));
    for (const auto& linha : log)
        EXPECT_EQ(linha.find("S3GREDO"), std::string::npos) << linha;
}

// A value answered from the settings is masked in the log as its record asks. A hide flag gives
// stars, this validation code gives a card-number mask, and this data type gives stars.
TEST_F(Motor, AValueFromTheSettingsIsMaskedByWhatItsRecordAsks) {
    const struct {
        const char* codigo;
        const char* registro; // the record's type and fields
        const char* valor;
        const char* linha;
    } casos[] = {
        {"242", "2\nrec.bOcultarDadosDigitados = 1", "S3GREDO",
         "PW_iAddParam( PWINFO_MERCHADDDATA3, ******* )"},
        {"241", "2\nrec.bValidacaoDado = 2", "4987654321098769",
         "PW_iAddParam( PWINFO_MERCHADDDATA2, 498765******8769 )"},
        {"240", "17", "Op3r4dor", "PW_iAddParam( PWINFO_MERCHADDDATA1, ******** )"},
    };
    Iniciar();
    for (const auto& c : casos) {
        Cenario(std::string("[transaction]\nstep = capture\nrecord = ") + c.codigo + " " + c.registro + "\n");
        api.IniciarTransacao(PWOPER_SALE);
        // Read when the record comes, so set after the start has sent and forgotten the others.
        api.ParametrosAdicionais().Add(std::string(c.codigo) + "=" + c.valor);
        log.clear();
        EXPECT_TRUE(api.ExecutarTransacao()) << c.valor;
        EXPECT_TRUE(Transcreveu(std::string("PW_iAddParam(") + c.codigo + ", " + c.valor + ") = 0"))
            << c.valor;
        EXPECT_TRUE(Logou(c.linha)) << c.linha;
        for (const auto& linha : log)
            EXPECT_EQ(linha.find(c.valor), std::string::npos) << linha;
    }
}

// A card is typed only when the rules allow. Entry mode 1 skips the PIN-pad and asks for PAN and
// then expiry; the "@@/@@" mask turns 12/30 into 1230. Mode 2 falls back to typing only on
// PWRET_FALLBACK. Mode 3 asks after a cancelled read only when
// PerguntarCartaoDigitadoAposCancelarLeitura is set.
TEST_F(Motor, ACardIsTypedOnlyWhenTheReadingFallsBack) {
    struct Caso {
        int entrada;
        bool perguntarAposCancelar;
        std::int16_t leitura; // how the PIN-pad reading ends
        bool digitado;
        bool aprovada;
    };
    const Caso casos[] = {
        {2, true, PWRET_CANCEL, false, false}, // read only: a cancelled reading is the end
        {3, true, PWRET_CANCEL, true, true},   // read or typed: asked after a cancel when so set
        {3, false, PWRET_CANCEL, false, false}, {2, false, PWRET_FALLBACK, true, true}, // fallback
        {1, false, PWRET_OK, true, true}, // typed only: the PIN-pad is not used
    };
    Iniciar();
    for (const auto& c : casos) {
        Cenario(
            "[transaction]\nstep = capture\nrecord = 0 3\nrec.szPrompt = CARTAO\nrec.ulTipoEntradaCartao = " +
            std::to_string(c.entrada) + "\nppevents = " + std::to_string(c.leitura) + "\n");
        api.PerguntarCartaoDigitadoAposCancelarLeitura = c.perguntarAposCancelar;
        std::vector<std::string> titulos;
        api.OnObtemCampo = [&](const TOvraTEFPGWebAPIDefinicaoCampo& d, std::string& resposta, bool&, bool&) {
            titulos.push_back(d.Titulo + " " + d.MascaraDeCaptura);
            resposta = titulos.size() == 1 ? "4111111111111111" : "12/30";
        };
        api.IniciarTransacao(PWOPER_SALE);
        EXPECT_EQ(api.ExecutarTransacao(), c.aprovada) << c.entrada << c.leitura;
        // The PIN-pad read happens for every mode except 1.
        EXPECT_EQ(Transcreveu("PW_iPPGetCard(0) = 0"), c.entrada != 1);
        if (c.digitado) {
            EXPECT_EQ(titulos, (std::vector<std::string>{"CARTAO ", "VENCIMENTO CARTAO @@/@@"}));
            EXPECT_TRUE(Transcreveu(AddParam(PWINFO_CARDFULLPAN, "4111111111111111")));
            EXPECT_TRUE(Transcreveu(AddParam(PWINFO_CARDEXPDATE, "1230")));
        } else {
            EXPECT_TRUE(titulos.empty());
        }
    }
}

// Record 27 (PWINFO_DESTTCPIP) is answered from the settings without a prompt. The empty port
// becomes 17502, which is also stored back in PortaTCP.
TEST_F(Motor, TheHostAddressIsAnsweredFromTheSettings) {
    Iniciar();
    api.SetEnderecoIP("pos.exemplo");
    api.SetPortaTCP("");
    Cenario("[transaction]\nstep = capture\nrecord = 27 2\n");
    bool perguntou = false;
    api.OnObtemCampo = [&](const TOvraTEFPGWebAPIDefinicaoCampo&, std::string&, bool&, bool& cancelado) {
        perguntou = true;
        cancelado = true;
    };
    api.IniciarTransacao(PWOPER_SALE);
    EXPECT_TRUE(api.ExecutarTransacao());
    EXPECT_FALSE(perguntou);
    EXPECT_TRUE(Transcreveu("PW_iAddParam(27, pos.exemplo:17502) = 0"));
    EXPECT_EQ(api.PortaTCP(), "17502");

    // A value of the settings that is not among the menu's options is an error, not a guess.
    Cenario("[transaction]\nstep = capture\nrecord = 27 1\nrec.bNumOpcoesMenu = 1\nrec.vszValorMenu.0 = "
            "outro:1\n");
    mensagens.clear();
    api.IniciarTransacao(PWOPER_SALE);
    EXPECT_FALSE(api.ExecutarTransacao());
    // When the record offers a menu and the configured address is not among its values, the run
    // stops with this message instead of picking an option.
    EXPECT_NE(
        std::find(mensagens.begin(), mensagens.end(),
                  Mensagem{"ParametrosAdicionais: Valor pos.exemplo:17502 é inválido para PWINFO_DESTTCPIP",
                           tmOperador, 5000}),
        mensagens.end());
}

// When the library refuses to start a PIN-pad operation (-2499), its message for that call goes to
// the operator and the run fails.
TEST_F(Motor, APinPadOperationTheLibraryRefusesEndsTheRun) {
    Iniciar();
    Cenario("[transaction]\nstep = capture\nrecord = 0 6\nppstart = -2499\n");
    mensagens.clear();
    api.IniciarTransacao(PWOPER_SALE);
    EXPECT_FALSE(api.ExecutarTransacao());
    EXPECT_NE(
        std::find(mensagens.begin(), mensagens.end(),
                  Mensagem{"O valor de uiIndex informado não corresponde a uma captura de dados deste tipo.",
                           tmOperador, 5000}),
        mensagens.end());
}

// The prompt goes to the customer display and the engine waits through OnAguardaPinPad. Not
// cancelling sends an empty answer. Cancelling calls PW_iPPAbort and ends with PWRET_CANCEL.
TEST_F(Motor, TheCheckoutMessageWaitsAndMayBeCancelled) {
    Iniciar();
    for (const bool cancelar : {false, true}) {
        Cenario("[transaction]\nstep = capture\nrecord = 32590 18\nrec.szPrompt = CONFIRA O VALOR\n"
                "during.116 = CANCELADA\n");
        std::vector<TOvraTEFPGWebAPIOperacaoPinPad> esperas;
        api.OnAguardaPinPad = [&](TOvraTEFPGWebAPIOperacaoPinPad operacao, bool& c) {
            esperas.push_back(operacao);
            c = cancelar;
        };
        mensagens.clear();
        api.IniciarTransacao(PWOPER_SALE);
        EXPECT_EQ(api.ExecutarTransacao(), !cancelar);
        EXPECT_EQ(esperas, std::vector<TOvraTEFPGWebAPIOperacaoPinPad>{ppLerQRCode});
        EXPECT_NE(std::find(mensagens.begin(), mensagens.end(), Mensagem{"CONFIRA O VALOR", tmCliente, -1}),
                  mensagens.end());
        EXPECT_EQ(Transcreveu("PW_iAddParam(32590, ) = 0"), !cancelar);
        EXPECT_EQ(Transcreveu("PW_iPPAbort() = 0"), cancelar);
        if (cancelar) {
            EXPECT_EQ(api.DadosDaTransacao().ValueInfo(PWINFO_RET), std::to_string(PWRET_CANCEL));
        }
    }
}

TEST_F(Motor, AnOptionalPinPadOperationTheLibraryLacksCancelsTheRun) {
    // A separate simulated library built as the variant without optional entry points, since this
    // engine loads that variant.
    PGWebSimulada semOpcionaisSimulada{pasta.path(), "sem-opcionais", "sem-opcionais"};
    ASSERT_NO_FATAL_FAILURE(semOpcionaisSimulada.Cenario(
        "[transaction]\nstep = capture\nrecord = 0 19\nduring.66 = MENSAGEM ANTIGA\n"));

    TOvraTEFPGWebAPI semOpcionais;
    Preparar(semOpcionais, "sem-opcionais");
    semOpcionais.Inicializar();
    mensagens.clear();
    semOpcionais.IniciarTransacao(PWOPER_SALE);
    // Record type 19 needs PW_iPPTestKey, which this library lacks, so the run ends with
    // PWRET_CANCEL and the missing function is logged.
    EXPECT_FALSE(semOpcionais.ExecutarTransacao());
    EXPECT_EQ(semOpcionais.DadosDaTransacao().ValueInfo(PWINFO_RET), std::to_string(PWRET_CANCEL));
    EXPECT_TRUE(Logou("  Função não encontrada: PW_iPPTestKey"));
    // Whatever the library last said is about something else.
    EXPECT_EQ(std::find(mensagens.begin(), mensagens.end(), Mensagem{"MENSAGEM ANTIGA", tmOperador, 5000}),
              mensagens.end());
}

// ---------------------------------------------------------------------------------------------
// Idle processing

TEST_F(Motor, TheIdleCallIsScheduledWhenTheLibraryAsks) {
    // PWINFO_IDLEPROCTIME gives the idle-call time as YYMMDDhhmmss. A past time calls PW_iIdleProc
    // at once. Two minutes ahead arms the timer for 120000 ms, and two hours ahead gives 300000 ms
    // rather than 7200000.
    struct Caso {
        const char* quando; // YYMMDDhhmmss; now is 01/06/2025 12:00:00
        bool jaChamada;
        bool timerAtivo;
        std::uint32_t intervalo;
    };
    const Caso casos[] = {
        {"250601115959", true, false, 0},
        {"250601120200", false, true, 120000},
        {"250601140000", false, true, 300000},
    };
    Iniciar();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.quando);
        // Stopped on each pass, so the previous case's timer state does not leak into this one.
        api.TimerIdle().Parar();
        Cenario(std::string("[transaction]\nstep = 0\nresult.32516 = ") + caso.quando + "\n");
        api.IniciarTransacao(PWOPER_SALE);
        api.ExecutarTransacao();
        EXPECT_EQ(Transcreveu("PW_iIdleProc() = 0"), caso.jaChamada);
        EXPECT_EQ(api.TimerIdle().Ativo(), caso.timerAtivo);
        if (caso.timerAtivo) {
            EXPECT_EQ(api.TimerIdle().Intervalo(), caso.intervalo);
        }
    }
}

// When the timer fires, it only queues the idle call. Running the queued task calls PW_iIdleProc
// and leaves the timer stopped.
TEST_F(Motor, TheTimerHandsTheIdleCallToTheMainThread) {
    testsupport::MainThreadQueue fila;
    api.SetDespacho(&fila);
    Iniciar();
    Cenario("[transaction]\nstep = 0\nresult.32516 = 250601120200\n");
    api.IniciarTransacao(PWOPER_SALE);
    api.ExecutarTransacao();
    ASSERT_TRUE(api.TimerIdle().Ativo());

    api.TimerIdle().Disparar();
    fila.ExecutarUma();
    EXPECT_TRUE(Transcreveu("PW_iIdleProc() = 0"));
    EXPECT_FALSE(api.TimerIdle().Ativo());
}

// The handler fires the timer and runs the queued task in the middle of the second transaction.
// PW_iIdleProc must still come after that transaction's execute call.
TEST_F(Motor, TheIdleCallWaitsForTheTransactionToEnd) {
    testsupport::MainThreadQueue fila;
    api.SetDespacho(&fila);
    Iniciar();
    Cenario("[transaction]\nstep = 0\nresult.32516 = 250601120200\n"
            "[transaction]\nduring.111 = PROCESSANDO\nstep = nothing\nstep = 0\n");
    api.IniciarTransacao(PWOPER_SALE);
    api.ExecutarTransacao();
    // A handler that pumps the event loop in the middle of the next transaction.
    api.OnExibeMensagem = [&](const std::string& texto, TOvraTEFPGWebAPITerminalMensagem, int) {
        if (texto == "PROCESSANDO") {
            api.TimerIdle().Disparar();
            fila.ExecutarUma();
        }
    };
    api.IniciarTransacao(PWOPER_SALE);
    EXPECT_TRUE(api.ExecutarTransacao());
    const std::size_t idle = PosicaoNaTranscricao("PW_iIdleProc()");
    ASSERT_NE(idle, std::string::npos);
    EXPECT_GT(idle, PosicaoNaTranscricao("PW_iExecTransac(10) = 0"));
}

// The engine is destroyed while its idle task is still queued. Waiting until the queue is
// non-empty makes sure the hand-off happened before the scope closes. Running the task afterwards
// must call nothing.
TEST_F(Motor, DestroyingTheEngineDuringAHandOffDoesNotHang) {
    testsupport::MainThreadQueue fila;
    {
        TOvraTEFPGWebAPI motor;
        motor.SetDespacho(&fila);
        Preparar(motor);
        motor.Inicializar();
        Cenario("[transaction]\nstep = 0\nresult.32516 = 250601120200\n");
        motor.IniciarTransacao(PWOPER_SALE);
        motor.ExecutarTransacao();
        motor.TimerIdle().Disparar();
        // The main thread never gets round to the task before the engine goes.
        while (fila.Pendentes() == 0)
            std::this_thread::yield();
    }
    // The task still queued finds the engine gone and does nothing.
    fila.ExecutarUma();
    EXPECT_FALSE(Transcreveu("PW_iIdleProc() = 0"));
}

} // namespace
