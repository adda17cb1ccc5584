// The point of sale killed between the host's approval and the finalisation, then started again:
// the stand-in host's ledger must show the payment finalised exactly once.

#include "tef/sitef/OvraTEFAPICliSiTef.h"

#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Processo {
    bool morto = false;
    int codigo = -1;
    std::string saida;
};

// Runs the child with the scenario in its environment; `matarApos` kills it once its output holds
// that text.
Processo Executar(const std::string& cenario, const std::string& pasta, const std::string& acao,
                  const std::string& matarApos = "") {
    int canal[2];
    if (::pipe(canal) != 0)
        return {};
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
    std::string programa = QUENDO_SITEF_CRASH_CHILD;
    std::string a1 = pasta, a2 = acao;
    char* argv[] = {programa.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = 0;
    const int r = posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&acoes);
    ::close(canal[1]);
    Processo p;
    if (r != 0) {
        ::close(canal[0]);
        return p;
    }
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(canal[0], buf, sizeof buf);
        if (n <= 0)
            break;
        p.saida.append(buf, static_cast<std::size_t>(n));
        if (!matarApos.empty() && p.saida.find(matarApos) != std::string::npos) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(canal[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    p.morto = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    p.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return p;
}

using testsupport::LinhasDoArquivo;

TEST(OvraTEFAPICliSiTefQuedaTest, KilledBetweenApprovalAndFinalisationThenRestartedFinalisesOnce) {
    testsupport::TempDir pasta;
    const std::string cenario = pasta.file("cenario.txt");
    std::ofstream(cenario) << "transcript = " << pasta.file("transcricao.txt") << "\n"
                           << "ledger = " << pasta.file("ledger.txt") << "\n"
                           << "[function]\n"
                              "cmd = 0|105|0|0|20250601115959\n"
                              "cmd = 0|133|0|0|123456\n"
                              "cmd = 0|134|0|0|999888\n"
                              "cmd = 0|156|0|0|REDE\n"
                              "cmd = 0|121|0|0|VIA CLIENTE\n";
    const Processo venda = Executar(cenario, pasta.file("tef"), "venda", "APROVADA");
    ASSERT_TRUE(venda.morto) << venda.saida;
    EXPECT_THAT(LinhasDoArquivo(pasta.file("ledger.txt")), ::testing::ElementsAre("P|VENDA1|2|12,34|0"));
    EXPECT_TRUE(LinhasDoArquivo(pasta.file("transcricao.txt"), "FinalizaFuncao").empty());

    for (int vez = 0; vez < 2; ++vez) {
        const Processo reinicio = Executar(cenario, pasta.file("tef"), "reiniciar");
        EXPECT_EQ(reinicio.codigo, 0) << reinicio.saida;
        EXPECT_THAT(reinicio.saida, ::testing::HasSubstr("INICIALIZADO"));
    }
    // Confirmed once, by the first restart; the second found nothing pending.
    EXPECT_THAT(LinhasDoArquivo(pasta.file("ledger.txt")), ::testing::ElementsAre("C|VENDA1|2|12,34|1"));
    EXPECT_EQ(LinhasDoArquivo(pasta.file("transcricao.txt"), "FinalizaFuncao").size(), 1u);
}

} // namespace
