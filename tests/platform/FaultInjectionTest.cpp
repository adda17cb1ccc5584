// First, alone: the header must compile by itself.
#include "platform/FaultInjection.h"

#include "platform/FileSystem.h"
#include "tests/support/Filho.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Ler(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> linhas;
    std::istringstream s(texto);
    for (std::string l; std::getline(s, l);)
        linhas.push_back(l);
    return linhas;
}

struct Saida {
    bool morto = false; // by SIGKILL
    int codigo = -1;
    std::vector<std::string> passos; // what the child printed: "write ok", "append ENOSPC"...
    std::vector<std::string> registro;
};

// The child of FaultInjectionChild.cpp over a fresh folder, with the given variables added to the
// environment.
class Injecao : public ::testing::Test {
protected:
    void SetUp() override { Reiniciar(); }

    // The child's folder as it starts: "a" and "b" alone; no register.
    void Reiniciar() {
        for (const auto& entrada : fs::directory_iterator(pasta.path()))
            fs::remove_all(entrada.path());
        fs::remove(registro.file("registro.txt"));
        std::ofstream(pasta.file("a")) << "velho";
        std::ofstream(pasta.file("b")) << "apagar";
    }

    Saida Rodar(std::vector<std::string> variaveis) {
        variaveis.push_back(std::string(platform::fault::RegistroDeChamadas) + "=" + registro.path() +
                            "/registro.txt");
        // The failures asked of this run only: none of the caller's own.
        auto manter = [](std::string_view v) {
            return v.rfind("QUENDO_", 0) != 0 || v.rfind("QUENDO_TEST", 0) == 0;
        };
        const std::string saida = registro.file("saida.txt");
        const testsupport::FimDoFilho fim =
            testsupport::RodarFilho({QUENDO_FAULT_CHILD, pasta.path()}, std::move(variaveis), manter, saida);
        Saida s;
        if (!fim.iniciado) {
            ADD_FAILURE() << "the child did not start";
            return s;
        }
        s.morto = fim.morto;
        s.codigo = fim.codigo;
        s.passos = Linhas(Ler(saida));
        s.registro = Linhas(Ler(registro.file("registro.txt")));
        return s;
    }

    // Every entry of the child's folder, hidden ones (a temporary file left behind) included.
    std::vector<std::string> Entradas() const {
        std::vector<std::string> nomes;
        for (const auto& entrada : fs::directory_iterator(pasta.path()))
            nomes.push_back(entrada.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    testsupport::TempDir pasta;
    testsupport::TempDir registro;
};

const std::vector<std::string> TodosOk = {"write ok", "append ok", "read ok",
                                          "list ok",  "delete ok", "mkdir ok"};

} // namespace

TEST_F(Injecao, TheRegisterNamesEveryCountedStepInOrder) {
    const Saida s = Rodar({});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.passos, TodosOk);
    const std::string p = pasta.path() + "/";
    ASSERT_EQ(s.registro.size(), 10u);
    EXPECT_EQ(s.registro[0], "1 create temp " + p + "a");
    EXPECT_EQ(s.registro[1].rfind("2 write temp " + p + ".a.", 0), 0u) << s.registro[1];
    EXPECT_EQ(s.registro[2].rfind("3 flush temp " + p + ".a.", 0), 0u) << s.registro[2];
    EXPECT_EQ((std::vector<std::string>(s.registro.begin() + 3, s.registro.end())),
              (std::vector<std::string>{"4 rename " + p + "a", "5 flush folder " + pasta.path(),
                                        "6 append " + p + "log", "7 read " + p + "a", "8 list " + p,
                                        "9 delete " + p + "b", "10 create folder " + p + "c/d"}));
}

// Killed just before each step: the steps before it happened, it and the ones after did not, and
// the durable replace leaves the old content or the new, never a part.
TEST_F(Injecao, TheProcessDiesJustBeforeTheNthStep) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        Reiniciar();
        const Saida s = Rodar({std::string(platform::fault::MorrerNaChamada) + "=" + std::to_string(n)});
        EXPECT_TRUE(s.morto);
        ASSERT_EQ(s.registro.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(s.registro.back().rfind(std::to_string(n) + " ", 0), 0u);
        EXPECT_EQ(Ler(pasta.file("a")), n <= 4 ? "velho" : "novo");
        EXPECT_EQ(fs::exists(pasta.file("log")), n > 6);
        EXPECT_EQ(fs::exists(pasta.file("b")), n <= 9);
        EXPECT_FALSE(fs::exists(pasta.file("c/d")));
        // Dying after the temporary file exists and before the rename leaves it behind, as a power
        // cut would; the next load is the one to clean it up.
        const auto entradas = Entradas();
        const bool temporario = std::any_of(entradas.begin(), entradas.end(),
                                            [](const std::string& e) { return e.rfind(".a.", 0) == 0; });
        EXPECT_EQ(temporario, n >= 2 && n <= 4);
        // Nothing after the step it died at was said to have run.
        EXPECT_EQ(s.passos.size(), static_cast<std::size_t>(n <= 5 ? 0 : n - 5));
    }
}

// The Nth step alone fails, with the full disk's error; the write gives up cleanly.
TEST_F(Injecao, TheNthStepFailsWithNoSpace) {
    struct Caso {
        int n;
        std::vector<std::string> passos;
        const char* conteudo;
    };
    const std::vector<Caso> casos = {
        {1, {"write ENOSPC", "append ok", "read ok", "list ok", "delete ok", "mkdir ok"}, "velho"},
        {2, {"write ENOSPC", "append ok", "read ok", "list ok", "delete ok", "mkdir ok"}, "velho"},
        {3, {"write ENOSPC", "append ok", "read ok", "list ok", "delete ok", "mkdir ok"}, "velho"},
        {4, {"write ENOSPC", "append ok", "read ok", "list ok", "delete ok", "mkdir ok"}, "velho"},
        // The rename happened; only the folder's flush failed, and that is reported too.
        {5, {"write ENOSPC", "append ok", "read ok", "list ok", "delete ok", "mkdir ok"}, "novo"},
        {6, {"write ok", "append ENOSPC", "read ok", "list ok", "delete ok", "mkdir ok"}, "novo"},
        {7, {"write ok", "append ok", "read ENOSPC", "list ok", "delete ok", "mkdir ok"}, "novo"},
        {8, {"write ok", "append ok", "read ok", "list ENOSPC", "delete ok", "mkdir ok"}, "novo"},
        {9, {"write ok", "append ok", "read ok", "list ok", "delete ENOSPC", "mkdir ok"}, "novo"},
        {10, {"write ok", "append ok", "read ok", "list ok", "delete ok", "mkdir ENOSPC"}, "novo"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE("failing call " + std::to_string(caso.n));
        Reiniciar();
        const Saida s = Rodar({std::string(platform::fault::FalharNaChamada) + "=" + std::to_string(caso.n)});
        EXPECT_EQ(s.codigo, 0);
        EXPECT_EQ(s.passos, caso.passos);
        EXPECT_EQ(Ler(pasta.file("a")), caso.conteudo);
        EXPECT_EQ(fs::exists(pasta.file("b")), caso.n == 9);
        EXPECT_EQ(fs::exists(pasta.file("c/d")), caso.n != 10);
        for (const auto& e : Entradas())
            EXPECT_NE(e.rfind(".a.", 0), 0u) << "temporary file left: " << e;
    }
}

// "N+": from the Nth on, every step that writes fails, as on a disk that stays full; reading,
// listing and deleting still work.
TEST_F(Injecao, FromTheNthOnEveryWritingStepFails) {
    const Saida s = Rodar({std::string(platform::fault::FalharNaChamada) + "=2+"});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.passos, (std::vector<std::string>{"write ENOSPC", "append ENOSPC", "read ok", "list ok",
                                                  "delete ok", "mkdir ENOSPC"}));
    EXPECT_EQ(Ler(pasta.file("a")), "velho");
    EXPECT_FALSE(fs::exists(pasta.file("log")));
    EXPECT_FALSE(fs::exists(pasta.file("b")));
}
