// The scripted twin of quendo, for end-to-end runs: the same program, whose modal prompts are
// answered from the script file named by QUENDO_ROTEIRO instead of by a person. One step per line,
// "kind answer" ("rastro", "erro", "info", "mensagem", "pergunta sim", "menu 2", "menu voltar",
// "campo ok 1234", "campo cancelar"); "#" starts a comment. A prompt the script did not expect ends
// the run at once with exit code 97; steps left over when the program ends, with 98.

#include "app/Quendo.h"
#include "tests/app/support/InteracaoRoteirizada.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    testsupport::InteracaoRoteirizada interacao;
    const char* roteiro = std::getenv("QUENDO_ROTEIRO");
    if (roteiro != nullptr) {
        std::ifstream f(roteiro);
        if (!f) {
            std::fprintf(stderr, "quendo-roteirizado: roteiro %s não abre\n", roteiro);
            return 96;
        }
        for (std::string linha; std::getline(f, linha);) {
            if (!linha.empty() && linha.back() == '\r')
                linha.pop_back();
            if (linha.empty() || linha[0] == '#')
                continue;
            const auto espaco = linha.find(' ');
            interacao.Passo(linha.substr(0, espaco),
                            espaco == std::string::npos ? "" : linha.substr(espaco + 1));
        }
    }
    interacao.AoInesperado = [](const std::string& chamada) {
        std::fprintf(stderr, "quendo-roteirizado: prompt inesperado: %s\n", chamada.c_str());
        std::fflush(stderr);
        std::_Exit(97);
    };
    const int codigo = ExecutarQuendo(argc, argv, &interacao);
    for (const auto& c : interacao.Chamadas)
        std::fprintf(stderr, "quendo-roteirizado: %s\n", c.c_str());
    if (!interacao.Roteiro.empty()) {
        std::fprintf(stderr, "quendo-roteirizado: %zu passos do roteiro sobraram, o primeiro: %s\n",
                     interacao.Roteiro.size(), interacao.Roteiro.front().Tipo.c_str());
        return 98;
    }
    return codigo;
}
