// A point of sale over the stand-in SiTef library, for the crash test: it pays and is killed
// between the host's approval and the finalisation, or it starts again and finishes what is pending.
//
//   CrashChild TEFFOLDER ACTION
//       venda      a payment of sale "VENDA1", confirmed by the application after it ends: the child
//                  prints "APROVADA" once the response is stored and then waits to be killed
//       reiniciar  a start that processes what is pending (the default handling)
//
// The scenario comes from the environment (CLISITEF_SCENARIO), as the stand-in reads it.

#include "tef/OvraTEFAPI.h"
#include "tef/sitef/OvraTEFAPICliSiTef.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void Dizer(const std::string& texto) {
    std::printf("%s\n", texto.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const std::string acao = argv[2];
    TOvraTEFAPI api;
    api.QuandoFinalizarOperacao = [](TOvraTEFResp&) {};
    api.QuandoExibirMensagem = [](const std::string&, TOvraTEFAPITela, std::int32_t) {};
    api.QuandoPerguntarMenu = [](const std::string&, const std::vector<std::string>&, std::int32_t& item) {
        item = -1;
    };
    api.QuandoPerguntarCampo = [](const TOvraTEFAPIDefinicaoCampo&, std::string&, bool&, bool& cancelado) {
        cancelado = true;
    };
    api.SetDiretorioTrabalho(argv[1]);
    api.ConfirmarTransacaoAutomaticamente = false;
    api.SetModelo(tefApiCliSiTEF);
    dynamic_cast<TOvraTEFAPIClassCliSiTef&>(api.TEF()).SetPathDLL(std::string(QUENDO_SITEF_STANDIN_DIR) +
                                                                  "/completa/");
    try {
        api.Inicializar();
        if (acao == "venda") {
            const bool aprovada = api.EfetuarPagamento("VENDA1", platform::Currency::FromDouble(12.34),
                                                       tefmpCartao, {teftcDebito});
            Dizer(aprovada ? "APROVADA" : "NEGADA");
            // Waits for the kill; the transaction is never finalised by this process.
            for (;;)
                ::pause();
        }
        Dizer("INICIALIZADO");
    } catch (const std::exception& e) {
        Dizer(std::string("ERRO ") + e.what());
        return 1;
    }
    return 0;
}
