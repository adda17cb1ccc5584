#include "Livro.h"

#include <fstream>
#include <sstream>

namespace roteiro {

std::vector<Lancamento> LerLivro(const std::string& arquivo) {
    std::vector<Lancamento> livro;
    std::ifstream f(arquivo);
    std::string linha;
    while (std::getline(f, linha)) {
        std::vector<std::string> campos;
        std::stringstream ss(linha);
        std::string campo;
        while (std::getline(ss, campo, '|'))
            campos.push_back(campo);
        if (campos.empty() || campos[0].empty())
            continue;
        livro.push_back({campos[0][0], std::vector<std::string>(campos.begin() + 1, campos.end())});
    }
    return livro;
}

void GravarLivro(const std::string& arquivo, const std::vector<Lancamento>& livro) {
    if (arquivo.empty())
        return;
    // Lines end in LF on every system (no text mode): the ledgers of a Linux and a Windows run of the
    // same sale are compared byte for byte.
    std::ofstream f(arquivo, std::ios::trunc | std::ios::binary);
    for (const Lancamento& l : livro) {
        f << l.estado;
        for (const std::string& campo : l.campos)
            f << '|' << campo;
        f << '\n';
    }
}

} // namespace roteiro
