// The real program against the stand-in PayGo Web library (QuendoE2E.h): activation, "venda" and
// "admin", the printer on a file port and on a loopback TCP listener, a kill right after an approval.

#include "QuendoE2E.h"
#include "app/ArquivoIni.h"
#include "platform/CodePage.h"
#include "tef/OvraTEFAPI.h"
#include "tef/paygoweb/OvraTEFAPIPayGoWeb.h"
#include "tests/posprinter/BmpDeTeste.h"
#include "tests/support/Loopback.h"

#include <csignal>

namespace {

using namespace e2e;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// An approved payment that asks to be confirmed (request number 42).
const char* const kAprovada =
    "[transaction]\nstep = 0\nresult.40 = VENDA1\nresult.50 = 42\nresult.53 = REDE\n"
    "result.54 = LOJA1\nresult.66 = APROVADA\nresult.67 = 1\nresult.68 = L42\n"
    "result.69 = E42\nresult.37 = 1999\n";

// A payment of this point of sale, approved by the host and left unconfirmed, as a crash right
// after the approval leaves it: a pending TEF file in the program's TEF folder.
void DeixarPagamentoPendente(const fs::path& pasta, const fs::path& bin) {
    const fs::path cenario = pasta / "cenario-venda.txt";
    std::ofstream(cenario) << "ledger = " << (pasta / "ledger.txt").string() << "\n" << kAprovada;
    // In a child process: the stand-in library reads its scenario once per process, and this
    // test process may have loaded it for an earlier test.
    const pid_t pid = ::fork();
    if (pid == 0) {
        platform::SetEnv("PGWEBLIB_SCENARIO", cenario.string());
        TOvraTEFAPI api;
        api.QuandoFinalizarOperacao = [](TOvraTEFResp&) {};
        api.QuandoExibirMensagem = [](const std::string&, TOvraTEFAPITela, std::int32_t) {};
        api.QuandoPerguntarMenu = [](const std::string&, const std::vector<std::string>&, std::int32_t& i) {
            i = -1;
        };
        api.QuandoPerguntarCampo = [](const TOvraTEFAPIDefinicaoCampo&, std::string&, bool&, bool& c) {
            c = true;
        };
        api.SetDiretorioTrabalho((bin / "tef").string());
        api.SetModelo(tefApiPayGoWeb);
        dynamic_cast<TOvraTEFAPIClassPayGoWeb&>(api.TEF()).TEFPayGoAPI().SetPathLib(
            fs::path(Biblioteca()).parent_path().string() + "/");
        api.DadosAutomacao().SetNomeAplicacao("Quendo");
        api.DadosAutomacao().SetVersaoAplicacao("1.1");
        api.DadosAutomacao().SetNomeSoftwareHouse("Brelvo Sistemas");
        api.ConfirmarTransacaoAutomaticamente = false;
        bool aprovada = false;
        try {
            api.Inicializar();
            aprovada = api.EfetuarPagamento("VENDA1", platform::Currency::FromCents(1999), tefmpCartao,
                                            {teftcCredito});
        } catch (...) {
        }
        ::_exit(aprovada ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the payment was not approved";
    ASSERT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(HasSubstr("P|42|")));
}

TEST_F(QuendoE2E, AtivarConfirmsThePendingPaymentOnceAndExits0) {
    DeixarPagamentoPendente(pasta, bin);
    const Execucao e = Rodar({"ativar"}, "", "0");
    EXPECT_EQ(e.codigo, 0) << e.erros;
    EXPECT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(HasSubstr("C|42|"))) << e.erros;
    std::vector<std::string> confirmacoes;
    for (const auto& l : Linhas(pasta / "transcricao.txt"))
        if (l.rfind("PW_iConfirmation", 0) == 0)
            confirmacoes.push_back(l);
    EXPECT_EQ(confirmacoes.size(), 1u) << e.erros;
    // Traces off: their text went to standard error.
    EXPECT_THAT(e.erros, HasSubstr("deu ok na AtivarTEF"));

    // A second start finds nothing left to confirm.
    const Execucao de_novo = Rodar({"ativar"}, "", "0");
    EXPECT_EQ(de_novo.codigo, 0) << de_novo.erros;
    EXPECT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(HasSubstr("C|42|")));
}

TEST_F(QuendoE2E, AskedAboutThePendingPaymentTheOperatorConfirmsItFromTheMenu) {
    DeixarPagamentoPendente(pasta, bin);
    std::ofstream(pasta / "Quendo.ini") << "[TEF]\r\nGP=1\r\nTransacaoPendente=2\r\n";
    const Execucao e = Rodar({"ativar"}, "menu 0\n", "0");
    EXPECT_EQ(e.codigo, 0) << e.erros;
    EXPECT_THAT(e.erros, HasSubstr("menu: Transação Pendente"));
    EXPECT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(HasSubstr("C|42|"))) << e.erros;
}

TEST_F(QuendoE2E, AMissingLibraryExits11) {
    const Execucao e = Rodar({"ativar"}, "", "0", (pasta / "nao-ha" / "libPGWebLib.so").string());
    EXPECT_EQ(e.codigo, 11) << e.erros;
    EXPECT_THAT(e.erros, HasSubstr("deu except na AtivarTEF"));
}

TEST_F(QuendoE2E, WithTraceBoxesOnTheTwinAnswersEachOne) {
    const Execucao e = Rodar({"ativar"}, "rastro\nrastro\nrastro\nrastro\n", "1");
    EXPECT_EQ(e.codigo, 0) << e.erros;
    EXPECT_THAT(e.erros, HasSubstr("rastro: Modo de execução: ativar"));
    EXPECT_THAT(e.erros, HasSubstr("rastro: => 1 na"));
    // One box fewer in the script: the twin fails loudly on the unexpected one.
    const Execucao faltando = Rodar({"ativar"}, "rastro\nrastro\nrastro\n", "1");
    EXPECT_EQ(faltando.codigo, 97) << faltando.erros;
    EXPECT_THAT(faltando.erros, HasSubstr("prompt inesperado: rastro"));
}

TEST_F(QuendoE2E, TheCommandLineIsCheckedBeforeAnyWindowOrTEFCall) {
    struct Caso {
        std::vector<std::string> args;
        int codigo;
        const char* erro;
    };
    const Caso casos[] = {
        {{"--version"}, 0, ""},
        {{"--help"}, 0, ""},
        {{"venda", "03"}, 11, "pede quatro"},
        {{"venda", "03", "X", "12,50"}, 11, "não é um número inteiro"},
    };
    for (const auto& c : casos) {
        const Execucao e = Rodar(c.args, "", "1");
        EXPECT_EQ(e.codigo, c.codigo) << c.args[0];
        EXPECT_THAT(e.erros, HasSubstr(c.erro));
        if (c.codigo == 0) {
            EXPECT_THAT(e.saida, HasSubstr("quendo")) << "usage and version go to standard output";
        }
    }
    EXPECT_FALSE(fs::exists(pasta / "transcricao.txt")) << "the library was never called";
}

// Approved with both receipt copies (the customer's and the establishment's).
const char* const kAprovadaComComprovantes =
    "[transaction]\nstep = 0\nresult.50 = 77\nresult.53 = REDE\nresult.54 = LOJA1\n"
    "result.66 = APROVADA\nresult.67 = 1\nresult.68 = L77\nresult.69 = E77\nresult.70 = AUT77\n"
    "result.37 = 1999\nresult.84 = VIA CLIENTE\\x0D\\x0ACREDITO 19,99\nresult.83 = VIA "
    "LOJA\\x0D\\x0AASSINATURA\n";

TEST_F(QuendoVendaE2E, AnApprovedCreditLeavesTheResultTheLogCopyAndTheReceiptsAndIsConfirmedOnce) {
    Cenario(kAprovadaComComprovantes);
    // An earlier run's answer under the same name must not survive as this run's.
    fs::create_directories(pasta / "tmp");
    std::ofstream(resultado) << "OK|velho";
    // No QUENDO_RASTRO: the file's key alone turns every trace box off, the first one included.
    const Execucao e = Rodar({"venda", "03", "PEDIDO7", "1999"}, "", "");
    ASSERT_EQ(e.codigo, 0) << e.erros;
    const std::string conteudo = Ler(resultado);
    EXPECT_THAT(conteudo, ::testing::StartsWith("OK|E77|REDE|"));
    EXPECT_THAT(conteudo, HasSubstr("|19.99|0|parcNenhum|"));
    EXPECT_THAT(
        conteudo,
        HasSubstr("\n@_@\nVIA CLIENTE\r\nCREDITO 19,99\r\n\n@_@\nVIA LOJA\r\nASSINATURA\r\n\n@_@\n\r\n"));
    // The log copy is in the system's single-byte code page, as the result file.
    EXPECT_THAT(Ler(copiaLog), HasSubstr("------ Fim da Opera\xE7\xE3o ------\r\nSucesso: SIM\r\n"));
    const std::string impresso = Ler(impressora);
    EXPECT_THAT(impresso, HasSubstr("VIA LOJA"));
    EXPECT_THAT(impresso, HasSubstr("VIA CLIENTE"));
    EXPECT_LT(impresso.find("VIA LOJA"), impresso.find("VIA CLIENTE")) << "the establishment's copy first";
    EXPECT_EQ(Confirmacoes(), 1) << e.erros;
    EXPECT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(HasSubstr("C|77|"))) << e.erros;
}

TEST_F(QuendoVendaE2E, TheCustomerCopySettingDecidesWhatIsPrintedAndTheLocaleTheSeparator) {
    struct Caso {
        const char* via;
        const char* roteiro;
        const char* locale;
        bool loja, cliente;
        const char* valor;
    };
    const Caso casos[] = {
        {"1", "pergunta nao\n", "C.UTF-8", true, false, "|19.99|"},
        {"1", "pergunta sim\n", "pt_BR.UTF-8", true, true, "|19,99|"},
        {"2", "", "pt_BR.UTF-8", false, false, "|19,99|"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("ImpressaoViaCliente=") + c.via + " " + c.locale);
        Cenario(kAprovadaComComprovantes);
        fs::remove(pasta / "ledger.txt");
        fs::remove(impressora);
        std::ofstream(pasta / "Quendo.ini")
            << "[TEF]\r\nGP=1\r\nImpressaoViaCliente=" << c.via
            << "\r\n[Quendo]\r\nExibirRastro=0\r\n[PosPrinter]\r\nPorta=FILE:" << impressora.string()
            << "\r\n";
        platform::SetEnv("LC_ALL", c.locale);
        const Execucao e = Rodar({"venda", "03", "PEDIDO7", "1999"}, c.roteiro, "");
        platform::UnsetEnv("LC_ALL");
        ASSERT_EQ(e.codigo, 0) << e.erros;
        const std::string conteudo = Ler(resultado);
        EXPECT_THAT(conteudo, HasSubstr(c.valor));
        EXPECT_THAT(conteudo, HasSubstr("VIA CLIENTE")) << "the result file always holds both copies";
        const std::string impresso = fs::exists(impressora) ? Ler(impressora) : "";
        EXPECT_EQ(impresso.find("VIA LOJA") != std::string::npos, c.loja);
        EXPECT_EQ(impresso.find("VIA CLIENTE") != std::string::npos, c.cliente);
        EXPECT_EQ(Confirmacoes(), 1) << e.erros;
        fs::remove(pasta / "transcricao.txt");
    }
}

TEST_F(QuendoVendaE2E, AdminWritesItsResultAndPrintsItsReport) {
    Cenario("[transaction]\nstep = 0\nresult.66 = RELATORIO EMITIDO\nresult.83 = RELATORIO DO DIA\n");
    fs::create_directories(pasta / "tmp");
    std::ofstream(pasta / "tmp" / "tef_01_ADM1.log") << "velho";
    const Execucao e = Rodar({"admin", "01", "ADM1", "0"}, "", "");
    EXPECT_EQ(e.codigo, 0) << e.erros;
    EXPECT_THAT(Ler(pasta / "tmp" / "tef_01_ADM1.txt"), ::testing::StartsWith("OK|"));
    EXPECT_THAT(Ler(pasta / "tmp" / "tef_01_ADM1.log"), HasSubstr("- btAdministrativoClick"));
    EXPECT_THAT(Ler(impressora), HasSubstr("RELATORIO DO DIA"));
    EXPECT_THAT(Ler(pasta / "tmp" / "tef_01_ADM1.log"), ::testing::Not(HasSubstr("velho")));
}

TEST_F(QuendoVendaE2E, ADeclinedPaymentExits11WithAnErrLine) {
    Cenario("[transaction]\nstep = -2596\nresult.66 = TRANSACAO NEGADA\n");
    const Execucao e = Rodar({"venda", "03", "PEDIDO7", "1999"}, "mensagem\nerro\n", "0");
    EXPECT_EQ(e.codigo, 11) << e.erros;
    EXPECT_THAT(Ler(resultado), ::testing::StartsWith("ERR|"));
    EXPECT_EQ(Confirmacoes(), 0);
}

TEST_F(QuendoVendaE2E, CodesWithoutTEFAndBadNamesNeverReachTheLibrary) {
    Cenario(kAprovadaComComprovantes);
    for (const char* codigo : {"01", "06", "99"}) {
        const Execucao e = Rodar({"venda", codigo, "PEDIDO7", "1999"}, "", "0");
        EXPECT_EQ(e.codigo, 11) << codigo << e.erros;
        EXPECT_EQ(Ler(pasta / "tmp" / ("tef_" + std::string(codigo) + "_PEDIDO7.txt")),
                  "ERR|?|?|?|?|?\n@_@\n\n@_@\n\n@_@\n\r\n")
            << codigo;
    }
    // Beyond twelve digits of cents an amount would reach the host altered (the largest 64-bit one
    // once asked for 92233720368547758 cents and was approved).
    for (const char* valor : {"0", "-1999", "1000000000000", "9223372036854775807"}) {
        const Execucao e = Rodar({"venda", "03", "PEDIDO7", valor}, "", "0");
        EXPECT_EQ(e.codigo, 11) << valor;
        EXPECT_THAT(Ler(resultado), ::testing::StartsWith("ERR|?|?|?|?|?\n")) << valor;
    }
    for (const char* id : {"../fora", "a/b", "..", "x:y"}) {
        const Execucao e = Rodar({"venda", "03", id, "1999"}, "", "0");
        EXPECT_EQ(e.codigo, 11) << id;
        EXPECT_THAT(e.erros, HasSubstr("não serve para nome de arquivo")) << id;
    }
    EXPECT_FALSE(fs::exists(pasta / "fora.txt"));
    EXPECT_FALSE(fs::exists(pasta / "transcricao.txt")) << "the library was never called";
}

// Approved for `total` cents, on a credit card, with both receipt copies; `extra` adds result
// lines. Request number and references from `n`.
std::string AprovadaCredito(const std::string& total, const std::string& extra = "",
                            const std::string& n = "77") {
    return "[transaction]\nstep = 0\nresult.50 = " + n + "\nresult.53 = REDE\nresult.54 = LOJA1\n" +
           "result.66 = APROVADA\nresult.67 = 1\nresult.68 = L" + n + "\nresult.69 = E" + n +
           "\nresult.70 = AUT" + n + "\nresult.41 = 1\nresult.37 = " + total +
           "\nresult.84 = VIA CLIENTE\\x0D\\x0ACREDITO\nresult.83 = VIA LOJA\n" + extra;
}

TEST_F(QuendoVendaE2E, TheLargestAmountReachesTheHostExactlyAndNumberingWrapsToOne) {
    // The sale file beside the program holds the largest operation number its field can.
    std::ofstream(bin / "Venda.ini") << "[Venda]\r\nNumOperacao=2147483647\r\n";
    Cenario(AprovadaCredito("999999999999"));
    const Execucao e = Rodar({"venda", "03", "PEDIDO7", "999999999999"}, "", "");
    ASSERT_EQ(e.codigo, 0) << e.erros;
    EXPECT_THAT(Transcricao("PW_iAddParam(37, "),
                ElementsAre(::testing::StartsWith("PW_iAddParam(37, 999999999999)")));
    EXPECT_THAT(Transcricao("PW_iAddParam(40, "), ElementsAre(::testing::StartsWith("PW_iAddParam(40, 1)")))
        << "the transaction identifier after 2147483647";
    EXPECT_THAT(Ler(bin / "Venda.ini"), HasSubstr("NumOperacao=1\r\n"));
    EXPECT_THAT(Ler(resultado),
                ::testing::StartsWith(
                    "OK|E77|REDE|01.425.787/0001-04|AUT77||9999999999.99|0|parcNenhum|Credito|0|0|0|0\n"));
}

TEST_F(QuendoVendaE2E, TheResultFileIsExactByteForByte) {
    struct Caso {
        const char* nome;
        const char* locale;
        const char* tef; // added to the section "TEF"
        const char* total;
        const char* extra;
        const char* linha;
        const char* valorLog; // the total in the log copy
    };
    // The acquirer's CNPJ comes from the networks table for "REDE".
    const Caso casos[] = {
        {"credit", "C.UTF-8", "", "1999", "",
         "OK|E77|REDE|01.425.787/0001-04|AUT77||19.99|0|parcNenhum|Credito|0|0|0|0", "19.99"},
        {"credit, Brazilian locale", "pt_BR.UTF-8", "", "1999", "",
         "OK|E77|REDE|01.425.787/0001-04|AUT77||19,99|0|parcNenhum|Credito|0|0|0|0", "19,99"},
        // Field 14 is 0 whatever the total when there is a withdrawal.
        {"withdrawal", "pt_BR.UTF-8", "SuportaSaque=1\r\n", "3999", "result.74 = 2000\n",
         "OK|E77|REDE|01.425.787/0001-04|AUT77||39,99|0|parcNenhum|Credito|20|0|0|0", "39,99"},
        // 20.50 - 19.99 in doubles is 0.5099999999999980: the caller sees cents.
        {"total above the amount", "C.UTF-8", "", "2050", "",
         "OK|E77|REDE|01.425.787/0001-04|AUT77||20.5|0|parcNenhum|Credito|0|0|0|0.51", "20.50"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Cenario(AprovadaCredito(c.total, c.extra));
        Configurar(c.tef);
        fs::remove(pasta / "ledger.txt");
        testsupport::ScopedLocale locale(c.locale);
        const Execucao e = Rodar({"venda", "03", "PEDIDO7", "1999"}, "", "");
        ASSERT_EQ(e.codigo, 0) << e.erros;
        EXPECT_EQ(Ler(resultado),
                  std::string(c.linha) + "\n@_@\nVIA CLIENTE\r\nCREDITO\r\n\n@_@\nVIA LOJA\r\n\n@_@\n\r\n");
        EXPECT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(HasSubstr("C|77|")));
        // The log copy writes the total in the same locale's decimal mark.
        EXPECT_THAT(Ler(copiaLog), HasSubstr(std::string("\r\n - Valor: ") + c.valorLog + "\r\n"));
    }
}

TEST_F(QuendoVendaE2E, APendingPaymentFoundAtStartIsResolvedOnceBeforeTheNewOne) {
    struct Caso {
        const char* tratamento; // TransacaoPendente
        const char* roteiro;
        const char* pendente; // its ledger line afterwards
    };
    const Caso casos[] = {
        {"0", "", "C|42|"},         // confirm
        {"1", "", "D|42|"},         // undo
        {"2", "menu 0\n", "C|42|"}, // ask: "1 - Confirmação Manual"
        {"2", "menu 1\n", "D|42|"}, // ask: "2 - Estorno Manual"
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("TransacaoPendente=") + c.tratamento + " " + c.roteiro);
        fs::remove_all(bin / "tef");
        fs::remove(pasta / "ledger.txt");
        fs::remove(pasta / "transcricao.txt");
        DeixarPagamentoPendente(pasta, bin);
        Configurar(std::string("TransacaoPendente=") + c.tratamento + "\r\n");
        Cenario(AprovadaCredito("1999"));
        const Execucao e = Rodar({"venda", "03", "PEDIDO7", "1999"}, c.roteiro, "");
        ASSERT_EQ(e.codigo, 0) << e.erros;
        EXPECT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(HasSubstr(c.pendente), HasSubstr("C|77|")));
        EXPECT_EQ(Transcricao("PW_iConfirmation(").size(), 2u) << "each transaction resolved once";
        // The caller hears of this run's payment only.
        EXPECT_THAT(Ler(resultado), ::testing::StartsWith("OK|E77|"));
    }
}

TEST_F(QuendoVendaE2E, AdminRunsTheLibrarysMenuAndACancelledMenuIsAnError) {
    const std::string menu =
        "[transaction]\nstep = capture\nrecord = 2 1\nrec.szPrompt = ESCOLHA A OPERACAO\n"
        "rec.bNumOpcoesMenu = 2\nrec.vszTextoMenu.0 = REIMPRESSAO\n"
        "rec.vszValorMenu.0 = 16\nrec.vszTextoMenu.1 = RELATORIO\n"
        "rec.vszValorMenu.1 = 32\nstep = 0\nresult.66 = RELATORIO EMITIDO\n"
        "result.83 = RELATORIO DO DIA\n";
    struct Caso {
        const char* roteiro;
        int codigo;
        const char* linha;
        bool impresso;
    };
    const Caso casos[] = {
        {"menu 1\n", 0, "OK|||||\n", true},
        {"menu cancelar\nerro\n", 11, "ERR|||||\n", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.roteiro);
        Cenario(menu);
        fs::remove(pasta / "transcricao.txt");
        fs::remove(impressora);
        const Execucao e = Rodar({"admin", "01", "ADM1", "0"}, c.roteiro, "");
        EXPECT_EQ(e.codigo, c.codigo) << e.erros;
        EXPECT_THAT(e.erros, HasSubstr("menu: ESCOLHA A OPERACAO"));
        EXPECT_THAT(Ler(pasta / "tmp" / "tef_01_ADM1.txt"), ::testing::StartsWith(c.linha));
        EXPECT_EQ(Transcricao("PW_iAddParam(2, 32)").size(), c.impresso ? 1u : 0u)
            << "the chosen entry's value";
        const std::string impresso = fs::exists(impressora) ? Ler(impressora) : "";
        EXPECT_EQ(impresso.find("RELATORIO DO DIA") != std::string::npos, c.impresso);
        EXPECT_EQ(Confirmacoes(), 0) << "the host asked for no confirmation of a report";
    }
}

// The earlier run's answer is gone; this run's says it failed, and its log copy says why.
TEST_F(QuendoVendaE2E, AFailedActivationExits11AndLeavesNoAnswerOfAnEarlierRun) {
    std::ofstream(pasta / "cenario.txt")
        << "init = -2499\ntranscript = " << (pasta / "transcricao.txt").string() << "\n";
    fs::create_directories(pasta / "tmp");
    std::ofstream(resultado) << "OK|velho";
    std::ofstream(copiaLog) << "velho";
    const Execucao e = Rodar({"venda", "03", "PEDIDO7", "1999"}, "", "");
    EXPECT_EQ(e.codigo, 11) << e.erros;
    EXPECT_EQ(Ler(resultado), "ERR|?|?|?|?|?\n@_@\n\n@_@\n\n@_@\n\r\n");
    EXPECT_THAT(Ler(copiaLog), ::testing::Not(HasSubstr("velho")));
    EXPECT_THAT(Ler(copiaLog), HasSubstr("EOvraTEFPayGoWeb"));
    EXPECT_THAT(e.erros, HasSubstr("deu except na AdicionarPagamento"));
    EXPECT_THAT(Transcricao(""), ElementsAre(HasSubstr("PW_iInit("))) << "no transaction was started";
    EXPECT_FALSE(fs::exists(impressora));
}

// A configuration the program cannot use: every action mode ends by itself, exit 11, the reason on
// standard error, "admin" and "venda" with their "ERR" line and a log copy that holds the reason; the
// library is never started.
TEST_F(QuendoVendaE2E, AConfigurationThatCannotBeUsedFailsEveryActionModeWithItsReason) {
    struct Caso {
        const char* nome;
        std::string posPrinter; // added to the section "PosPrinter"; empty: Quendo.ini as `outro` says
        const char* outro;      // "pasta": Quendo.ini is a folder; "grande": 2 MiB
        const char* motivo;
    };
    const Caso casos[] = {
        {"a baud rate that is no number", "ParamsString=BAUD=abc\r\n", "",
         "ParamsString=BAUD=abc inválido em "},
        {"three stop bits", "ParamsString=STOP=3\r\n", "", "Valor inválido para STOP: 3"},
        {"a folder", "", "pasta", "Quendo.ini: Is a directory"},
        {"2 MiB", "", "grande", "Quendo.ini\" passa de 1 MiB e não foi lido"},
    };
    const std::vector<std::vector<std::string>> modos = {
        {"ativar"}, {"admin", "01", "ADM1", "0"}, {"venda", "03", "PEDIDO7", "1999"}};
    Cenario(AprovadaCredito("1999"));
    for (const auto& c : casos) {
        fs::remove_all(pasta / "Quendo.ini");
        if (!c.posPrinter.empty()) {
            Configurar("");
            std::ofstream(pasta / "Quendo.ini", std::ios::app) << c.posPrinter;
        } else if (std::string(c.outro) == "pasta") {
            fs::create_directory(pasta / "Quendo.ini");
        } else {
            std::ofstream(pasta / "Quendo.ini") << "[TEF]\r\nGP=1\r\n"
                                                << std::string(2 * kTamanhoMaximoIni, ';');
        }
        for (const auto& args : modos) {
            SCOPED_TRACE(std::string(c.nome) + ", " + args[0]);
            const fs::path txt = pasta / "tmp" / ("tef_" + (args.size() > 1 ? args[1] + "_" + args[2] : "_")),
                           arquivo = txt.string() + ".txt", copia = txt.string() + ".log";
            fs::create_directories(pasta / "tmp");
            std::ofstream(arquivo) << "OK|velho";
            // The file's own key for the trace boxes may be what cannot be read.
            const Execucao e = Rodar(args, "", "0");
            EXPECT_EQ(e.codigo, 11) << e.erros;
            EXPECT_THAT(e.erros, HasSubstr(c.motivo));
            if (args[0] == "ativar") {
                EXPECT_EQ(Ler(arquivo), "OK|velho") << "\"ativar\" writes no result file";
            } else {
                EXPECT_EQ(Ler(arquivo), "ERR|?|?|?|?|?\n@_@\n\n@_@\n\n@_@\n\r\n");
                EXPECT_THAT(Ler(copia), HasSubstr(platform::Utf8ToAnsi(c.motivo)))
                    << "in the single-byte code page";
            }
            fs::remove(arquivo);
        }
    }
    EXPECT_FALSE(fs::exists(pasta / "transcricao.txt")) << "the library was never started";
}

TEST_F(QuendoVendaE2E, APrinterOnTheNetworkGetsTheSameBytesAsAFilePort) {
    Cenario(AprovadaCredito("1999"));
    const Execucao arquivo = Rodar({"venda", "03", "PEDIDO7", "1999"}, "", "");
    ASSERT_EQ(arquivo.codigo, 0) << arquivo.erros;
    const std::string esperado = Ler(impressora);
    ASSERT_THAT(esperado, HasSubstr("VIA LOJA"));

    testsupport::Loopback rede;
    Configurar("", "TCP:127.0.0.1:" + rede.PortaTexto());
    Cenario(AprovadaCredito("1999", "", "78"));
    const pid_t pid = Iniciar({"venda", "03", "PEDIDO7", "1999"}, "", "");
    std::string recebido;
    try {
        rede.Aceitar();
        recebido = rede.Ler(); // until the program closes the connection
    } catch (const std::exception& erro) {
        ADD_FAILURE() << erro.what();
    }
    const Execucao e = Concluir(pid);
    ASSERT_EQ(e.codigo, 0) << e.erros;
    EXPECT_EQ(recebido, esperado);
    EXPECT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(HasSubstr("C|77|"), HasSubstr("C|78|")));
}

// A receipt that cannot be printed stops the printing, says so on standard error, in the TEF log
// and in the log copy, and changes nothing of the payment.
TEST_F(QuendoVendaE2E, AReceiptThatFailsToPrintIsReportedAndThePaymentStands) {
    struct Caso {
        const char* nome;
        std::string porta;
        const char* via; // the establishment's copy
        const char* motivo;
    };
    const Caso casos[] = {
        {"a port in a folder that does not exist", "FILE:" + (pasta / "nao-ha" / "impressora.bin").string(),
         "VIA LOJA", "nao-ha/impressora.bin"},
        // "ABCD" in Base64.
        {"a picture that is not a BMP", "", "VIA LOJA<bmp>QUJDRA==</bmp>", "BMP"},
        {"a printer that takes no more", "FILE:/dev/full", "VIA LOJA", "No space left on device"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const fs::path& p : {pasta / "ledger.txt", bin / "quendo.log", pasta / "transcricao.txt"})
            fs::remove(p);
        Configurar("", c.porta);
        std::string aprovada = AprovadaCredito("1999");
        aprovada.replace(aprovada.find("result.83 = VIA LOJA"), 20, std::string("result.83 = ") + c.via);
        Cenario(aprovada);
        const Execucao e = Rodar({"venda", "03", "PEDIDO7", "1999"}, "", "");
        EXPECT_EQ(e.codigo, 0) << e.erros;
        EXPECT_THAT(Ler(resultado), ::testing::StartsWith("OK|E77|"));
        EXPECT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(HasSubstr("C|77|")));
        EXPECT_EQ(Confirmacoes(), 1);
        EXPECT_THAT(e.erros, HasSubstr("quendo: os comprovantes não foram impressos: "));
        EXPECT_THAT(e.erros, HasSubstr(c.motivo));
        // The TEF log (beside the program, as its bare name says) and the log copy, in the system's
        // single-byte code page.
        for (const fs::path& log : {copiaLog, bin / "quendo.log"}) {
            const std::string texto = Ler(log);
            EXPECT_THAT(texto, HasSubstr("Comprovantes n\xE3o impressos: ")) << log;
            EXPECT_THAT(texto, HasSubstr(c.motivo)) << log;
        }
    }
}

// Killed right after the host approved and the response was stored, before anything else: no
// confirmation sent, no result file. The next "venda" resolves it, once, and a later one leaves it.
TEST_F(QuendoVendaE2E, AKillRightAfterApprovalIsResolvedExactlyOnceByTheNextVenda) {
    auto limpar = [this] {
        for (const fs::path& p : {bin / "tef", bin / "Venda.ini", bin / "quendo.log", pasta / "quendo.log",
                                  pasta / "tmp", pasta / "ledger.txt", pasta / "transcricao.txt"})
            fs::remove_all(p);
    };
    Cenario(AprovadaCredito("1999"));
    const long guardada = PassoQueGuardaAResposta({"venda", "03", "PEDIDO7", "1999"});
    ASSERT_GT(guardada, 0);

    limpar();
    ambiente["QUENDO_MORRER_NA_CHAMADA"] = std::to_string(guardada + 1);
    const Execucao morta = Rodar({"venda", "03", "PEDIDO7", "1999"}, "", "");
    ambiente.clear();
    ASSERT_EQ(morta.codigo, 128 + SIGKILL) << morta.erros;
    ASSERT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(HasSubstr("P|77|")));
    EXPECT_EQ(Confirmacoes(), 0);
    EXPECT_FALSE(fs::exists(resultado));

    // The caller's retry of the same request settles that payment and answers with it: no second
    // payment. Its run ended normally, so the same identifier then pays anew.
    Cenario(AprovadaCredito("1999", "", "78"));
    const Execucao seguinte = Rodar({"venda", "03", "PEDIDO7", "1999"}, "", "");
    ASSERT_EQ(seguinte.codigo, 0) << seguinte.erros;
    EXPECT_THAT(Ler(resultado), ::testing::StartsWith("OK|E77|"));
    ASSERT_EQ(Rodar({"venda", "03", "PEDIDO7", "1999"}, "", "").codigo, 0);
    EXPECT_THAT(Ler(resultado), ::testing::StartsWith("OK|E78|"));

    EXPECT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(HasSubstr("C|77|"), HasSubstr("C|78|")));
    // The pending one first, at the start of the next run, then the last run's own.
    EXPECT_THAT(Transcricao("PW_iConfirmation("),
                ElementsAre(HasSubstr(", 77, L77,"), HasSubstr(", 78, L78,")));
}

// A payment the host holds pending with no file of it here (the run died before storing it) is
// undone when the host reports it, whatever the setting; the operator's box says so, not what the
// setting would have done.
TEST_F(QuendoVendaE2E, APendingPaymentWithoutALocalRecordIsUndoneAndTheBoxSaysSo) {
    DeixarPagamentoPendente(pasta, bin);
    fs::remove_all(bin / "tef");
    Cenario(kAprovadaComComprovantes);
    const Execucao e = Rodar({"venda", "03", "PEDIDO7", "1999"}, "mensagem\nerro\n", "0");
    EXPECT_EQ(e.codigo, 11) << e.erros;
    EXPECT_THAT(e.erros, HasSubstr("Transação pendente ESTORNADA")) << e.erros;
    EXPECT_THAT(e.erros, ::testing::Not(HasSubstr("será CONFIRMADA")));
    EXPECT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(HasSubstr("D|42|")));
}

// The TEF library's receipts are printer tags, but their pictures come only in Base64 or drawn in
// text: a path in them is never opened (nor any file it names), and the rest still prints.
TEST_F(QuendoVendaE2E, TheLibrarysReceiptsNeverMakeTheProgramOpenAFile) {
    const fs::path marca = pasta / "marca.bmp";
    std::ofstream(marca, std::ios::binary) << testeimpressora::BMPMono({"1000000001", "0100000010"});
    const std::string imagem = testeimpressora::BMPMono({"1111111111", "1111111111"});
    std::string aprovada = AprovadaCredito("1999");
    aprovada.replace(aprovada.find("result.83 = VIA LOJA"), 20,
                     "result.83 = VIA LOJA\\x0D\\x0A<bmp>" + marca.string() + "</bmp>\\x0D\\x0A<logo>" +
                         marca.string() + "</logo>\\x0D\\x0A<BMP>" + testeimpressora::Base64(imagem) +
                         "</BMP>\\x0D\\x0AFIM");
    Cenario(aprovada);
    const fs::path registro = pasta / "registro.txt";
    ambiente["QUENDO_REGISTRO_DE_CHAMADAS"] = registro.string();
    const Execucao e = Rodar({"venda", "03", "PEDIDO7", "1999"}, "", "");
    ambiente.clear();
    ASSERT_EQ(e.codigo, 0) << e.erros;
    EXPECT_THAT(Ler(registro), ::testing::Not(HasSubstr("marca.bmp"))) << "no step ever touched the file";
    const std::string impresso = Ler(impressora);
    EXPECT_THAT(impresso, HasSubstr("VIA LOJA"));
    EXPECT_THAT(impresso, HasSubstr("FIM"));
    // The Base64 picture is on paper (two full rows of ten dots); the file's is not.
    EXPECT_THAT(impresso, HasSubstr(std::string("\xFF\xC0\xFF\xC0", 4)));
    EXPECT_THAT(impresso, ::testing::Not(HasSubstr(std::string("\x80\x40\x40\x80", 4))));
    // The result file hands the copy to the caller as the library wrote it.
    EXPECT_THAT(Ler(resultado), HasSubstr("<bmp>" + marca.string() + "</bmp>"));
}

} // namespace
