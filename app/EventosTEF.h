#pragma once

// The TEF component's events: the log lines, the messages and their panels, the waits and the
// operator's cancel, the QR code, the menus and fields the library asks, the pending transaction
// found at start, and the ends of operations and transactions.

#include "Interacao.h"
#include "TelaPrincipal.h"

#include "tef/OvraTEFAPI.h"

#include <cstdint>
#include <string>
#include <vector>

class TQuendoApp;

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

class TEventosTEF {
public:
    // Wires the component's events, each through the application's guard: an error in a handler is
    // logged, never thrown back into the running TEF operation, and a prompt whose handler failed
    // answers as cancelled.
    TEventosTEF(TQuendoApp& app, TInteracao& interacao, TTelaPrincipal& tela);
    TEventosTEF(const TEventosTEF&) = delete;
    TEventosTEF& operator=(const TEventosTEF&) = delete;

    // -- message panels
    void ExibirMensagemTEF(const std::string& operador, const std::string& cliente);
    void LimparMensagensTEF();
    const std::string& MensagemOperador() const { return fMsgOperador; }
    const std::string& MensagemCliente() const { return fMsgCliente; }

    // -- the operator's cancel: read by the next wait, which then cancels
    void PedirCancelamento() { fCanceladoPeloOperador = true; }
    void EsquecerCancelamento() { fCanceladoPeloOperador = false; }
    bool CanceladoPeloOperador() const { return fCanceladoPeloOperador; }
    // Error boxes the end of an operation has shown, so that a caller does not show the same again.
    int FinsComErroExibidos() const { return fFinsComErroExibidos; }

    // -- the events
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

private:
    TQuendoApp& fApp;
    TInteracao& fInteracao;
    TTelaPrincipal& fTela;
    bool fCanceladoPeloOperador = false;
    // The operator's cancel ended a wait of the operation running: its end says so.
    bool fEsperaCancelada = false;
    bool fQRCodeVisivel = false;
    int fFinsComErroExibidos = 0;
    std::string fMsgOperador, fMsgCliente;
};
