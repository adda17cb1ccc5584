#pragma once

// The real program, run by its scripted twin in a scratch folder of its own (the program copied in
// there, so that its TEF folder is the scratch's too), against a stand-in vendor library through the
// real loader. The stand-in host's ledger and transcript tell what the host saw.

#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

inline std::string Ler(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::vector<std::string> Linhas(const fs::path& p) {
    std::vector<std::string> r;
    std::istringstream s(Ler(p));
    for (std::string l; std::getline(s, l);)
        if (!l.empty())
            r.push_back(l);
    return r;
}

inline std::string Biblioteca() {
    return std::string(QUENDO_PGWEB_STANDIN_DIR) + "/completa/libPGWebLib.so";
}

struct Execucao {
    int codigo = -1; // the exit code, or 128 + the signal that ended it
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

    // Starts the program in the scratch folder and returns at once; Concluir waits for it.
    pid_t Iniciar(std::vector<std::string> args, const std::string& roteiro, const std::string& rastro,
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
            for (const auto& [nome, valor] : ambiente)
                ::setenv(nome.c_str(), valor.c_str(), 1);
            std::string nome = programa.string();
            std::vector<char*> argv{nome.data()};
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(nome.c_str(), argv.data());
            ::_exit(121);
        }
        return pid;
    }

    Execucao Concluir(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        Execucao e;
        e.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        e.erros = Ler(pasta / "stderr.txt");
        e.saida = Ler(pasta / "stdout.txt");
        return e;
    }

    Execucao Rodar(std::vector<std::string> args, const std::string& roteiro, const std::string& rastro,
                   const std::string& biblioteca = Biblioteca()) {
        return Concluir(Iniciar(std::move(args), roteiro, rastro, biblioteca));
    }

    // The counted file-system step at which `args` (its person following `roteiro`) stores the TEF
    // response: the first time the TEF folder is made durable after a response file ("Ovra_") took
    // its name, in a run that records its steps. 0 when the run never got there.
    long PassoQueGuardaAResposta(std::vector<std::string> args, const std::string& roteiro = "") {
        const fs::path registro = pasta / "registro.txt";
        fs::remove(registro);
        ambiente["QUENDO_REGISTRO_DE_CHAMADAS"] = registro.string();
        const Execucao e = Rodar(std::move(args), roteiro, "");
        ambiente.erase("QUENDO_REGISTRO_DE_CHAMADAS");
        EXPECT_EQ(e.codigo, 0) << e.erros;
        bool resposta = false;
        for (const auto& l : Linhas(registro)) {
            std::istringstream campos(l);
            long n = 0;
            std::string passo, resto;
            campos >> n >> passo >> resto;
            if (passo == "rename" && l.find("/Ovra_") != std::string::npos)
                resposta = true;
            if (resposta && passo == "flush" && resto == "folder" && l.size() >= 4 &&
                l.compare(l.size() - 4, 4, "/tef") == 0)
                return n;
        }
        ADD_FAILURE() << "the response was never stored:\n" << Ler(registro);
        return 0;
    }

    // The transcript's lines that start with `inicio`.
    std::vector<std::string> Transcricao(const std::string& inicio) const {
        return testsupport::LinhasDoArquivo((pasta / "transcricao.txt").string(), inicio);
    }

    testsupport::TempDir scratch;
    fs::path pasta = scratch.path();
    fs::path bin = pasta / "bin";
    fs::path programa;
    // Variables added to the program's environment.
    std::map<std::string, std::string> ambiente;
};

// "venda" and "admin": a scenario for the program's own operation, the printer on a file port,
// trace boxes off.
class QuendoVendaE2E : public QuendoE2E {
protected:
    QuendoVendaE2E() { Configurar(""); }

    // Quendo.ini with the file printer, trace boxes off and `tef` added to the section "TEF".
    void Configurar(const std::string& tef, const std::string& porta = "") {
        std::ofstream(pasta / "Quendo.ini")
            << "[TEF]\r\nGP=1\r\n"
            << tef << "[Quendo]\r\nExibirRastro=0\r\n"
            << "[PosPrinter]\r\nPorta=" << (porta.empty() ? "FILE:" + impressora.string() : porta) << "\r\n";
    }

    void Cenario(const std::string& transacao) {
        std::ofstream(pasta / "cenario.txt")
            << "ledger = " << (pasta / "ledger.txt").string()
            << "\ntranscript = " << (pasta / "transcricao.txt").string() << "\n"
            << transacao;
    }

    int Confirmacoes() const { return static_cast<int>(Transcricao("PW_iConfirmation").size()); }

    fs::path impressora = pasta / "impressora.bin";
    fs::path resultado = pasta / "tmp" / "tef_03_PEDIDO7.txt";
    fs::path copiaLog = pasta / "tmp" / "tef_03_PEDIDO7.log";
};

} // namespace e2e
