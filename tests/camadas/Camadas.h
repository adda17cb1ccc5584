#pragma once

// The arrows of the house, checked: reads every #include of the product folders under a root and
// reports each one that points the wrong way. The rules are in Camadas.cpp, next to the list of
// folders they protect.

#include <filesystem>
#include <string>
#include <vector>

namespace camadas {

struct Violacao {
    std::string arquivo; // relative to the root, with '/'
    int linha = 0;
    std::string motivo;

    bool operator==(const Violacao&) const = default;
};

struct Resultado {
    int arquivos = 0;                // source files read
    int inclusoes = 0;               // #include lines read
    std::vector<Violacao> violacoes; // in file order, then line order
};

// Reads the product folders under `raiz`; a folder the tree does not have (yet) is skipped.
Resultado Verificar(const std::filesystem::path& raiz);

// "file:line: reason", the form compilers and editors jump to.
std::string Formatar(const Violacao& violacao);

} // namespace camadas
