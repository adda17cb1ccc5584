// verificar_camadas [root]: checks the includes of the product folders under root (the current
// folder by default) and prints each wrong one as "file:line: reason". Exits 0 when every arrow
// points down the house, 1 when one does not, 2 when there is nothing to check (a wrong root must
// not pass as a clean tree).

#include "Camadas.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: verificar_camadas [root]\n";
        return 2;
    }
    const std::filesystem::path raiz = argc == 2 ? argv[1] : ".";
    const camadas::Resultado r = camadas::Verificar(raiz);
    if (r.arquivos == 0) {
        std::cerr << "verificar_camadas: no product folder with sources under " << raiz.string() << "\n";
        return 2;
    }
    for (const camadas::Violacao& v : r.violacoes)
        std::cout << camadas::Formatar(v) << "\n";
    std::cout << "verificar_camadas: " << r.arquivos << " files, " << r.inclusoes << " includes, "
              << r.violacoes.size() << " wrong\n";
    return r.violacoes.empty() ? 0 : 1;
}
