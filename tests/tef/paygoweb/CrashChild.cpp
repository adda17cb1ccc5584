// A point of sale over the stand-in PayGo Web library, for the crash tests: it runs one scenario
// and is killed in the middle, by the test or by the file-system failure injection.
//
//   CrashChild SCENARIO PGWEBFOLDER
//       the engine alone approves one payment and then waits to be killed, never confirming.
//   CrashChild SCENARIO TEFFOLDER ACTION LOG
//       the TEF API component with the PayGo Web driver, TEF files in TEFFOLDER, the library's own
//       folder beside it, every log line appended to LOG; ACTION is one of
//         venda                    a payment of sale "VENDA1", confirmed automatically
//         venda-confirmada-depois  the same, confirmed by the application after it ends
//         preparar-cancelamento    two payments of "VENDA1": the first confirmed, the second left
//                                  pending
//         cancelar-ou-estornar     a start that cancels or undoes what TEFFOLDER holds
//         reiniciar                a start that processes what is pending (the default handling),
//                                  then one more payment of "VENDA1"
//
// It prints "INICIALIZADO" once started, "FINALIZAR SUCESSO" or "FINALIZAR FALHA" as each operation
// reports its end, "APROVADA" or "NEGADA" per payment, and "ERRO text" (exit code 1) when an
// operation raises. Its own output and log go through the standard streams,
// never through the program's file system, so the failure injection counts only the program's steps.

#include "tef/OvraTEFAPI.h"
#include "tef/paygoweb/OvraTEFAPIPayGoWeb.h"
#include "tef/paygoweb/OvraTEFPayGoWebComum.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

int SoAprovar(const char* pasta) {
    TOvraTEFPGWebAPI api;
    api.OnObtemCampo = [](const TOvraTEFPGWebAPIDefinicaoCampo&, std::string&, bool&, bool& cancelado) {
        cancelado = true;
    };
    api.OnExibeMenu = [](const std::string&, const std::vector<std::string>&, int&, bool& cancelado) {
        cancelado = true;
    };
    api.OnExibeMensagem = [](const std::string&, TOvraTEFPGWebAPITerminalMensagem, int) {};
    api.OnAguardaPinPad = [](TOvraTEFPGWebAPIOperacaoPinPad, bool&) {};
    api.SetPathLib(std::string(QUENDO_PGWEB_STANDIN_DIR) + "/completa/");
    api.SetDiretorioTrabalho(pasta);
    try {
        api.Inicializar();
        api.IniciarTransacao(PWOPER_SALE);
        api.AdicionarParametro(PWINFO_TOTAMNT, "1999");
        const bool aprovada = api.ExecutarTransacao();
        std::printf("%s\n", aprovada ? "APROVADA" : "NEGADA");
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::printf("ERRO %s\n", e.what());
        std::fflush(stdout);
        return 1;
    }
    // Waits for the kill; the transaction is never confirmed.
    for (;;)
        ::pause();
}

void Dizer(const std::string& texto) {
    std::printf("%s\n", texto.c_str());
    std::fflush(stdout);
}

int Ponto(const std::string& pasta, const std::string& acao, const std::string& arquivoLog) {
    std::ofstream log(arquivoLog, std::ios::app);
    TOvraTEFAPI api;
    api.QuandoGravarLog = [&log](const std::string& linha, bool& tratado) {
        log << linha << "\n" << std::flush;
        tratado = true;
    };
    api.QuandoFinalizarOperacao = [](TOvraTEFResp& resp) {
        Dizer(resp.Sucesso ? "FINALIZAR SUCESSO" : "FINALIZAR FALHA");
    };
    api.QuandoExibirMensagem = [](const std::string&, TOvraTEFAPITela, std::int32_t) {};
    api.QuandoPerguntarMenu = [](const std::string&, const std::vector<std::string>&, std::int32_t& item) {
        item = -1;
    };
    api.QuandoPerguntarCampo = [](const TOvraTEFAPIDefinicaoCampo&, std::string&, bool&, bool& cancelado) {
        cancelado = true;
    };
    api.QuandoEsperarOperacao = [](TOvraTEFAPIOperacaoAPI, bool&) {};
    api.SetDiretorioTrabalho(pasta);
    api.SetTratamentoTransacaoInicializacao(acao == "cancelar-ou-estornar" ? tefopiCancelarOuEstornar
                                                                           : tefopiProcessarPendentes);
    api.DadosAutomacao().SetNomeAplicacao("Quendo");
    api.DadosAutomacao().SetVersaoAplicacao("1.0");
    api.DadosAutomacao().SetNomeSoftwareHouse("Ovra");
    api.SetModelo(tefApiPayGoWeb);
    auto& driver = dynamic_cast<TOvraTEFAPIClassPayGoWeb&>(api.TEF());
    driver.TEFPayGoAPI().SetPathLib(std::string(QUENDO_PGWEB_STANDIN_DIR) + "/completa/");
    // The library's own folder beside the TEF files, not among them.
    std::string semBarra = pasta;
    while (!semBarra.empty() && semBarra.back() == platform::PathDelim)
        semBarra.pop_back();
    driver.SetDiretorioTrabalho(platform::ExtractFileDir(semBarra) + "/pgweb");

    auto pagar = [&](bool automatica) {
        api.ConfirmarTransacaoAutomaticamente = automatica;
        const bool aprovada =
            api.EfetuarPagamento("VENDA1", platform::Currency::FromCents(1999), tefmpCartao, {teftcCredito});
        Dizer(aprovada ? "APROVADA" : "NEGADA");
        return aprovada;
    };
    try {
        api.Inicializar();
        Dizer("INICIALIZADO");
        if (acao == "venda" || acao == "reiniciar") {
            pagar(true);
        } else if (acao == "venda-confirmada-depois") {
            if (pagar(false))
                api.FinalizarTransacao(tefstsSucessoAutomatico);
        } else if (acao == "preparar-cancelamento") {
            pagar(true);
            pagar(false);
        } else if (acao != "cancelar-ou-estornar") {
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
    if (argc != 3 && argc != 5)
        return 2;
    platform::SetEnv("PGWEBLIB_SCENARIO", argv[1]);
    if (argc == 3)
        return SoAprovar(argv[2]);
    return Ponto(argv[2], argv[3], argv[4]);
}
