#pragma once

// The scenario file every stand-in is driven by: plain text, one `key = value` per line; blank
// lines and lines starting with '#' are ignored, and `[name]` starts a section. What the keys and
// the sections mean is each stand-in's own business; this reads them in order and hands them over.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace roteiro {

// One `key = value` line, both trimmed. A key "root.rest" is also given split at its first dot
// ("addparam.37": root "addparam", rest "37"; "init": root "init", rest empty).
struct Entrada {
    std::string chave;
    std::string raiz;
    std::string resto;
    std::string valor;
};

// Reads `arquivo` in order, handing each section header to `secao` (its name, without the
// brackets) and each key to `entrada`; a line that is neither is skipped. False when the file
// cannot be read.
bool Ler(const std::string& arquivo, const std::function<void(const std::string& nome)>& secao,
         const std::function<void(const Entrada& entrada)>& entrada);

// For a library loaded without being handed a scenario: on the first call only (`carregado` marks it),
// the scenario file the environment variable names, if any, read by `ler`.
void CarregarUmaVez(bool& carregado, const char* variavel,
                    const std::function<bool(const std::string&)>& ler);

// Without the spaces, tabs and line breaks around it.
std::string Aparar(const std::string& s);
// "\xHH" stands for one byte, so that a scenario can hold any byte.
std::string Desescapar(const std::string& s);
// The whole number a value starts with (0 for none).
long Numero(const std::string& s);
// The items of a list such as "a; b;c", each trimmed; a final separator ends the list.
std::vector<std::string> Lista(const std::string& valor, char separador);

// The answers of one entry point, in order: a list such as "1; 1; 0" gives one item per call and
// then repeats its last item; an empty list gives the default.
class Sequencia {
public:
    Sequencia() = default;
    explicit Sequencia(const std::string& valor);
    long Proximo(long padrao);

private:
    std::vector<long> fValores;
    std::size_t fProximo = 0;
};

// What every printer maker's stand-in takes from its scenario: where its transcript goes
// ("transcript"), where the bytes sent to the printer go ("received"), and the results of each entry
// point ("result.<entry point>").
struct SaidasDoFabricante {
    std::string arquivoTranscricao, arquivoRecebido;
    std::map<std::string, Sequencia> resultados;

    // Takes the keys above; false for any other.
    bool Ler(const Entrada& entrada);
    // The next result of an entry point; the default when the scenario gives none.
    long Resultado(const std::string& entrada, long padrao);
    // Appends the bytes to the received file, when there is one.
    void Receber(const char* bytes, std::size_t tamanho) const;
};

} // namespace roteiro
