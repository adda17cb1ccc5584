// A point of sale over the stand-in SiTef library, for the crash tests: it runs one scenario and is
// killed in the middle, by the test or by the file-system failure injection.
//
//   CrashChild TEFFOLDER ACTION
//       the scenario comes from the environment (CLISITEF_SCENARIO), as the stand-in reads it;
//       ACTION is
//         venda      a payment of sale "VENDA1", confirmed by the application after it ends: the
//                    child prints "APROVADA" once the response is stored and then waits to be killed
//         reiniciar  a start that processes what is pending (the default handling)
//   CrashChild SCENARIO TEFFOLDER ACTION LOG
//       every log line appended to LOG; ACTION is one of
//         venda                    a payment of sale "VENDA1", confirmed automatically
//         venda-confirmada-depois  the same, confirmed by the application after it ends
//         preparar-pendente        the same, left pending
//         desfazer-no-inicio       a start that undoes what is pending
//         reiniciar                a start that processes what is pending (the default handling)
//
// It prints "INICIALIZADO" once started, "APROVADA" or "NEGADA" per payment, "MENSAGEM text" for each
// message that holds the flow, and "ERRO text" (exit code 1) when an operation raises. Its own output
// and log go through the standard streams, never through the program's file system, so the failure
// injection counts only the program's steps.

#include "tef/OvraTEFAPI.h"
#include "tef/sitef/OvraTEFAPICliSiTef.h"

#include "platform/Environment.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void Dizer(const std::string& texto) {
    std::printf("%s\n", texto.c_str());
    std::fflush(stdout);
}

void Preparar(TOvraTEFAPI& api, const std::string& pasta) {
    api.QuandoFinalizarOperacao = [](TOvraTEFResp&) {};
    api.QuandoExibirMensagem = [](const std::string& texto, TOvraTEFAPITela, std::int32_t tempo) {
        if (tempo >= 0)
            Dizer("MENSAGEM " + texto);
    };
    api.QuandoPerguntarMenu = [](const std::string&, const std::vector<std::string>&, std::int32_t& item) {
        item = -1;
    };
    api.QuandoPerguntarCampo = [](const TOvraTEFAPIDefinicaoCampo&, std::string&, bool&, bool& cancelado) {
        cancelado = true;
    };
    api.SetDiretorioTrabalho(pasta);
    api.SetModelo(tefApiCliSiTEF);
    dynamic_cast<TOvraTEFAPIClassCliSiTef&>(api.TEF()).SetPathDLL(std::string(QUENDO_SITEF_STANDIN_DIR) +
                                                                  "/completa/");
}

bool Pagar(TOvraTEFAPI& api) {
    const bool aprovada =
        api.EfetuarPagamento("VENDA1", platform::Currency::FromDouble(12.34), tefmpCartao, {teftcDebito});
    Dizer(aprovada ? "APROVADA" : "NEGADA");
    return aprovada;
}

int Antigo(const std::string& pasta, const std::string& acao) {
    TOvraTEFAPI api;
    Preparar(api, pasta);
    api.ConfirmarTransacaoAutomaticamente = false;
    try {
        api.Inicializar();
        if (acao == "venda") {
            Pagar(api);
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

int Ponto(const std::string& pasta, const std::string& acao, const std::string& arquivoLog) {
    std::ofstream log(arquivoLog, std::ios::app);
    TOvraTEFAPI api;
    Preparar(api, pasta);
    api.QuandoGravarLog = [&log](const std::string& linha, bool& tratado) {
        log << linha << "\n" << std::flush;
        tratado = true;
    };
    if (acao == "desfazer-no-inicio")
        api.SetTratamentoTransacaoPendente(tefpenEstornar);
    try {
        api.Inicializar();
        Dizer("INICIALIZADO");
        if (acao == "venda") {
            Pagar(api);
        } else if (acao == "venda-confirmada-depois" || acao == "preparar-pendente") {
            api.ConfirmarTransacaoAutomaticamente = false;
            if (Pagar(api) && acao == "venda-confirmada-depois")
                api.FinalizarTransacao(tefstsSucessoAutomatico);
        } else if (acao != "desfazer-no-inicio" && acao != "reiniciar") {
            Dizer("ERRO ação desconhecida " + acao);
            return 2;
        }
    } catch (const std::exception& e) {
        Dizer(std::string("ERRO ") + e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3)
        return Antigo(argv[1], argv[2]);
    if (argc != 5)
        return 2;
    platform::SetEnv("CLISITEF_SCENARIO", argv[1]);
    return Ponto(argv[2], argv[3], argv[4]);
}
