// The real program, run by its scripted twin in a scratch folder of its own (the program copied in
// there, so that its TEF folder is the scratch's too), against the stand-in PayGo Web library
// through the real loader. The stand-in host's ledger tells what the host saw.

#include "tef/OvraTEFAPI.h"
#include "tef/paygoweb/OvraTEFAPIPayGoWeb.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

std::string Ler(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> Linhas(const fs::path& p) {
    std::vector<std::string> r;
    std::istringstream s(Ler(p));
    for (std::string l; std::getline(s, l);)
        if (!l.empty())
            r.push_back(l);
    return r;
}

std::string Biblioteca() {
    return std::string(QUENDO_PGWEB_STANDIN_DIR) + "/completa/libPGWebLib.so";
}

// An approved payment that asks to be confirmed (request number 42).
const char* const kAprovada =
    "[transaction]\nstep = 0\nresult.40 = VENDA1\nresult.50 = 42\nresult.53 = REDE\n"
    "result.54 = LOJA1\nresult.66 = APROVADA\nresult.67 = 1\nresult.68 = L42\n"
    "result.69 = E42\nresult.37 = 1999\n";

struct Execucao {
    int codigo = -1;
    std::string erros;
    std::string saida;
};

class QuendoE2E : public ::testing::Test {
protected:
    QuendoE2E() {
        fs::create_directories(bin);
        programa = bin / "quendo";
        fs::copy_file(QUENDO_ROTEIRIZADO, programa);
        fs::permissions(programa, fs::perms::owner_all);
        // The host's scenario for the program's run: no transactions, only the ledger.
        std::ofstream(pasta / "cenario.txt")
            << "ledger = " << (pasta / "ledger.txt").string()
            << "\ntranscript = " << (pasta / "transcricao.txt").string() << "\n";
        std::ofstream(pasta / "Quendo.ini") << "[TEF]\r\nGP=1\r\n";
    }

    // A payment of this point of sale, approved by the host and left unconfirmed, as a crash right
    // after the approval leaves it: a pending TEF file in the program's TEF folder.
    void DeixarPagamentoPendente() {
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
            api.QuandoPerguntarMenu = [](const std::string&, const std::vector<std::string>&,
                                         std::int32_t& i) { i = -1; };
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

    Execucao Rodar(std::vector<std::string> args, const std::string& roteiro, const std::string& rastro,
                   const std::string& biblioteca = Biblioteca()) {
        std::ofstream(pasta / "roteiro.txt") << roteiro;
        const fs::path erros = pasta / "stderr.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(pasta.c_str()) != 0)
                ::_exit(120);
            const int fd = ::open(erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 2);
            const int saida = ::open((pasta / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(saida, 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("QUENDO_ROTEIRO", (pasta / "roteiro.txt").c_str(), 1);
            ::setenv("QUENDO_RASTRO", rastro.c_str(), 1);
            ::setenv("PathPGWebLib", biblioteca.c_str(), 1);
            ::setenv("PGWEBLIB_SCENARIO", (pasta / "cenario.txt").c_str(), 1);
            std::vector<char*> argv{programa.string().data()};
            std::string nome = programa.string();
            argv[0] = nome.data();
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(nome.c_str(), argv.data());
            ::_exit(121);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        Execucao e;
        e.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        e.erros = Ler(erros);
        e.saida = Ler(pasta / "stdout.txt");
        return e;
    }

    testsupport::TempDir scratch;
    fs::path pasta = scratch.path();
    fs::path bin = pasta / "bin";
    fs::path programa;
};

TEST_F(QuendoE2E, AtivarConfirmsThePendingPaymentOnceAndExits0) {
    DeixarPagamentoPendente();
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
    DeixarPagamentoPendente();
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

// "venda": a scenario for the program's own payment, the printer on a file port, trace boxes off.
class QuendoVendaE2E : public QuendoE2E {
protected:
    QuendoVendaE2E() {
        std::ofstream(pasta / "Quendo.ini") << "[TEF]\r\nGP=1\r\n[Quendo]\r\nExibirRastro=0\r\n"
                                            << "[PosPrinter]\r\nPorta=FILE:" << impressora.string() << "\r\n";
    }

    void Cenario(const std::string& transacao) {
        std::ofstream(pasta / "cenario.txt")
            << "ledger = " << (pasta / "ledger.txt").string()
            << "\ntranscript = " << (pasta / "transcricao.txt").string() << "\n"
            << transacao;
    }

    int Confirmacoes() {
        int n = 0;
        for (const auto& l : Linhas(pasta / "transcricao.txt"))
            n += l.rfind("PW_iConfirmation", 0) == 0;
        return n;
    }

    fs::path impressora = pasta / "impressora.bin";
    fs::path resultado = pasta / "tmp" / "tef_03_PEDIDO7.txt";
    fs::path copiaLog = pasta / "tmp" / "tef_03_PEDIDO7.log";
};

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
    for (const char* valor : {"0", "-1999"}) {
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

} // namespace
