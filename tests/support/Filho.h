#pragma once

// A child program run to its end, for the tests that kill the point of sale at a chosen step: its
// environment filtered, its standard output kept in a file. POSIX only.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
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

} // namespace testsupport
