#include "platform/FileSystem.h"
#include "platform/FileNames.h"
#include "platform/FileSystemSistema.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <atomic>
#include <charconv>
#include <limits>

// The parts of the file layer that ask nothing of the system: path pieces, the names it gives its
// files, and the forms of reading; the reading itself is the system's (posix/, win32/).

namespace platform {

namespace {

// Windows takes '/' as well as its own '\\' between folders, and people type both ("C:/TEF/Req").
#ifdef _WIN32
constexpr std::string_view Separadores = "\\/";
#else
constexpr std::string_view Separadores = "/";
#endif

} // namespace

std::string IncludeTrailingPathDelimiter(std::string_view pasta) {
    std::string resultado(pasta);
    // An empty folder means the current one; turning it into "/" would send files to the root.
    if (!resultado.empty() && Separadores.find(resultado.back()) == std::string_view::npos)
        resultado += PathDelim;
    return resultado;
}

std::string ExtractFileDir(std::string_view caminho) {
    std::size_t barra = caminho.find_last_of(Separadores);
    if (barra == std::string_view::npos)
        return {};
    std::size_t fim = caminho.find_last_not_of(Separadores, barra);
    if (fim == std::string_view::npos)
        return std::string(1, caminho[barra]); // the root keeps its only separator
    return std::string(caminho.substr(0, fim + 1));
}

std::string ExtractFileName(std::string_view caminho) {
    std::size_t barra = caminho.find_last_of(Separadores);
    return std::string(barra == std::string_view::npos ? caminho : caminho.substr(barra + 1));
}

namespace nomes {

bool Casa(std::string_view nome, std::string_view mascara) {
    std::size_t n = 0, m = 0;
    std::size_t estrela = std::string_view::npos, retomada = 0;
    while (n < nome.size()) {
        if (m < mascara.size() && (mascara[m] == '?' || mascara[m] == nome[n])) {
            ++n;
            ++m;
        } else if (m < mascara.size() && mascara[m] == '*') {
            estrela = m++;
            retomada = n;
        } else if (estrela != std::string_view::npos) {
            m = estrela + 1;
            n = ++retomada;
        } else {
            return false;
        }
    }
    while (m < mascara.size() && mascara[m] == '*')
        ++m;
    return m == mascara.size();
}

std::string NomeTemporario(const std::string& caminho, std::uint64_t processo) {
    // Hidden and named after its target, so a folder listing for "intpos.*" never picks up a file
    // half written, and a left-over (after a power cut) still tells whose it was. The process id
    // and a counter keep writers in different processes and threads apart.
    static std::atomic<unsigned> contador{0};
    std::string pasta = ExtractFileDir(caminho);
    std::string prefixo = pasta.empty() ? std::string() : IncludeTrailingPathDelimiter(pasta);
    return prefixo + "." + ExtractFileName(caminho) + "." + std::to_string(processo) + "." +
           std::to_string(contador++) + ".tmp";
}

bool LerNomeTemporario(std::string_view nome, std::string_view& alvo, std::string_view& pid) {
    constexpr std::string_view Fim = ".tmp";
    if (nome.size() <= Fim.size() + 1 || nome.front() != '.' || !nome.ends_with(Fim))
        return false;
    std::string_view resto = nome.substr(1, nome.size() - 1 - Fim.size());
    const std::size_t antesContador = resto.rfind('.');
    if (antesContador == std::string_view::npos || !AllDigits(resto.substr(antesContador + 1)))
        return false;
    resto = resto.substr(0, antesContador);
    const std::size_t antesPid = resto.rfind('.');
    if (antesPid == std::string_view::npos || antesPid == 0 || !AllDigits(resto.substr(antesPid + 1)))
        return false;
    alvo = resto.substr(0, antesPid);
    pid = resto.substr(antesPid + 1);
    return true;
}

} // namespace nomes

namespace {

[[noreturn]] void Falhar(const std::string& acao, const std::string& caminho, std::error_code codigo) {
    throw PlatformError("cannot " + acao + " '" + caminho + "': " + TextoDoErro(codigo), codigo);
}

// Whether the process that named a temporary may still be writing it. This process is not (see
// ListDurableWriteLeftovers); a number that is no process id at all names no one.
bool EscritorVivo(std::string_view pid) {
    std::uint64_t numero = 0;
    auto [fim, erro] = std::from_chars(pid.data(), pid.data() + pid.size(), numero);
    if (erro != std::errc() || fim != pid.data() + pid.size() || numero == 0)
        return false;
    return sistema::OutroProcessoVivo(numero);
}

} // namespace

bool ReadFile(const std::string& caminho, std::string& conteudo, std::error_code& erro) {
    return ReadFile(caminho, conteudo, erro, std::numeric_limits<std::size_t>::max());
}

bool ReadFile(const std::string& caminho, std::string& conteudo, std::error_code& erro, std::size_t limite) {
    return sistema::Ler(caminho, conteudo, erro, limite, false);
}

bool ReadRegularFile(const std::string& caminho, std::string& conteudo, std::error_code& erro,
                     std::size_t limite) {
    return sistema::Ler(caminho, conteudo, erro, limite, true);
}

std::string ReadFile(const std::string& caminho) {
    std::string conteudo;
    std::error_code erro;
    if (!ReadFile(caminho, conteudo, erro))
        Falhar("read", caminho, erro);
    return conteudo;
}

std::vector<std::string> ListDurableWriteLeftovers(const std::string& pasta, const std::string& mascara) {
    std::vector<std::string> sobras;
    for (std::string& nome : ListFiles(pasta, "." + mascara + ".*.*.tmp")) {
        std::string_view alvo, pid;
        if (nomes::LerNomeTemporario(nome, alvo, pid) && nomes::Casa(alvo, mascara) && !EscritorVivo(pid))
            sobras.push_back(std::move(nome));
    }
    return sobras;
}

} // namespace platform
