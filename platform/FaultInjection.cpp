/*
 * Decides, from three environment variables read once, whether each counted file-system step goes
 * on, fails as a full disk or kills the process. Config caches the parsed settings; FileSystemStep
 * numbers every call with one shared atomic counter, logs the call, then dies or fails by that
 * number. Escreve limits the lasting failure to writing steps.
 */
#include "platform/FaultInjection.h"

#include "platform/Environment.h"
#include "platform/FaultInjectionSistema.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

namespace platform::fault {

namespace {

struct Configuracao {
    bool ativa = false;
    std::uint64_t morrerEm = 0; // 0: never
    std::uint64_t falharEm = 0; // 0: never
    bool continuarFalhando = false;
    std::string registro;
};

// A missing, non-numeric or overflowing value gives 0, meaning never; a '+' right after the digits
// sets *mais, so "7+" gives 7 and true.
std::uint64_t Numero(const std::optional<std::string>& texto, bool* mais = nullptr) {
    if (!texto)
        return 0;
    std::uint64_t n = 0;
    const char* fim = texto->data() + texto->size();
    auto [ponteiro, erro] = std::from_chars(texto->data(), fim, n);
    if (erro != std::errc())
        return 0;
    if (mais != nullptr)
        *mais = ponteiro != fim && *ponteiro == '+';
    return n;
}

Configuracao Ler() {
    Configuracao c;
    c.morrerEm = Numero(GetEnv(MorrerNaChamada));
    c.falharEm = Numero(GetEnv(FalharNaChamada), &c.continuarFalhando);
    c.registro = GetEnv(RegistroDeChamadas).value_or("");
    c.ativa = c.morrerEm != 0 || c.falharEm != 0 || !c.registro.empty();
    return c;
}

const Configuracao& Config() {
    // A function-local static, so the variables are read once, at the first call, even with
    // several threads calling.
    static const Configuracao c = Ler();
    return c;
}

bool Escreve(const char* passo) {
    for (const char* p :
         {"create temp", "write temp", "flush temp", "rename", "flush folder", "append", "create folder"})
        if (std::strcmp(passo, p) == 0)
            return true;
    return false;
}

} // namespace

bool FileSystemStep(const char* passo, const std::string& caminho) {
    const Configuracao& c = Config();
    if (!c.ativa)
        return false;
    static std::atomic<std::uint64_t> contador{0};
    // The pre-increment makes the first call number 1, matching N; the line is logged before
    // Morrer so the fatal call is recorded.
    const std::uint64_t n = ++contador;
    if (!c.registro.empty())
        sistema::Registrar(c.registro, std::to_string(n) + " " + passo + " " + caminho + "\n");
    if (n == c.morrerEm)
        sistema::Morrer();
    // With "3+", call 3 fails whatever its step; from call 4 only writing steps fail, so a "read"
    // at call 5 still goes on.
    if (c.falharEm != 0 && (n == c.falharEm || (c.continuarFalhando && n > c.falharEm && Escreve(passo)))) {
        sistema::DiscoCheio();
        return true;
    }
    return false;
}

} // namespace platform::fault
