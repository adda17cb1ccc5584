#pragma once

// The TEF API as a driver's acceptance tests start it, and the TEF files it leaves behind.

#include "platform/FileSystem.h"
#include "tef/OvraTEFAPI.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// A TEF API whose log lines go to `log`, its files to `pastaTrabalho`, with the start, pending and
// confirmation settings given; the driver and the application's callbacks are the test's to set.
inline std::unique_ptr<TOvraTEFAPI> NovaTEFAPI(std::vector<std::string>& log,
                                               const std::string& pastaTrabalho,
                                               TOvraTEFTratamentoTransacaoInicializacao inicio,
                                               TOvraTEFTratamentoTransacaoPendente pendente,
                                               bool confirmarAutomaticamente) {
    auto api = std::make_unique<TOvraTEFAPI>();
    api->QuandoGravarLog = [&log](const std::string& linha, bool& tratado) {
        log.push_back(linha);
        tratado = true;
    };
    api->SetDiretorioTrabalho(pastaTrabalho);
    api->SetTratamentoTransacaoInicializacao(inicio);
    api->SetTratamentoTransacaoPendente(pendente);
    api->ConfirmarTransacaoAutomaticamente = confirmarAutomaticamente;
    return api;
}

// The TEF files of the working folder (or the files of another mask), sorted by name.
inline std::vector<std::string> ArquivosTEF(const std::string& pastaTrabalho,
                                            const std::string& mascara = "Ovra_*.tef") {
    auto arquivos = platform::ListFiles(pastaTrabalho + "/", mascara);
    std::sort(arquivos.begin(), arquivos.end());
    return arquivos;
}

// A file's bytes; empty when there is no such file.
inline std::string ConteudoArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace testsupport
