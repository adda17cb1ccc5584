#include "QuendoApp.h"

#include "Vinculados.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/Text.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

void DizerNoErroPadrao(const std::string& texto) {
    std::fputs(("quendo: " + texto + "\n").c_str(), stderr);
    std::fflush(stderr);
}

TAcoesModo::TAcoesModo(TQuendoApp& app, TInteracao& interacao, TTelaPrincipal& tela)
    : fApp(app), fInteracao(interacao), fTela(tela) {}

void TAcoesModo::AvisarErroInicio() {
    if (fApp.ModoConfig() && !fApp.ErroInicio().empty())
        fInteracao.ExibirErro("Erro na configuração:\n" + fApp.ErroInicio());
}

void TAcoesModo::ExecutarAcaoDoModo() {
    const std::string& m = fApp.ModoExecucao();
    if (fApp.ModoAcao() && !fApp.ErroInicio().empty())
        RecusarAcao();
    else if (m == "ativar")
        AcaoAtivar();
    else if (m == "admin")
        AcaoAdmin();
    else if (m == "venda")
        AcaoVenda();
    else
        return;
    fTela.Fechar();
}

void TAcoesModo::RecusarAcao() {
    // Nothing of the mode runs on settings half read: no TEF call, no printer.
    CodigoSaida = kSaidaFalha;
    DizerNoErroPadrao(fApp.ErroInicio());
    if (fApp.ModoExecucao() == "ativar")
        return;
    // The caller's answer, with the log copy that holds the error.
    fApp.Guardado([this] {
        RemoverResultadosAntigos();
        GravarArquivosResultado(nullptr);
    });
}

void TAcoesModo::AcaoAtivar() {
    try {
        fApp.ExibirRastro(
            "=> 0 na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... vai AtivarTEF;...");
        fApp.AtivarTEF();
        fApp.ExibirRastro(
            "=> 1a na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... deu ok na AtivarTEF;...");
        SucessoOperacao = true;
        CodigoSaida = kSaidaSucesso;
    } catch (const std::exception& e) {
        // A caller must never read a failed activation as success.
        CodigoSaida = kSaidaFalha;
        fApp.TratarExcecao(e);
        fApp.ExibirRastro(
            "=> 1b na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... deu except na AtivarTEF;...");
        fApp.Aguardar(1500);
    }
    fApp.ExibirRastro(
        "=> 1 na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... retornou da AtivarTEF... vai "
        "fechar...");
}

void TAcoesModo::AcaoVenda() {
    // Until the outcome is known a caller must read a failure.
    CodigoSaida = kSaidaFalha;
    try {
        RemoverResultadosAntigos();
        const std::string& codigo = fApp.Argumentos().CodigoFormaPagamento;
        const double valor = fApp.Argumentos().ValorPagamento;
        if (!FormaPagamentoTEF(codigo) || !ValorPagamentoValido(valor)) {
            // Nothing for the TEF library to do: the answer is a failure that no earlier response
            // can be mistaken for.
            fApp.AdicionarLinhaLog(
                (FormaPagamentoTEF(codigo)
                     ? "Valor " + platform::FormatGeneral(valor, ',') + " fora da faixa de 0,01 a " +
                           platform::FormatGeneral(static_cast<double>(kCentavosMaximos) / 100.0, ',')
                     : "Forma de pagamento \"" + codigo + "\" sem TEF") +
                ": nada enviado ao TEF");
            SucessoOperacao = false;
            GravarArquivosResultado(nullptr);
        } else {
            VerificarResultadoGravavel();
            const std::optional<TPedidoEmCurso> anterior = LerPedidoEmCurso();
            const long long centavos = std::llround(valor * 100.0);
            if (anterior && anterior->Centavos != centavos)
                throw std::runtime_error(
                    "O pedido " + fApp.Argumentos().IdentificadorChamada + " da forma " + codigo +
                    " tem um pagamento de " +
                    platform::FormatGeneral(static_cast<double>(anterior->Centavos) / 100.0, ',') +
                    " de uma execução interrompida: outro valor (" + platform::FormatGeneral(valor, ',') +
                    ") recusado");
            fApp.ExibirRastro("tef_ccr_cdb2 vai frmTefConfig.AtivarTEF...");
            fApp.AtivarTEF();
            TOvraTEFResp* cobrado = anterior ? PagamentoDoPedido(*anterior) : nullptr;
            if (cobrado != nullptr) {
                // The same request again after a run that died: its payment is settled and answered,
                // never made a second time.
                fApp.AdicionarLinhaLog("Pedido já pago numa execução interrompida: Rede " + cobrado->Rede +
                                       ", NSU " + cobrado->NSU);
                SucessoOperacao = true;
                GerarVinculados(cobrado);
            } else {
                fApp.ExibirRastro("tef_ccr_cdb3 vai frmTefConfig.AdicionarPagamento...");
                fApp.Demonstracao().AdicionarPagamento(codigo, valor);
                GerarVinculados(fApp.Demonstracao().RespostaDestaExecucao()
                                    ? &fApp.OvraTEFAPI1.UltimaRespostaTEF()
                                    : nullptr);
            }
            // Success only once its answer is on disk; then the request is over.
            CodigoSaida = SucessoOperacao ? kSaidaSucesso : kSaidaFalha;
            LiberarPedido();
        }
    } catch (const std::exception& e) {
        FalhaDaAcao(e);
        // A request this run made whose payment is not charged is over; any other stays for the
        // caller's retry to settle.
        fApp.Guardado([this] {
            if (!fPedidoDestaExecucao.empty() && PagamentoDoPedido({0, fPedidoDestaExecucao}) == nullptr)
                LiberarPedido();
        });
        fApp.ExibirRastro(
            "=> 1b except na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... deu except na "
            "AdicionarPagamento;...");
        fApp.Aguardar(1500);
    }
    fApp.ExibirRastro("=> 1 na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... retornou da "
                      "AdicionarPagamento... vai fechar...");
}

void TAcoesModo::RemoverResultadosAntigos() {
    const std::string pasta = platform::CurrentDirectory();
    for (const char* extensao : {".txt", ".log"}) {
        const std::string nome = NomeArquivoResultado(pasta, fApp.Argumentos().CodigoFormaPagamento,
                                                      fApp.Argumentos().IdentificadorChamada, extensao);
        if (platform::DeleteFile(nome))
            fApp.AdicionarLinhaLog("Resultado anterior removido: " + nome);
    }
}

void TAcoesModo::AcaoAdmin() {
    CodigoSaida = kSaidaFalha;
    try {
        RemoverResultadosAntigos();
        VerificarResultadoGravavel();
        fApp.ExibirRastro("tef_admin vai AtivarTEF;");
        fApp.AtivarTEF();
        fApp.ExibirRastro("tef_admin vai frmTefConfig.btAdministrativo.Enabled := true");
        fApp.ExibirRastro("tef_admin vai frmTefConfig.btAdministrativo.Click");
        fApp.Demonstracao().OperacaoAdministrativa();
        fApp.ExibirRastro("tef_admin retornou da frmTefConfig.btAdministrativo.Click");
        SucessoOperacao = true;
        GerarVinculados(&fApp.OvraTEFAPI1.UltimaRespostaTEF());
        // The exit code follows the same outcome as the result line's first field.
        CodigoSaida = fApp.OvraTEFAPI1.UltimaRespostaTEF().Sucesso ? kSaidaSucesso : kSaidaFalha;
    } catch (const std::exception& e) {
        FalhaDaAcao(e);
        fApp.ExibirRastro(
            "=> 1b na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... deu except na AtivarTEF;...");
        fApp.Aguardar(1500);
    }
    fApp.ExibirRastro(
        "=> 1 na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... retornou da AtivarTEF... "
        "vai fechar...");
}

void TAcoesModo::GravarArquivosResultado(TOvraTEFResp* r) {
    const std::string pasta = platform::CurrentDirectory();
    // A missing folder must not lose an approved payment's answer.
    platform::CreateDirectories(platform::IncludeTrailingPathDelimiter(pasta) + "tmp");
    const std::string& codigo = fApp.Argumentos().CodigoFormaPagamento;
    const std::string& id = fApp.Argumentos().IdentificadorChamada;
    std::string conteudo;
    if (r == nullptr) {
        conteudo = ConteudoArquivoResultado(kLinhaResultadoSemResposta, "", "");
    } else {
        // In "venda" the first field and the exit code come from the same outcome.
        const bool sucesso = fApp.ModoExecucao() == "venda" ? SucessoOperacao : r->Sucesso;
        conteudo = ConteudoArquivoResultado(LinhaResultado(*r, sucesso, fApp.Argumentos().ValorPagamento,
                                                           platform::UserLocaleFormats().separadorDecimal),
                                            TextoComprovante(r->ImagemComprovante1aVia()),
                                            TextoComprovante(r->ImagemComprovante2aVia()));
    }
    platform::WriteFileDurable(NomeArquivoResultado(pasta, codigo, id, ".txt"),
                               platform::Utf8ToAnsi(conteudo));
    fResultadoGravado = true;
    GravarCopiaLog();
}

void TAcoesModo::VerificarResultadoGravavel() {
    const std::string pasta = platform::CurrentDirectory();
    platform::CreateDirectories(platform::IncludeTrailingPathDelimiter(pasta) + "tmp");
    const std::string teste = NomeArquivoResultado(pasta, fApp.Argumentos().CodigoFormaPagamento,
                                                   fApp.Argumentos().IdentificadorChamada, ".verificacao");
    platform::WriteFileDurable(teste, "");
    platform::DeleteFile(teste);
}

TOvraTEFResp* TAcoesModo::PendenteDestaExecucao(const TOvraTEFResp* r) {
    if (r == nullptr)
        return nullptr;
    auto& respostas = fApp.OvraTEFAPI1.RespostasTEF();
    const int i = respostas.AcharTransacao(r->Rede, r->NSU, r->Finalizacao);
    if (i < 0 || !respostas.Items(i).Confirmar || respostas.Items(i).CNFEnviado())
        return nullptr;
    return &respostas.Items(i);
}

std::string TAcoesModo::ArquivoPedido() const {
    return NomeArquivoResultado(platform::CurrentDirectory(), fApp.Argumentos().CodigoFormaPagamento,
                                fApp.Argumentos().IdentificadorChamada, ".pedido");
}

std::optional<TAcoesModo::TPedidoEmCurso> TAcoesModo::LerPedidoEmCurso() const {
    const std::string arquivo = ArquivoPedido();
    if (!platform::FileExists(arquivo))
        return std::nullopt;
    TPedidoEmCurso pedido;
    for (const std::string& linha : platform::SplitLines(platform::AnsiToUtf8(platform::ReadFile(arquivo)))) {
        const auto igual = linha.find('=');
        if (igual == std::string::npos)
            continue;
        const std::string nome = linha.substr(0, igual), valor = linha.substr(igual + 1);
        if (nome == "Valor")
            pedido.Centavos = platform::ParseInt64(valor).value_or(-1);
        else if (nome == "Transacao")
            pedido.Transacao = valor;
    }
    return pedido;
}

void TAcoesModo::GravarPedidoEmCurso(const std::string& transacao) {
    const long long centavos = std::llround(fApp.Argumentos().ValorPagamento * 100.0);
    platform::WriteFileDurable(ArquivoPedido(), platform::Utf8ToAnsi("Valor=" + std::to_string(centavos) +
                                                                     "\r\nTransacao=" + transacao + "\r\n"));
    fPedidoDestaExecucao = transacao;
}

void TAcoesModo::LiberarPedido() {
    try {
        platform::DeleteFile(ArquivoPedido());
    } catch (const std::exception& e) {
        // Its payment is settled and answered: the retry would only find that again.
        fApp.AdicionarLinhaLog("Pedido não liberado: " + std::string(e.what()));
    }
}

TOvraTEFResp* TAcoesModo::PagamentoDoPedido(const TPedidoEmCurso& pedido) {
    auto& respostas = fApp.OvraTEFAPI1.RespostasTEF();
    for (int i = 0; i < respostas.Count(); ++i) {
        TOvraTEFResp& r = respostas.Items(i);
        if (r.Header() != "CRT" || r.DocumentoVinculado != pedido.Transacao || !r.Sucesso)
            continue;
        const bool desfeita = r.CNFEnviado() && r.Estornada();
        if (!desfeita)
            return &r;
    }
    return nullptr;
}

void TAcoesModo::FalhaDaAcao(const std::exception& e) {
    fApp.TratarExcecao(e);
    DizerNoErroPadrao(std::string(e.what()));
    if (fApp.ModoExecucao() != "ativar" && !fResultadoGravado)
        fApp.Guardado([this] { GravarArquivosResultado(nullptr); });
}

void TAcoesModo::GravarCopiaLog() {
    platform::WriteFileDurable(NomeArquivoResultado(platform::CurrentDirectory(),
                                                    fApp.Argumentos().CodigoFormaPagamento,
                                                    fApp.Argumentos().IdentificadorChamada, ".log"),
                               platform::Utf8ToAnsi(fApp.TextoLog()));
}

void TAcoesModo::ComprovantesNaoImpressos(const std::exception& e) {
    try {
        fApp.OvraPosPrinter1.Desativar();
    } catch (const std::exception&) {
        // The port that failed may fail to close as well; the first reason is the one to tell.
    }
    // Printing stops at the first fault, but the payment stands as it is: the caller has both copies
    // in the result file, and is told why they are not on paper.
    fApp.OvraTEFAPI1.GravarLog(std::string("Comprovantes não impressos: ") + e.what());
    DizerNoErroPadrao("os comprovantes não foram impressos: " + std::string(e.what()));
    // The log copy was written before printing: again, with the reason.
    GravarCopiaLog();
}

void TAcoesModo::GerarVinculados(TOvraTEFResp* r) {
    fApp.ExibirRastro(std::string("0 vai gerar vinculados ") + (r != nullptr ? "SIM" : "NÃO"));
    try {
        GravarArquivosResultado(r);
    } catch (const std::exception&) {
        // Without its answer the caller never hears of the payment: it is undone, never confirmed.
        fResultadoGravado = false;
        SucessoOperacao = false;
        if (const TOvraTEFResp* pendente = PendenteDestaExecucao(r)) {
            const std::string rede = pendente->Rede, nsu = pendente->NSU, finalizacao = pendente->Finalizacao;
            const auto emChamada = fApp.ChamadaTEF();
            fApp.OvraTEFAPI1.FinalizarTransacao(rede, nsu, finalizacao, tefstsErroDiverso);
        }
        throw;
    }
    const int via = fApp.Config.ImpressaoViaCliente;
    if (via != 2) {
        try {
            fApp.Impressao().AtivarPosPrinter();
            fApp.ExibirRastro("1 vai imprimir comprovantes ");
            fApp.Impressao().ImprimirTodosComprovantes();
            fApp.OvraPosPrinter1.Desativar();
        } catch (const std::exception& e) {
            ComprovantesNaoImpressos(e);
        }
    }
    // Only a stored response of this run that is still pending: the host must not hear it twice, nor
    // of a transaction it never asked to have confirmed (a report).
    if (const TOvraTEFResp* pendente = SucessoOperacao ? PendenteDestaExecucao(r) : nullptr) {
        const std::string rede = pendente->Rede, nsu = pendente->NSU, finalizacao = pendente->Finalizacao;
        const auto emChamada = fApp.ChamadaTEF();
        fApp.OvraTEFAPI1.FinalizarTransacao(rede, nsu, finalizacao, tefstsSucessoAutomatico);
    }
    fApp.ExibirRastro("retornando da gerar vinculado");
}
