// The point of sale killed between the host's approval and the finalisation, then started again:
// the stand-in host's ledger must show the payment finalised exactly once. Then the same before every
// file-system step of a payment, of a payment the application confirms, and of a start that undoes
// what is pending: every function the host approved ends confirmed or undone, none is confirmed
// without a local record of it, and the starts never fail.

#include "tef/sitef/OvraTEFAPICliSiTef.h"

#include "platform/FaultInjection.h"
#include "tests/support/Filho.h"
#include "tests/support/MatrizDeQuedas.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The child's environment is the test's own, copied entry by entry, with the scenario variable
// added by Executar.
extern char** environ;

namespace {

using testsupport::Processo;

// Runs the child with the scenario in its environment; `matarApos` kills it once its output holds
// that text.
Processo Executar(const std::string& cenario, const std::string& pasta, const std::string& acao,
                  const std::string& matarApos = "") {
    // The child's standard output goes into this pipe, so the parent can watch for the marker text
    // while the child runs.
    int canal[2];
    if (::pipe(canal) != 0)
        return {};
    // In the child, the write end becomes stdout and the read end is closed, so the child holds no
    // read end of its own pipe.
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acoes, canal[0]);
    std::vector<std::string> ambiente;
    for (char** e = environ; *e; ++e)
        ambiente.emplace_back(*e);
    ambiente.push_back("CLISITEF_SCENARIO=" + cenario);
    std::vector<char*> env;
    for (auto& e : ambiente)
        env.push_back(e.data());
    env.push_back(nullptr);
    // Two arguments, folder and action, select the child's older form, which takes the scenario
    // only from the environment.
    std::string programa = QUENDO_SITEF_CRASH_CHILD;
    std::string a1 = pasta, a2 = acao;
    char* argv[] = {programa.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = 0;
    const int r = posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&acoes);
    ::close(canal[1]);
    Processo p;
    // If the spawn fails, the result is a default Processo.
    if (r != 0) {
        ::close(canal[0]);
        return p;
    }
    char buf[256];
    for (;;) {
        // A read of zero (end of file) or an error ends the loop.
        const ssize_t n = ::read(canal[0], buf, sizeof buf);
        if (n <= 0)
            break;
        p.saida.append(buf, static_cast<std::size_t>(n));
        // The search runs over all output read so far, so a marker split across two reads still
        // matches. The "venda" child pauses forever after "APROVADA", so without the kill this
        // loop would never end.
        if (!matarApos.empty() && p.saida.find(matarApos) != std::string::npos) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(canal[0]);
    // Reaping the child gives the status: morto only for death by SIGKILL, and codigo is -1
    // whenever the child did not exit normally.
    int status = 0;
    ::waitpid(pid, &status, 0);
    p.morto = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    p.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return p;
}

using testsupport::LinhasDoArquivo;

// Checks that a payment killed before finalisation is finalised exactly once by later starts.
TEST(OvraTEFAPICliSiTefQuedaTest, KilledBetweenApprovalAndFinalisationThenRestartedFinalisesOnce) {
    testsupport::TempDir pasta;
    const std::string cenario = pasta.file("cenario.txt");
    // One scenario file names the transcript and ledger paths and gives the single function's
    // field answers.
    std::ofstream(cenario) << "transcript = " << pasta.file("transcricao.txt") << "\n"
                           << "ledger = " << pasta.file("ledger.txt") << "\n"
                           << "[function]\n"
                              "cmd = 0|105|0|0|20250601115959\n"
                              "cmd = 0|133|0|0|123456\n"
                              "cmd = 0|134|0|0|999888\n"
                              "cmd = 0|156|0|0|REDE\n"
                              "cmd = 0|121|0|0|VIA CLIENTE\n";
    // "APROVADA" is printed after the response is stored but before any finalisation, so the kill
    // lands in that gap.
    const Processo venda = Executar(cenario, pasta.file("tef"), "venda", "APROVADA");
    ASSERT_TRUE(venda.morto) << venda.saida;
    // The ledger fields are the state, the document, two fields not read here, and the count of
    // finalisations; "P" with 0 is a payment still pending at the host.
    EXPECT_THAT(LinhasDoArquivo(pasta.file("ledger.txt")), ::testing::ElementsAre("P|VENDA1|2|12,34|0"));
    // No call whose line contains "FinalizaFuncao" was made before the kill.
    EXPECT_TRUE(LinhasDoArquivo(pasta.file("transcricao.txt"), "FinalizaFuncao").empty());

    // The second restart checks that a start finding nothing pending sends no further
    // finalisation.
    for (int vez = 0; vez < 2; ++vez) {
        const Processo reinicio = Executar(cenario, pasta.file("tef"), "reiniciar");
        EXPECT_EQ(reinicio.codigo, 0) << reinicio.saida;
        EXPECT_THAT(reinicio.saida, ::testing::HasSubstr("INICIALIZADO"));
    }
    // Confirmed once, by the first restart; the second found nothing pending.
    EXPECT_THAT(LinhasDoArquivo(pasta.file("ledger.txt")), ::testing::ElementsAre("C|VENDA1|2|12,34|1"));
    // One finalisation line across both restarts, matching the single "C" ledger entry with count
    // 1.
    EXPECT_EQ(LinhasDoArquivo(pasta.file("transcricao.txt"), "FinalizaFuncao").size(), 1u);
}

// -- killed before every file-system step

namespace fs = std::filesystem;

// The file is read in binary mode so the "\r\n" endings that the record checks search for stay
// intact.
std::string Ler(const fs::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Indents each line so the run outputs nest under their headings in a failure message.
std::string Recuado(const std::vector<std::string>& linhas, const std::string& recuo = "    ") {
    std::string texto;
    for (const auto& l : linhas)
        texto += recuo + l + "\n";
    return texto;
}

// An approved debit sale: the fields, two receipt copies.
const char* const FuncaoAprovada = "[function]\n"
                                   "cmd = 0|100|0|0|0100\n"
                                   "cmd = 0|105|0|0|20250601115959\n"
                                   "cmd = 0|133|0|0|123456\n"
                                   "cmd = 0|134|0|0|999888\n"
                                   "cmd = 0|156|0|0|REDE\n"
                                   "cmd = 0|121|0|0|VIA CLIENTE\n"
                                   "cmd = 0|122|0|0|VIA LOJA\n";

// Runs the new form of the child for one role of a row.
Processo Rodar(const fs::path& linha, const std::string& papel, const std::string& acao,
               const std::string& funcoes, std::vector<std::string> variaveis = {}) {
    // Each role of a row runs the crash child in the row's folder with the given action and
    // scenario functions.
    return testsupport::RodarPapel(QUENDO_SITEF_CRASH_CHILD, "CLISITEF_", linha.string(), papel, acao,
                                   funcoes, std::move(variaveis));
}

// One parsed ledger line, with the raw line kept for messages.
struct Lancamento {
    char estado = '?';
    std::string documento;
    int finalizacoes = 0;
    std::string linha;
};

std::vector<Lancamento> Ledger(const fs::path& arquivo) {
    std::vector<Lancamento> ledger;
    for (const auto& linha : LinhasDoArquivo(arquivo.string())) {
        std::vector<std::string> campos;
        std::stringstream ss(linha);
        for (std::string c; std::getline(ss, c, '|');)
            campos.push_back(c);
        // Padding to five fields keeps short lines from indexing out of range; a missing count
        // parses as 0 through atoi.
        campos.resize(5);
        Lancamento l;
        l.linha = linha;
        // An empty state field keeps '?', which matches no rule below.
        l.estado = campos[0].empty() ? '?' : campos[0][0];
        l.documento = campos[1];
        l.finalizacoes = std::atoi(campos[4].c_str());
        ledger.push_back(l);
    }
    return ledger;
}

// One crash scenario: the action that is killed, whether it starts from a pending payment, and the
// action the restarts use.
struct CenarioQueda {
    const char* nome;
    const char* acao; // of the child that is killed
    bool comPendente; // starts from a folder holding a payment left pending
    // The starts after it: the default handling, or the same setting kept across the crash.
    const char* reinicio = "reiniciar";
};

// Lets gtest print a scenario by its name.
void PrintTo(const CenarioQueda& cenario, std::ostream* os) {
    *os << cenario.nome;
}

// Each test gets its own temporary folder; base is declared after dir, so dir already exists when
// base is initialised.
class QuedaEmCadaChamada : public ::testing::TestWithParam<CenarioQueda> {
protected:
    testsupport::TempDir dir;
    fs::path base = dir.path();
};

TEST_P(QuedaEmCadaChamada, EveryApprovedFunctionEndsConfirmedOrUndoneOnceWhereverTheProcessDies) {
    const CenarioQueda& cenario = GetParam();
    // The pending payment is made once in this folder and copied into every row, so each row
    // starts from the same state.
    const fs::path preparo = base / "preparo";
    if (cenario.comPendente) {
        fs::create_directories(preparo);
        const Processo p = Rodar(preparo, "preparo", "preparar-pendente", FuncaoAprovada);
        ASSERT_EQ(p.codigo, 0) << p.saida;
        ASSERT_THAT(LinhasDoArquivo((preparo / "ledger.txt").string()),
                    ::testing::ElementsAre("P|VENDA1|2|12,34|0"));
    }

    // The callbacks set up a row's folder, run the child that dies, then restart twice and judge
    // what remains.
    testsupport::PercorrerMatrizDeQuedas(
        base, cenario.nome,
        [&](const testsupport::LinhaDeQueda& linha) {
            if (cenario.comPendente) {
                // Both the working folder and the host ledger are copied, so the local record and
                // the host agree on the pending payment.
                fs::copy(preparo / "tef", linha.pasta / "tef", fs::copy_options::recursive);
                fs::copy_file(preparo / "ledger.txt", linha.pasta / "ledger.txt");
            }
        },
        [&](const testsupport::LinhaDeQueda& linha) {
            // With a pending payment, no scenario function is given, since the killed start only
            // handles what is pending.
            return Rodar(linha.pasta, "queda", cenario.acao, cenario.comPendente ? "" : FuncaoAprovada,
                         linha.variaveis);
        },
        [&](const testsupport::LinhaDeQueda& linha, const Processo& morto) {
            testsupport::Violacoes v;
            // A kill between the host's answer to a finalisation and the record of it leaves the next
            // start nothing to tell it went: it sends the same finalisation again, which the host
            // refuses as already done. That is the one repeat allowed.
            const auto transcricaoMorta = LinhasDoArquivo((linha.pasta / "transcricao-queda.txt").string());
            // Only a row that actually killed the child (n > 0) and whose dead run's last
            // transcript line starts a finalisation may see a second finalisation.
            const bool repeticaoPermitida =
                linha.n > 0 && !transcricaoMorta.empty() &&
                transcricaoMorta.back().rfind("FinalizaFuncaoSiTefInterativo(", 0) == 0;
            std::string saidas =
                "  the run" +
                std::string(linha.n > 0 ? " (killed before: " + linha.registro.back() + ")" : "") + ":\n" +
                Recuado({morto.saida});
            // Every restart must succeed and print "INICIALIZADO", even the second one, which
            // finds nothing left to do.
            for (int reinicio = 1; reinicio <= 2; ++reinicio) {
                const std::string papel = "reinicio" + std::to_string(reinicio);
                const Processo p = Rodar(linha.pasta, papel, cenario.reinicio, "");
                saidas += "  restart " + std::to_string(reinicio) + ":\n" + Recuado({p.saida});
                if (p.codigo != 0 || p.saida.find("INICIALIZADO") == std::string::npos)
                    v.regras.push_back("restart " + std::to_string(reinicio) + " did not start");
            }

            // What the working folder holds once everything settled.
            std::string listagem;
            // Set by the scan below from the "Ovra_" file that holds VENDA1.
            bool registroLocal = false, registroPendente = false, localEstornado = false;
            if (fs::exists(linha.pasta / "tef"))
                for (const auto& e : fs::directory_iterator(linha.pasta / "tef")) {
                    const std::string nome = e.path().filename().string();
                    listagem += "    " + nome + "\n";
                    const std::string conteudo = Ler(e.path());
                    // Any leftover "CliSiTef_" file after two starts is itself a violation.
                    if (nome.rfind("CliSiTef_", 0) == 0)
                        v.regras.push_back("a record left after two starts: " + nome);
                    // A local record is an "Ovra_" file with document VENDA1; without "899-001 =
                    // S" it counts as pending, and "899-002 = S" marks it undone. If several files
                    // match, the last one scanned sets localEstornado.
                    if (nome.rfind("Ovra_", 0) == 0 &&
                        conteudo.find("899-102 = VENDA1\r\n") != std::string::npos) {
                        registroLocal = true;
                        if (conteudo.find("899-001 = S\r\n") == std::string::npos)
                            registroPendente = true;
                        localEstornado = conteudo.find("899-002 = S\r\n") != std::string::npos;
                    }
                }
            if (registroPendente)
                v.regras.push_back("a stored response still pending after two starts");
            std::vector<std::string> linhasLedger;
            for (const auto& l : Ledger(linha.pasta / "ledger.txt")) {
                linhasLedger.push_back(l.linha);
                if (l.estado == 'P')
                    v.regras.push_back("left pending at the host: " + l.linha);
                // The limit is 2 finalisations when the repeat above is allowed, and 1 otherwise.
                if (l.finalizacoes > (repeticaoPermitida ? 2 : 1))
                    v.regras.push_back("finalised more than once: " + l.linha);
                if (l.estado == 'C' && !registroLocal)
                    v.regras.push_back("confirmed without a local record: " + l.linha);
                // Once the local record is settled, host and record must match: a "C" entry with
                // localEstornado true fails, and so does any other state with localEstornado
                // false.
                if (registroLocal && !registroPendente && (l.estado == 'C') == localEstornado)
                    v.regras.push_back(std::string("the host and the local record disagree (") +
                                       (localEstornado ? "undone" : "confirmed") + " here): " + l.linha);
            }
            // The ledger, the folder listing and every run's output make up the failure message.
            v.contexto = "  ledger:\n" + Recuado(linhasLedger) + "  working folder:\n" + listagem + saidas;
            return v;
        });
}

// Three scenarios; the third restarts with "desfazer-no-inicio" so its handling is kept across the
// crash. Test names come from nome.
INSTANTIATE_TEST_SUITE_P(SiTef, QuedaEmCadaChamada,
                         ::testing::Values(CenarioQueda{"PagamentoConfirmadoAutomaticamente", "venda", false},
                                           CenarioQueda{"PagamentoConfirmadoPelaAplicacao",
                                                        "venda-confirmada-depois", false},
                                           CenarioQueda{"InicioQueDesfazPendente", "desfazer-no-inicio", true,
                                                        "desfazer-no-inicio"}),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
