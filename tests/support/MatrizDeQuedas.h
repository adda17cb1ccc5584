#pragma once

// A kill matrix: a point of sale run once to its end in a folder of its own, counting its
// file-system steps (platform/FaultInjection.h), then once more in a fresh folder for every step,
// killed just before it. After each run the test settles the row (starts again, reads the host's
// ledger and the folder) and says which of its rules the row broke. POSIX only.

#include "platform/FaultInjection.h"
#include "tests/support/Filho.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct LinhaDeQueda {
    std::size_t n = 0;                  // 0: no kill; else the step the run dies before
    std::filesystem::path pasta;        // the row's own folder, made before the run
    std::vector<std::string> variaveis; // for the killed run: its steps recorded, its death
    std::vector<std::string> registro;  // the steps the run recorded, the one it died at last
};

// What the row broke (empty: nothing), and the context that shows why.
struct Violacoes {
    std::vector<std::string> regras;
    std::string contexto;
};

// Runs every row: `preparar` fills the row's folder, `rodar` runs the killed child in it with the
// row's variables, `avaliar` settles the row and tells what it broke. A failing row is reported
// with its context; the folder of a passing one goes.
inline void
PercorrerMatrizDeQuedas(const std::filesystem::path& base, const std::string& nome,
                        const std::function<void(const LinhaDeQueda&)>& preparar,
                        const std::function<Processo(const LinhaDeQueda&)>& rodar,
                        const std::function<Violacoes(const LinhaDeQueda&, const Processo&)>& avaliar) {
    std::size_t chamadas = 0;
    std::vector<std::size_t> falhas;
    for (std::size_t n = 0; n == 0 || n <= chamadas; ++n) {
        const std::string rotulo = nome + (n == 0 ? ", no kill" : ", killed at call " + std::to_string(n));
        SCOPED_TRACE(rotulo);
        LinhaDeQueda linha;
        linha.n = n;
        linha.pasta = base / ("linha-" + std::to_string(n));
        std::filesystem::create_directories(linha.pasta);
        preparar(linha);
        const std::string arquivoRegistro = (linha.pasta / "chamadas.txt").string();
        linha.variaveis = {std::string(platform::fault::RegistroDeChamadas) + "=" + arquivoRegistro};
        if (n > 0)
            linha.variaveis.push_back(std::string(platform::fault::MorrerNaChamada) + "=" +
                                      std::to_string(n));
        const Processo morto = rodar(linha);
        linha.registro = LinhasDoArquivo(arquivoRegistro);
        if (n == 0) {
            ASSERT_EQ(morto.codigo, 0) << morto.saida;
            chamadas = linha.registro.size();
            ASSERT_GT(chamadas, 0u);
        } else {
            ASSERT_TRUE(morto.morto) << "call " << n << " was not reached:\n" << morto.saida;
        }
        const Violacoes v = avaliar(linha, morto);
        if (!v.regras.empty()) {
            falhas.push_back(n);
            std::string regras;
            for (const auto& r : v.regras)
                regras += "  - " + r + "\n";
            ADD_FAILURE() << rotulo << ":\n" << regras << v.contexto;
        }
        std::filesystem::remove_all(linha.pasta);
    }
    if (!falhas.empty()) {
        std::string lista;
        for (auto n : falhas)
            lista += " " + std::to_string(n);
        ADD_FAILURE() << nome << ": " << falhas.size() << " of " << chamadas + 1
                      << " rows failed (0 = no kill):" << lista;
    }
}

} // namespace testsupport
