#pragma once

// A stand-in vendor library as the tests drive it, loaded through the program's own loader
// (platform::DynamicLibrary), as the product loads the real one. The test's handle keeps it loaded
// while the object lives, so what the stand-in keeps between calls (its scenario, the host's ledger)
// survives the product unloading and loading it again.
//
// Every stand-in reads the same kind of scenario file, handed over through an extra export of its
// own, and writes the calls it receives to the transcript the scenario names.

#include "platform/DynamicLibrary.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class StandIn {
public:
    // `biblioteca`: the stand-in's file; `exportacaoCenario`: its export that takes a scenario file.
    // The scenario and the transcript are `nome`.txt and `nome`-transcricao.txt in `pasta`.
    StandIn(const std::string& biblioteca, std::string exportacaoCenario, const std::string& pasta,
            const std::string& nome = "cenario")
        : fExportacao(std::move(exportacaoCenario)), fCenario(pasta + "/" + nome + ".txt"),
          fTranscricao(pasta + "/" + nome + "-transcricao.txt") {
        fBiblioteca.Load(biblioteca);
    }

    // Replaces the scenario and starts an empty transcript.
    void Cenario(const std::string& texto) {
        std::ofstream(fCenario, std::ios::trunc) << "transcript = " << fTranscricao << "\n" << texto;
        std::ofstream(fTranscricao, std::ios::trunc);
        using TCenario = std::int16_t (*)(const char*);
        const auto cenario = fBiblioteca.Function<TCenario>(fExportacao.c_str());
        ASSERT_NE(cenario, nullptr) << fBiblioteca.Path() << " lacks " << fExportacao;
        ASSERT_EQ(cenario(fCenario.c_str()), 0) << fCenario;
    }

    // The transcript's lines, or only those that start with `inicio`.
    std::vector<std::string> Transcricao(const std::string& inicio = "") const {
        return LinhasDoArquivo(fTranscricao, inicio);
    }

    const platform::DynamicLibrary& Biblioteca() const { return fBiblioteca; }

private:
    platform::DynamicLibrary fBiblioteca;
    std::string fExportacao;
    std::string fCenario;
    std::string fTranscricao;
};

} // namespace testsupport
