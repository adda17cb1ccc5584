#include "Quendo.h"

#include "DespachoQt.h"
#include "InteracaoQt.h"
#include "frPrincipal.h"

#include "platform/FileSystem.h"

#include <QApplication>

#include <cstdio>

int ExecutarQuendo(int argc, char** argv, TInteracao* interacao) {
    const TLeituraLinhaDeComando leitura = LerLinhaDeComando(std::vector<std::string>(argv + 1, argv + argc));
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
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quendo");
    // The PayGo Web library's idle call reaches the main thread through the event loop; wired here,
    // once, and alive until the window is gone.
    TDespachoQt despacho;
    TInteracaoQt interacaoQt;
    TfrmTefConfig janela(interacao != nullptr ? *interacao : interacaoQt, leitura.Argumentos,
                         NomeArquivoConfiguracao(platform::CurrentDirectory()),
                         platform::IncludeTrailingPathDelimiter(platform::ApplicationDataDirectory()) +
                             "Venda.ini",
                         &despacho);
    interacaoQt.SetJanela(&janela);
    despacho.AoFalhar = [&janela](const std::exception_ptr& e) { janela.Nucleo().TratarExcecao(e); };
    janela.show();
    QApplication::exec();
    return janela.Nucleo().CodigoSaida;
}
