#pragma once

// The main window's logic without the window: the configuration and the two components, the mode
// actions, the handlers of the TEF events and of the prompts. It reaches a person only through
// TInteracao and shows things only through TTelaPrincipal.

#include "Interacao.h"
#include "LinhaDeComando.h"
#include "QuendoConfiguracao.h"
#include "TelaPrincipal.h"
#include "uVendaClass.h"

#include "device/OvraPortasImpressora.h"
#include "platform/IdleTimer.h"
#include "posprinter/OvraPosPrinter.h"
#include "tef/OvraTEFAPI.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The pending-transaction menu's options, in order, and the status each one passes.
struct TOpcaoPendente {
    const char* Texto;
    TOvraTEFStatusTransacao Status;
};
inline constexpr TOpcaoPendente kOpcoesPendente[] = {
    {"1 - Confirmação Manual", tefstsSucessoManual},
    {"2 - Estorno Manual", tefstsErroDiverso},
    {"3 - Estorno, Falta de Energia", tefstsErroEnergia},
    {"4 - Estorno, Erro na Impressão", tefstsErroImpressao},
    {"5 - Estorno, Erro no Dispensador", tefstsErroDispesador},
};

// The step line of the operator's cancel, and the lead of the box after a wait it ended.
inline constexpr const char* kOperacaoCanceladaPeloOperador = "Operação Cancelada Pelo Operador";

// What each sale status shows and enables, by status.
const TEstadoTelaVenda& EstadoTelaVenda(TStatusVenda status);
// "stsLivre", "stsEmPagamento", ...
const char* NomeStatusVenda(TStatusVenda status);

// Counts the TEF calls running, so that closing the window waits for them.
class EmChamada {
public:
    explicit EmChamada(int& contador) : fContador(contador) { ++fContador; }
    ~EmChamada() { --fContador; }
    EmChamada(const EmChamada&) = delete;
    EmChamada& operator=(const EmChamada&) = delete;

private:
    int& fContador;
};

// While it lives the printer takes no image from a file: for printing text that came from outside
// the program, whose tags must never make it open a file of this machine.
class SemImagensDeArquivo {
public:
    explicit SemImagensDeArquivo(TOvraPosPrinter& impressora);
    ~SemImagensDeArquivo();
    SemImagensDeArquivo(const SemImagensDeArquivo&) = delete;
    SemImagensDeArquivo& operator=(const SemImagensDeArquivo&) = delete;

private:
    TOvraPosPrinter& fImpressora;
    bool fAntes;
};

// The amount boxes of the operation page.
enum class TCampoValor { ValorInicial, Desconto, Acrescimo };

class TQuendoApp {
public:
    // `arquivoConfiguracao`: "Quendo.ini" in the current folder; `arquivoVenda`: "Venda.ini" beside
    // the program. The hand-off (may be null) takes the PayGo Web library's idle call to the main
    // thread; it must outlive this object.
    TQuendoApp(TInteracao& interacao, TTelaPrincipal& tela, TArgumentos argumentos,
               std::string arquivoConfiguracao, std::string arquivoVenda,
               platform::MainThreadHandOff* despacho = nullptr);
    ~TQuendoApp();
    TQuendoApp(const TQuendoApp&) = delete;
    TQuendoApp& operator=(const TQuendoApp&) = delete;

    const TArgumentos& Argumentos() const { return fArgumentos; }
    const std::string& ModoExecucao() const { return fArgumentos.ModoExecucao; }
    bool ModoConfig() const { return ModoExecucao() == "config"; }
    // "ativar", "admin" or "venda": the window runs the mode's action 300 ms after it shows.
    bool ModoAcao() const;

    TQuendoConfiguracao Config;
    const std::string& NomeArquivoConfiguracao() const { return fArquivoConfiguracao; }
    TOvraTEFAPI OvraTEFAPI1;
    TOvraPosPrinter OvraPosPrinter1;
    TVenda& Venda() { return *FVenda; }

    bool SucessoOperacao = false;
    int CodigoSaida = kSaidaSucesso;

    // -- services of the window
    // A modal OK box, or standard error when trace boxes are off.
    void ExibirRastro(const std::string& texto);
    void AdicionarLinhaLog(const std::string& linha);
    // Four lines in the log area: blank, the error's class between stars, the message, blank.
    // A box that only informs (an error, `erro`, or a notice): shown and waited for, or, with no one
    // at the screen, written to standard error and the log area.
    void Avisar(const std::string& texto, bool erro);
    void TratarExcecao(const std::exception& e);
    void TratarExcecao(const std::exception_ptr& e);
    // Runs `f`; whatever it raises goes to TratarExcecao. Every slot, timer and event of the window
    // goes through here, so no error crosses the toolkit.
    void Guardado(const std::function<void()>& f) noexcept;
    // Waits while the window stays responsive.
    void Aguardar(std::uint32_t milissegundos);

    // -- configuration and set-up
    void LerConfiguracao();
    void GravarConfiguracao();
    void ConfigurarTEF();
    void AtivarTEF();
    void ConfigurarPosPrinter();

    // "config", once the window shows: the start's error in an error box, so the operator knows what
    // to mend.
    void AvisarErroInicio();

    // -- the mode's action, run once by the start timer; closes the window at the end. After an error
    // at start the action runs nothing (exit code 11, the reason on standard error, the "ERR" result
    // line in "admin" and "venda").
    void ExecutarAcaoDoModo();
    // A TEF call is running: closing the window must not end the program now.
    bool EmOperacaoTEF() const { return fChamadasTEF > 0; }
    // The operator asked to close during a TEF call: a cancel request for the running wait.
    void PedirFechamento();

    // -- status and the operation button
    TStatusVenda StatusVenda() const { return fStatus; }
    void SetStatusVenda(TStatusVenda status);
    TTipoBotaoOperacao TipoBotaoOperacao() const { return fTipoBotao; }
    void SetTipoBotaoOperacao(TTipoBotaoOperacao tipo);
    // The operation button's click (also Esc while it shows).
    void ClicarBotaoOperacao();
    bool CanceladoPeloOperador() const { return fCanceladoPeloOperador; }

    // -- message panels
    void ExibirMensagemTEF(const std::string& operador, const std::string& cliente);
    void LimparMensagensTEF();
    const std::string& MensagemOperador() const { return fMsgOperador; }
    const std::string& MensagemCliente() const { return fMsgCliente; }

    // -- the TEF events
    void OvraTEFAPI1QuandoGravarLog(const std::string& ALogLine, bool& Tratado);
    void OvraTEFAPI1QuandoExibirMensagem(const std::string& Mensagem, TOvraTEFAPITela Terminal,
                                         std::int32_t MilissegundosExibicao);
    void OvraTEFAPI1QuandoEsperarOperacao(TOvraTEFAPIOperacaoAPI OperacaoAPI, bool& Cancelar);
    void OvraTEFAPI1QuandoExibirQRCode(const std::string& DadosQRCode);
    void OvraTEFAPI1QuandoDetectarTransacaoPendente(TOvraTEFResp& RespostaTEF, const std::string& MsgErro);
    void OvraTEFAPI1QuandoFinalizarOperacao(TOvraTEFResp& RespostaTEF);
    void OvraTEFAPI1QuandoFinalizarTransacao(TOvraTEFResp& RespostaTEF, TOvraTEFStatusTransacao AStatus);
    void OvraTEFAPI1QuandoPerguntarMenu(const std::string& Titulo, const std::vector<std::string>& Opcoes,
                                        std::int32_t& ItemSelecionado);
    void OvraTEFAPI1QuandoPerguntarCampo(const TOvraTEFAPIDefinicaoCampo& DefinicaoCampo,
                                         std::string& Resposta, bool& Validado, bool& Cancelado);

    // -- the operation page and the demonstration sale
    // Saves the configuration, activates the printer (an error is only logged) and the TEF API.
    void Ativar();
    void Desativar();
    // The page switch's halves; the window shows the page once these return.
    void IrParaOperacaoTEF();
    void IrParaConfiguracao();
    // A box's text typed by the operator: what the box shows now ("1,23" after "123").
    std::string DigitarValor(TCampoValor campo, const std::string& texto);
    // "Pagamentos": the sale goes to payment and the add-payment dialog opens.
    void ClicarPagamentos();
    // "Incluir": the add-payment dialog; "Gravar" adds the payment.
    void ClicarIncluir();
    // "Excluir" on grid row `linhaGrade` (0 is the header row).
    void ClicarExcluir(int linhaGrade);
    void ClicarAdministrativo() { OperacaoAdministrativa(); }
    // A payment of the type `Indice` ("01".."99"); "02" to "05" go through the TEF API. In "venda"
    // mode the step only sets SucessoOperacao; otherwise an approved payment joins the sale, which
    // ends once it is paid.
    void AdicionarPagamento(const std::string& Indice, double AValor);
    void ExcluirPagamento(int i);
    void CancelarVenda();
    void FinalizarVenda();
    void IniciarOperacao();
    // The stored TEF response of payment `i`, or null.
    TOvraTEFResp* AcharRespostaDoPagamento(int i);
    void AtualizarCaixaLivreNaInterface();
    void AtualizarVendaNaInterface();
    void AtualizarPagamentosVendaNaInterface();
    void AtualizarTotaisVendaNaInterface();
    // "Simular Erro Docto Fiscal".
    bool SimularErroDoctoFiscal = false;

    // -- test buttons
    // "Testar TEF": the communication test; the TEF API is left as it was found.
    void TestarTEF();
    // "Testar": the printer's test page.
    void TestarPosPrinter();
    // The port list: the ports found (serial, parallel, USB, spooler, Bluetooth), then three examples.
    std::vector<TOvraPortaImpressora> AcharPortasImpressora();
    void MensagemPinPad();
    void SolicitarCPF();
    // The file the "..." button beside the TEF log's name opens: a name with a folder in it as it
    // is, a bare name beside the program.
    std::string CaminhoArquivoLog(const std::string& texto) const;
    // "Imprimir": prints the print-out area's text again.
    void ImprimirSaida(const std::string& texto);

    // -- receipts and the caller's result
    // Shows the text in the print-out area and, with the printer active, prints it.
    void EnviarParaImpressao(const std::string& texto);
    // Clears the print-out area and the preview of what the printer was sent.
    void LimparImpressao();
    void ImprimirVia(const std::string& texto);
    bool ImprimirViaCliente();
    void ImprimirComprovantes(TOvraTEFResp& resposta);
    void ImprimirTodosComprovantes();
    void AtivarPosPrinter();
    // The result file and the log copy in "tmp", the receipts, and the confirmation of this run's
    // response when it is still pending. `r` null: no response of this run.
    void GerarVinculados(TOvraTEFResp* r);
    // The log area's text, lines separated by CR LF.
    std::string TextoLog() const;

private:
    void RecusarAcao();
    void AcaoAtivar();
    void AcaoVenda();
    void AcaoAdmin();
    // The administrative operation, as the "Administrativo" button runs it.
    void OperacaoAdministrativa();
    // Removes an earlier run's result file and log copy, so that they are never read as this run's.
    void RemoverResultadosAntigos();
    void GravarArquivosResultado(TOvraTEFResp* r);
    void GravarCopiaLog();
    // The caller's answer must be writable before anything reaches the host: a payment approved and
    // then left unanswered would be charged with nobody told. Raises with the system's reason.
    void VerificarResultadoGravavel();
    // The stored response of `r`'s transaction when it still waits for its confirmation; null else.
    TOvraTEFResp* PendenteDestaExecucao(const TOvraTEFResp* r);
    // A failure of an action mode: the log area, standard error, and (when this run wrote no answer
    // yet) the "ERR" answer with the log copy that holds the reason.
    void FalhaDaAcao(const std::exception& e);

    // The caller's request in progress, "tmp/tef_<code>_<id>.pedido": its amount in cents and the
    // transaction identifier its payment went out under. Written durably before the payment reaches
    // the host and removed when the run ends normally, so a request found there is one whose run
    // died: the caller's retry of the same code and identifier settles that payment instead of
    // charging again.
    struct TPedidoEmCurso {
        long long Centavos = 0;
        std::string Transacao;
    };
    std::string ArquivoPedido() const;
    std::optional<TPedidoEmCurso> LerPedidoEmCurso() const;
    void GravarPedidoEmCurso(const std::string& transacao);
    void LiberarPedido();
    // The stored payment of an earlier run's request, when the host holds it charged (confirmed, or
    // approved and still waiting for its confirmation); null when it is not charged.
    TOvraTEFResp* PagamentoDoPedido(const TPedidoEmCurso& pedido);
    // A receipt failed to print: the reason in the TEF log, the log copy and standard error.
    void ComprovantesNaoImpressos(const std::exception& e);
    // The next operation number: the sale file's, plus one (after the largest, 1), saved at once so
    // that every run uses its own transaction identifier.
    std::string NovoIdentificadorTransacao();
    // The payment recorded in the sale from this run's response.
    void RegistrarPagamento(const std::string& Indice, double AValor, bool tef);
    // "config": the bytes the printer component hands its device join the preview's paper.
    void AcrescentarAoPreview(const std::string& bytes);

    TInteracao& fInteracao;
    TTelaPrincipal& fTela;
    TArgumentos fArgumentos;
    std::string fArquivoConfiguracao;
    platform::MainThreadHandOff* fDespacho;
    std::unique_ptr<TVenda> FVenda;
    TStatusVenda fStatus = stsFinalizada;
    // Hidden at start, so that the first TEF wait shows the button and Esc can cancel that wait too.
    TTipoBotaoOperacao fTipoBotao = bopNaoExibir;
    bool fCanceladoPeloOperador = false;
    // The operator's cancel ended a wait of the operation running: its end says so.
    bool fEsperaCancelada = false;
    bool fQRCodeVisivel = false;
    int fChamadasTEF = 0;
    // Error boxes the end of an operation has shown, so that a caller does not show the same again.
    int fFinsComErroExibidos = 0;
    // EfetuarPagamento ran in this process: UltimaRespostaTEF is this run's answer.
    bool fRespostaDestaExecucao = false;
    // This run wrote the caller's result file.
    bool fResultadoGravado = false;
    // The transaction identifier of the request this run recorded, when it recorded one.
    std::string fPedidoDestaExecucao;
    // Why the configuration could not be used at start; empty when it could.
    std::string fErroInicio;
    std::vector<std::string> fLinhasLog;
    // What the printer was sent since the print-out area was cleared, as the device got it.
    std::string fBytesPreview;
    std::string fMsgOperador, fMsgCliente;
};
