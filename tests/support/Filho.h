#pragma once

// A child program run to its end, for the tests that kill the point of sale at a chosen step: its
// environment filtered, its standard output kept in a file. POSIX only.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace testsupport {

struct FimDoFilho {
    bool iniciado = false; // false when the program could not be started at all
    bool morto = false;    // by SIGKILL
    int sinal = 0;         // the signal that ended it, if one did
    int codigo = -1;       // the exit code, when it exited
};

// Runs `args` (the program first) to its end, with this process's variables that `manter` keeps plus
// `variaveis` ("NAME=value"), and its standard output written to the file `saida`.
inline FimDoFilho RodarFilho(std::vector<std::string> args, std::vector<std::string> variaveis,
                             const std::function<bool(std::string_view)>& manter, const std::string& saida) {
    std::vector<char*> ambiente;
    for (char** e = environ; *e != nullptr; ++e)
        if (manter(*e))
            ambiente.push_back(*e);
    for (auto& v : variaveis)
        ambiente.push_back(v.data());
    ambiente.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    FimDoFilho fim;
    const int r = ::posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), ambiente.data());
    posix_spawn_file_actions_destroy(&acoes);
    if (r != 0)
        return fim;
    fim.iniciado = true;
    int status = 0;
    ::waitpid(pid, &status, 0);
    fim.sinal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    fim.morto = fim.sinal == SIGKILL;
    fim.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return fim;
}

// How a crash test's child ended, with its standard output (and how it died, when a signal other
// than SIGKILL ended it).
struct Processo {
    bool morto = false; // by SIGKILL
    int codigo = -1;    // exit code when it exited
    std::string saida;
};

// Runs a crash test's child for one role of a row (a folder): its scenario (the stand-in's ledger,
// shared by the row's roles, its own transcript, then `roteiro`), output and log are files of the
// row named after the role. The child is called as `programa SCENARIO TEFFOLDER ACTION LOG`. The
// failure injection and the library's own variables (those starting with `prefixoBiblioteca`) are
// this run's own, never the caller's.
inline Processo RodarPapel(const std::string& programa, const std::string& prefixoBiblioteca,
                           const std::string& linha, const std::string& papel, const std::string& acao,
                           const std::string& roteiro, std::vector<std::string> variaveis = {}) {
    const std::string cenario = linha + "/cenario-" + papel + ".txt";
    {
        std::ofstream f(cenario);
        f << "ledger = " << linha << "/ledger.txt\n"
          << "transcript = " << linha << "/transcricao-" << papel << ".txt\n"
          << roteiro;
    }
    auto manter = [&prefixoBiblioteca](std::string_view v) {
        return v.rfind("QUENDO_MORRER", 0) != 0 && v.rfind("QUENDO_FALHAR", 0) != 0 &&
               v.rfind("QUENDO_REGISTRO", 0) != 0 && v.rfind(prefixoBiblioteca, 0) != 0;
    };
    const std::string saida = linha + "/saida-" + papel + ".txt";
    const FimDoFilho fim =
        RodarFilho({programa, cenario, linha + "/tef", acao, linha + "/log-" + papel + ".txt"},
                   std::move(variaveis), manter, saida);
    Processo p;
    if (!fim.iniciado) {
        p.saida = "the child did not start";
        return p;
    }
    p.morto = fim.morto;
    p.codigo = fim.codigo;
    if (fim.sinal != 0 && !p.morto)
        p.saida = "killed by signal " + std::to_string(fim.sinal) + "\n";
    std::ifstream f(saida, std::ios::binary);
    p.saida.append(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return p;
}

} // namespace testsupport
