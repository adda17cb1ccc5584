#pragma once

// The mode actions ("ativar", "admin", "venda") and the caller's answer: the exit code, the result
// file and the log copy in "tmp", the receipts and the confirmation after them, the caller's
// identifier as a retry key, and the start's error shown or refused.

#include "Interacao.h"
#include "LinhaDeComando.h"
#include "TelaPrincipal.h"

#include "tef/OvraTEFAPI.h"

#include <exception>
#include <optional>
#include <string>

class TQuendoApp;

// A line for the caller on standard error ("quendo: " + the text), at once: the run may end right
// after it.
void DizerNoErroPadrao(const std::string& texto);

class TAcoesModo {
public:
    TAcoesModo(TQuendoApp& app, TInteracao& interacao, TTelaPrincipal& tela);
    TAcoesModo(const TAcoesModo&) = delete;
    TAcoesModo& operator=(const TAcoesModo&) = delete;

    // The run's outcome: the action's success and the caller's exit code.
    bool SucessoOperacao = false;
    int CodigoSaida = kSaidaSucesso;

    // The mode's action, run once by the start timer; closes the window at the end. After an error
    // at start the action runs nothing (exit code 11, the reason on standard error, the "ERR" result
    // line in "admin" and "venda").
    void ExecutarAcaoDoModo();
    // "config", once the window shows: the start's error in an error box, so the operator knows what
    // to mend.
    void AvisarErroInicio();
    // The result file and the log copy in "tmp", the receipts, and the confirmation of this run's
    // response when it is still pending. `r` null: no response of this run.
    void GerarVinculados(TOvraTEFResp* r);
    // The payment of "venda" is about to go out under `transacao`: the caller's request is recorded
    // durably first, so that a retry after a crash settles it instead of charging again.
    void GravarPedidoEmCurso(const std::string& transacao);

private:
    void RecusarAcao();
    void AcaoAtivar();
    void AcaoVenda();
    void AcaoAdmin();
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
    // A receipt failed to print: the reason in the TEF log, the log copy and standard error.
    void ComprovantesNaoImpressos(const std::exception& e);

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
    void LiberarPedido();
    // The stored payment of an earlier run's request, when the host holds it charged (confirmed, or
    // approved and still waiting for its confirmation); null when it is not charged.
    TOvraTEFResp* PagamentoDoPedido(const TPedidoEmCurso& pedido);

    TQuendoApp& fApp;
    TInteracao& fInteracao;
    TTelaPrincipal& fTela;
    // This run wrote the caller's result file.
    bool fResultadoGravado = false;
    // The transaction identifier of the request this run recorded, when it recorded one.
    std::string fPedidoDestaExecucao;
};
