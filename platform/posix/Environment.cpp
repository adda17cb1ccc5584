/*
 * Wraps the C environment calls: GetEnv tells an unset variable (nullopt) from an empty one,
 * SetEnv and UnsetEnv throw PlatformError with errno's code, SetUserEnv reports failure as false
 * instead, and CommandLineArguments drops the program name.
 */
#include "platform/Environment.h"

#include "platform/PlatformError.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace platform {

std::optional<std::string> GetEnv(const std::string& nome) {
    const char* valor = std::getenv(nome.c_str());
    if (valor == nullptr)
        return std::nullopt;
    return std::string(valor);
}

void SetEnv(const std::string& nome, const std::string& valor) {
    if (::setenv(nome.c_str(), valor.c_str(), 1) != 0) {
        std::error_code codigo(errno, std::generic_category());
        throw PlatformError("cannot set environment variable '" + nome + "': " + TextoDoErro(codigo), codigo);
    }
}

void UnsetEnv(const std::string& nome) {
    if (::unsetenv(nome.c_str()) != 0) {
        std::error_code codigo(errno, std::generic_category());
        throw PlatformError("cannot unset environment variable '" + nome + "': " + TextoDoErro(codigo),
                            codigo);
    }
}

bool SetUserEnv(const std::string& nome, const std::string& valor) {
    // Changes only this process's environment, the same call SetEnv makes, but failure is a return
    // value.
    return ::setenv(nome.c_str(), valor.c_str(), 1) == 0;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // argv[0] is skipped; an argc of 0 or 1 gives an empty list.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

} // namespace platform
