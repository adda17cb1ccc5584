/*
 * Receives the TEF component's callbacks and turns them into the program's panels, dialogs, log,
 * printing and the demonstration sale's payments. The constructor routes each callback through
 * fApp.Guardado. The prompt callbacks preset a cancelled answer and copy the handler's result out
 * only at the end of the guarded call. Two flags carry the operator's cancel: PedirCancelamento
 * sets fCanceladoPeloOperador, and the next wait turns it into a cancel plus fEsperaCancelada. The
 * end of the operation reads and clears fEsperaCancelada. The panels keep the last operator and
 * customer texts between calls.
 */
#include "QuendoApp.h"

#include "Campo.h"
#include "Vinculados.h"

#include "platform/Locale.h"
#include "platform/Text.h"

#include <iterator>
#include <utility>

namespace {

// The name is looked up by the enumerator's value; any value outside the table logs "?".
const char* NomeOperacaoAPI(TOvraTEFAPIOperacaoAPI op) {
    static constexpr const char* nomes[] = {
        "opapiFluxoAPI",        "opapiAguardaUsuario", "opapiPinPad",       "opapiPinPadLerCartao",
        "opapiPinPadDigitacao", "opapiRemoveCartao",   "opapiLeituraQRCode"};
    const int i = static_cast<int>(op);
    return i >= 0 && i < static_cast<int>(std::size(nomes)) ? nomes[i] : "?";
}

} // namespace

TEventosTEF::TEventosTEF(TQuendoApp& app, TInteracao& interacao, TTelaPrincipal& tela)
    : fApp(app), fInteracao(interacao), fTela(tela) {
    fApp.OvraTEFAPI1.QuandoGravarLog = [this](const std::string& l, bool& t) {
        fApp.Guardado([&] { OvraTEFAPI1QuandoGravarLog(l, t); });
    };
    fApp.OvraTEFAPI1.QuandoFinalizarOperacao = [this](TOvraTEFResp& r) {
        fApp.Guardado([&] { OvraTEFAPI1QuandoFinalizarOperacao(r); });
    };
    fApp.OvraTEFAPI1.QuandoFinalizarTransacao = [this](TOvraTEFResp& r, TOvraTEFStatusTransacao s) {
        fApp.Guardado([&] { OvraTEFAPI1QuandoFinalizarTransacao(r, s); });
    };
    fApp.OvraTEFAPI1.QuandoDetectarTransacaoPendente = [this](TOvraTEFResp& r, const std::string& m) {
        fApp.Guardado([&] { OvraTEFAPI1QuandoDetectarTransacaoPendente(r, m); });
    };
    fApp.OvraTEFAPI1.QuandoEsperarOperacao = [this](TOvraTEFAPIOperacaoAPI o, bool& c) {
        fApp.Guardado([&] { OvraTEFAPI1QuandoEsperarOperacao(o, c); });
    };
    fApp.OvraTEFAPI1.QuandoExibirMensagem = [this](const std::string& m, TOvraTEFAPITela t, std::int32_t ms) {
        fApp.Guardado([&] { OvraTEFAPI1QuandoExibirMensagem(m, t, ms); });
    };
    fApp.OvraTEFAPI1.QuandoPerguntarMenu = [this](const std::string& t, const std::vector<std::string>& o,
                                                  std::int32_t& i) {
        // The caller's item is read before i is overwritten with -1. If the handler throws, i
        // keeps -1 because the write-back at the end of the lambda is never reached.
        const std::int32_t entrada = i;
        i = -1;
        fApp.Guardado([&] {
            std::int32_t item = entrada;
            OvraTEFAPI1QuandoPerguntarMenu(t, o, item);
            i = item;
        });
    };
    fApp.OvraTEFAPI1.QuandoPerguntarCampo = [this](const TOvraTEFAPIDefinicaoCampo& d, std::string& r,
                                                   bool& v, bool& c) {
        // The preset is not validated and cancelled. The handler works on copies, so a throw
        // leaves this preset rather than a half-written answer.
        v = false;
        c = true;
        fApp.Guardado([&] {
            std::string resposta = r;
            bool validado = false, cancelado = true;
            OvraTEFAPI1QuandoPerguntarCampo(d, resposta, validado, cancelado);
            r = resposta;
            v = validado;
            c = cancelado;
        });
    };
    fApp.OvraTEFAPI1.QuandoExibirQRCode = [this](const std::string& q) {
        fApp.Guardado([&] { OvraTEFAPI1QuandoExibirQRCode(q); });
    };
}

// ---------------------------------------------------------------------------------------------
// Message panels

void TEventosTEF::ExibirMensagemTEF(const std::string& operador, const std::string& cliente) {
    // An empty text keeps the panel's previous text. That is why LimparMensagensTEF passes " ",
    // which is not empty and so overwrites both panels.
    if (!operador.empty())
        fMsgOperador = operador;
    if (!cliente.empty())
        fMsgCliente = cliente;
    fTela.ExibirMensagens(fMsgOperador, fMsgCliente);
    fTela.ProcessarMensagens();
}

void TEventosTEF::LimparMensagensTEF() {
    ExibirMensagemTEF(" ", " ");
}

// ---------------------------------------------------------------------------------------------
// TEF events

void TEventosTEF::OvraTEFAPI1QuandoGravarLog(const std::string& ALogLine, bool& Tratado) {
    fApp.AdicionarLinhaLog(ALogLine);
    Tratado = false;
}

void TEventosTEF::OvraTEFAPI1QuandoExibirMensagem(const std::string& Mensagem, TOvraTEFAPITela Terminal,
                                                  std::int32_t MilissegundosExibicao) {
    // An empty message or a negative time goes to the panels, not to a timed box. An empty message
    // becomes " " so that the panel really is blanked. Any terminal value other than operator or
    // customer writes both panels.
    if (Mensagem.empty() || MilissegundosExibicao < 0) {
        const std::string texto = Mensagem.empty() ? " " : Mensagem;
        switch (Terminal) {
        case telaOperador:
            ExibirMensagemTEF(texto, "");
            break;
        case telaCliente:
            ExibirMensagemTEF("", texto);
            break;
        default:
            ExibirMensagemTEF(texto, texto);
        }
        return;
    }
    if (ExecucaoDesassistida(fApp.Config)) {
        // A message that holds the flow holds no one's attention here: on it goes.
        fApp.Avisar(Mensagem, false);
        return;
    }
    fInteracao.ExibirMensagemTemporizada(Mensagem, MilissegundosExibicao);
}

void TEventosTEF::OvraTEFAPI1QuandoEsperarOperacao(TOvraTEFAPIOperacaoAPI OperacaoAPI, bool& Cancelar) {
    fApp.AdicionarLinhaLog(std::string("QuandoEsperarOperacao: ") + NomeOperacaoAPI(OperacaoAPI));
    // The operator's cancel is used once: this wait asks the library to cancel, and
    // fEsperaCancelada keeps it for the end of the operation. Otherwise, only the first wait of an
    // operation moves the sale to stsAguardandoTEF and clears both flags; later waits find the
    // status already set.
    if (fCanceladoPeloOperador) {
        fCanceladoPeloOperador = false;
        Cancelar = true;
        fEsperaCancelada = true;
    } else if (fApp.Demonstracao().StatusVenda() != stsAguardandoTEF) {
        fApp.Demonstracao().SetStatusVenda(stsAguardandoTEF);
        fCanceladoPeloOperador = false;
        fEsperaCancelada = false;
    }
    fTela.ProcessarMensagens();
}

void TEventosTEF::OvraTEFAPI1QuandoExibirQRCode(const std::string& DadosQRCode) {
    TVendaDemonstracao& venda = fApp.Demonstracao();
    // A QR code arriving in any other state puts the sale back to waiting for TEF.
    if (venda.StatusVenda() != stsAguardandoTEF && venda.StatusVenda() != stsOperacaoTEF)
        venda.SetStatusVenda(stsAguardandoTEF);
    // In print mode the code goes to paper and nothing is shown, and empty data prints nothing.
    if (fApp.Config.QRCode == kQRCodeImprimir) {
        if (!DadosQRCode.empty())
            fApp.Impressao().ImprimirVia("</ce><qrcode_largura>8</qrcode_largura><qrcode>" + DadosQRCode +
                                         "</qrcode></lf>");
        return;
    }
    // Empty data hides the code only when one is showing, so that OcultarQRCode is not called
    // twice.
    if (!DadosQRCode.empty()) {
        fQRCodeVisivel = true;
        fTela.ExibirQRCode(GerarMatrizQRCode(DadosQRCode));
    } else if (fQRCodeVisivel) {
        fQRCodeVisivel = false;
        fTela.OcultarQRCode();
    }
}

void TEventosTEF::OvraTEFAPI1QuandoDetectarTransacaoPendente(TOvraTEFResp& RespostaTEF, const std::string&) {
    TPedidoMenu pedido;
    pedido.Titulo = "Transação Pendente";
    for (const auto& o : kOpcoesPendente)
        pedido.Opcoes.emplace_back(o.Texto);
    pedido.UsaTeclasDeAtalho = true;
    pedido.ExibirVoltar = false;
    std::int32_t item = 0;
    // The menu's index maps straight to kOpcoesPendente, so any index outside the table is treated
    // as no answer.
    if (fInteracao.PerguntarMenu(pedido, item) != TResultadoDialogo::OK || item < 0 ||
        item >= static_cast<std::int32_t>(std::size(kOpcoesPendente)))
        return; // nothing resolved, nothing printed: the next start asks again
    const TOvraTEFStatusTransacao status = kOpcoesPendente[item].Status;
    fApp.OvraTEFAPI1.ResolverTransacaoPendente(status);
    // Only a manual confirmation prints. The stored response found by network, NSU and Finalizacao
    // is printed when there is one; otherwise the response handed to this event is printed.
    if (status != tefstsSucessoManual)
        return;
    auto& respostas = fApp.OvraTEFAPI1.RespostasTEF();
    const int i = respostas.AcharTransacao(RespostaTEF.Rede, RespostaTEF.NSU, RespostaTEF.Finalizacao);
    fApp.Impressao().ImprimirComprovantes(i >= 0 ? respostas.Items(i) : RespostaTEF);
}

void TEventosTEF::OvraTEFAPI1QuandoFinalizarOperacao(TOvraTEFResp& RespostaTEF) {
    TOvraTEFResp& r = RespostaTEF;
    std::string resultado = r.TextoEspecialOperador;
    // The flag is read and cleared at once, so a cancel marks only this end.
    const bool cancelada = std::exchange(fEsperaCancelada, false);
    fApp.AdicionarLinhaLog("");
    fApp.AdicionarLinhaLog("");
    fApp.AdicionarLinhaLog("------ Fim da Operação ------");
    fApp.AdicionarLinhaLog(std::string("Sucesso: ") + (r.Sucesso ? "SIM" : "NÃO"));
    fApp.AdicionarLinhaLog("Resultado: " + resultado);
    // The card details are logged only when an amount was moved.
    if (r.ValorTotal > 0) {
        fApp.AdicionarLinhaLog("");
        fApp.AdicionarLinhaLog("- Rede: " + r.Rede);
        fApp.AdicionarLinhaLog("- NSU: " + r.NSU);
        fApp.AdicionarLinhaLog("- Parcelas: " + std::to_string(r.QtdParcelas) +
                               ", parcelado por: " + NomeParcelamento(r.ParceladoPor));
        fApp.AdicionarLinhaLog(std::string("- Tipo Cartão: ") + (r.Debito    ? "Debito"
                                                                 : r.Credito ? "Crédito"
                                                                             : ""));
        fApp.AdicionarLinhaLog(" - Valor: " +
                               ValorLog(r.ValorTotal, platform::UserLocaleFormats().separadorDecimal));
    }
    if (fApp.OvraTEFAPI1.Modelo() == tefApiPayGoWeb)
        fApp.AdicionarLinhaLog("- PWINFO_REQNUM: " + r.LeInformacao(50, 0).AsString());
    if (!r.Sucesso) {
        const auto resolvida = fApp.OvraTEFAPI1.PendenteResolvida();
        // There are three outcomes. If the driver already settled the pending transaction, its
        // result is appended. If the text mentions a pending transaction, the configured handling
        // is appended, or with tefpenPerguntar the text is cleared. Otherwise the library's text
        // stands.
        if (resolvida && fApp.OvraTEFAPI1.TratamentoTransacaoPendente() != tefpenPerguntar) {
            // The driver settled it already: say what was done, which for a transaction without a
            // local record is an undo whatever the setting.
            resultado += OvraStatusConfirma(*resolvida) ? "\nTransação pendente CONFIRMADA"
                                                        : "\nTransação pendente ESTORNADA";
        } else if (platform::UpperAscii(resultado).find("PENDENTE") != std::string::npos) {
            switch (fApp.OvraTEFAPI1.TratamentoTransacaoPendente()) {
            case tefpenConfirmar:
                resultado += "\nTransação será CONFIRMADA";
                break;
            case tefpenEstornar:
                resultado += "\nTransação será ESTORNADA";
                break;
            case tefpenPerguntar:
                resultado.clear();
                break;
            }
        }
        // The library may call the end of a cancelled wait anything ("TRANSACAO FINALIZADA"): the
        // operator reads first that it was the cancel asked for, then what the library said.
        if (cancelada)
            resultado = resultado.empty() ? std::string(kOperacaoCanceladaPeloOperador)
                                          : kOperacaoCanceladaPeloOperador + ("\n" + resultado);
        // The counter rises only when a box is actually shown, so an empty text after a
        // tefpenPerguntar clear counts nothing.
        if (!resultado.empty()) {
            ++fFinsComErroExibidos;
            fApp.Avisar(resultado, true);
        }
    } else if (r.Header() != "CRT" && !fApp.ModoAcao()) {
        // In the action modes GerarVinculados prints the receipts, once.
        fApp.Impressao().ImprimirTodosComprovantes();
    }
}

void TEventosTEF::OvraTEFAPI1QuandoFinalizarTransacao(TOvraTEFResp& RespostaTEF,
                                                      TOvraTEFStatusTransacao AStatus) {
    TOvraTEFResp& r = RespostaTEF;
    // Only the automatic and manual success statuses count as success; every other status is a
    // failure.
    const bool ok = AStatus == tefstsSucessoAutomatico || AStatus == tefstsSucessoManual;
    auto& pagamentos = fApp.Demonstracao().Venda().Pagamentos;
    // For a CRT, the payment is confirmed on success and cancelled on failure. For a CNC, only a
    // successful one cancels, and it cancels the payment named by NSUTransacaoCancelada. For an
    // ADM, a success that names a cancelled NSU and carries a first copy cancels the payment with
    // the response's own NSU.
    if (r.Header() == "CRT") {
        if (ok)
            pagamentos.ConfirmarPagamento(r.Rede, r.NSU, r.ValorTotal);
        else
            pagamentos.CancelarPagamento(r.Rede, r.NSU, r.ValorTotal);
    } else if (r.Header() == "CNC" && ok) {
        pagamentos.CancelarPagamento(r.Rede, r.NSUTransacaoCancelada, r.ValorTotal);
    } else if (r.Header() == "ADM" && ok && !r.NSUTransacaoCancelada.empty() &&
               !r.ImagemComprovante1aVia().empty()) {
        pagamentos.CancelarPagamento(r.Rede, r.NSU, r.ValorTotal);
    }
}

void TEventosTEF::OvraTEFAPI1QuandoPerguntarMenu(const std::string& Titulo,
                                                 const std::vector<std::string>& Opcoes,
                                                 std::int32_t& ItemSelecionado) {
    std::string linha = "QuandoPerguntarMenu: " + Titulo;
    for (const auto& o : Opcoes)
        linha += "\n" + o;
    fApp.AdicionarLinhaLog(linha);
    // With no options the menu is answered -1 without opening a dialog.
    if (Opcoes.empty()) {
        ItemSelecionado = -1;
        return;
    }
    TPedidoMenu pedido;
    pedido.Titulo = Titulo;
    pedido.Opcoes = Opcoes;
    // Shortcut keys are used only when the first option is numbered "1 - ".
    pedido.UsaTeclasDeAtalho = Opcoes.front().rfind("1 - ", 0) == 0;
    std::int32_t item = ItemSelecionado;
    // Back is answered -2 and cancel -1, while OK passes the chosen index.
    switch (fInteracao.PerguntarMenu(pedido, item)) {
    case TResultadoDialogo::OK:
        ItemSelecionado = item;
        break;
    case TResultadoDialogo::Voltar:
        ItemSelecionado = -2;
        break;
    case TResultadoDialogo::Cancelar:
        ItemSelecionado = -1;
        break;
    }
}

void TEventosTEF::OvraTEFAPI1QuandoPerguntarCampo(const TOvraTEFAPIDefinicaoCampo& DefinicaoCampo,
                                                  std::string& Resposta, bool& Validado, bool& Cancelado) {
    fApp.AdicionarLinhaLog("QuandoPerguntarCampo: " + DefinicaoCampo.TituloPergunta);
    TPedidoCampo pedido = PedidoCampoTEF(DefinicaoCampo);
    // The driver hands the entering answer in Resposta when it has one.
    if (!Resposta.empty() && pedido.ValorInicial.empty())
        pedido.ValorInicial = Resposta;
    std::string resposta;
    // Any result other than OK counts as cancelled. Validado is always false, and Resposta is
    // overwritten with whatever the dialog left, even on cancel.
    Cancelado = fInteracao.PerguntarCampo(pedido, resposta) != TResultadoDialogo::OK;
    Validado = false;
    Resposta = resposta;
}
