#include "Quendo.h"

#include "DespachoQt.h"
#include "InteracaoQt.h"
#include "QuendoConfiguracao.h"
#include "frPrincipal.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <QApplication>

#include <cstdio>

namespace {

// With no one at the screen, a window that only a person can close is never opened: a mode that
// is no action, or a run with no configuration to act on, ends at once. Empty: go on.
std::string MotivoParaNaoAbrir(const TArgumentos& argumentos) {
    const std::string arquivo = NomeArquivoConfiguracao(platform::CurrentDirectory());
    TQuendoConfiguracao cfg;
    try {
        LerConfiguracao(arquivo, cfg);
    } catch (const std::exception&) {
        // The window reports a file it cannot use; here only the switch matters.
    }
    if (!ExecucaoDesassistida(cfg))
        return {};
    const std::string& modo = argumentos.ModoExecucao;
    if (modo != "ativar" && modo != "admin" && modo != "venda")
        return "o modo \"" + modo + "\" espera alguém à tela";
    if (!platform::FileExists(arquivo))
        return "o arquivo de configuração " + arquivo + " não existe";
    return {};
}

} // namespace

int ExecutarQuendo(int argc, char** argv, TInteracao* interacao) {
    const TLeituraLinhaDeComando leitura = LerLinhaDeComando(platform::CommandLineArguments(argc, argv));
    switch (leitura.Inicio) {
    case TInicio::Ajuda:
        std::fputs(TextoAjuda("quendo").c_str(), stdout);
        return kSaidaSucesso;
    case TInicio::Versao:
        std::fputs(TextoVersao().c_str(), stdout);
        return kSaidaSucesso;
    case TInicio::Recusar:
        std::fputs((leitura.Mensagem + "\n").c_str(), stderr);
        return kSaidaFalha;
    case TInicio::Executar:
        break;
    }
    if (const std::string motivo = MotivoParaNaoAbrir(leitura.Argumentos); !motivo.empty()) {
        std::fputs(("quendo: execução desassistida: " + motivo + "\n").c_str(), stderr);
        return kSaidaFalha;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quendo");
    // The PayGo Web library's idle call reaches the main thread through the event loop; wired here,
    // once, and alive until the window is gone.
    TDespachoQt despacho;
    TInteracaoQt interacaoQt;
    try {
        TfrmTefConfig janela(interacao != nullptr ? *interacao : interacaoQt, leitura.Argumentos,
                             NomeArquivoConfiguracao(platform::CurrentDirectory()),
                             platform::IncludeTrailingPathDelimiter(platform::ApplicationDataDirectory()) +
                                 "Venda.ini",
                             &despacho);
        interacaoQt.SetJanela(&janela);
        despacho.AoFalhar = [&janela](const std::exception_ptr& e) { janela.Nucleo().TratarExcecao(e); };
        janela.show();
        QApplication::exec();
        interacaoQt.SetJanela(nullptr);
        return janela.Nucleo().Acoes().CodigoSaida;
    } catch (const std::exception& e) {
        // The window traps what it knows of; whatever else fails before it runs still reaches the
        // caller as a failure with its reason, never as an abort.
        interacaoQt.SetJanela(nullptr);
        std::fputs(("quendo: " + std::string(e.what()) + "\n").c_str(), stderr);
        return kSaidaFalha;
    }
}
