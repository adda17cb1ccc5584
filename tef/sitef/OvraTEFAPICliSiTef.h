#pragma once

// The TEF API driver over the SiTef client library: every operation is one run of a SiTef function,
// whose dialogue of commands the driver turns into the TEF API events; transactions are confirmed or
// undone through the library's finalisation.

#include "OvraTEFCliSiTefComum.h"
#include "platform/Clock.h"
#include "tef/OvraTEFAPI.h"

#include <cstdint>
#include <memory>
#include <string>

class TOvraTEFAPIClassCliSiTef : public TOvraTEFAPIClass {
public:
    explicit TOvraTEFAPIClassCliSiTef(TOvraTEFAPI* AOwner);
    ~TOvraTEFAPIClassCliSiTef() override;

    std::string ClassName() const override { return "TOvraTEFAPIClassCliSiTef"; }

    TOvraTEFCliSiTefAPI& TEFCliSiTefAPI() { return *fpTEFCliSiTefAPI; }
    const std::string& PathDLL() const { return fpTEFCliSiTefAPI->PathDLL(); }
    void SetPathDLL(const std::string& pasta) { fpTEFCliSiTefAPI->SetPathDLL(pasta); }

    std::int32_t OperacaoCancelamento = 200;
    std::string PinPadChaveAcesso;
    std::string PinPadIdentificador;
    TOvraTEFParametros ParamAdicConfig;
    TOvraTEFParametros ParamAdicFuncao;
    TOvraTEFParametros ParamAdicFinalizacao;
    TOvraTEFParametros RespostasPorTipo;

    bool IniciouRequisicao() const { return fpIniciouRequisicao; }
    std::int32_t UltimoRetornoAPI() const { return fpUltimoRetornoAPI; }

    // The fiscal date and time come from here; the program's clock when none is set.
    void SetRelogio(platform::Clock* relogio) { fpRelogio = relogio; }

    void Inicializar() override;
    void DesInicializar() override;
    void IniciarMetodoOperacao(TOvraTEFAPIMetodo Metodo) override;
    void ConcluirOperacao() override;
    void ResolverOperacoesInterrompidas() override;
    void InterpretarDadosDaTransacao() override;
    bool EfetuarPagamento(platform::Currency ValorPagto, TOvraTEFModalidadePagamento Modalidade,
                          TOvraTEFTiposCartao CartoesAceitos, TOvraTEFModalidadeFinanciamento Financiamento,
                          std::uint8_t Parcelas, platform::TDateTime DataPreDatado) override;
    bool EfetuarAdministrativa(TOvraTEFOperacao OperacaoAdm) override;
    bool EfetuarAdministrativa(const std::string& CodOperacaoAdm) override;
    bool CancelarTransacao(const std::string& NSU, const std::string& CodigoAutorizacaoTransacao,
                           platform::TDateTime DataHoraTransacao, double Valor,
                           const std::string& CodigoFinalizacao, const std::string& Rede) override;
    void FinalizarTransacao(const std::string& Rede, const std::string& NSU,
                            const std::string& CodigoFinalizacao, TOvraTEFStatusTransacao AStatus) override;
    void ResolverTransacaoPendente(TOvraTEFStatusTransacao AStatus) override;
    void AbortarTransacaoEmAndamento() override;
    void ExibirMensagemPinPad(const std::string& MsgPinPad) override;
    std::string ObterDadoPinPad(TOvraTEFAPIDadoPinPad TipoDado, std::int16_t TimeOut) override;

    // One run of a SiTef function: start, dialogue; true when the library ended it with 0.
    bool ExecutarFuncaoSiTef(std::int32_t Funcao, double Valor);

private:
    // What a finalisation needs to know of the transaction it finalises: its own kind, date and NSU.
    struct Finalizada {
        std::string documento;
        bool cancelamento = false;
        platform::TDateTime dataHora;
        std::string nsu;
    };

    void IniciarFuncaoSiTef(std::int32_t Funcao, double Valor);
    void ContinuarFuncaoSiTef();
    void FinalizarFuncaoSiTef(bool Confirma, const Finalizada& transacao);
    // The local record of a function sent to the host, written durably before it goes: a run that
    // dies before the function's response is stored leaves it for the next start, which undoes the
    // function at the host. Raises when it cannot be written, and then nothing is sent.
    void RegistrarFuncao(std::int32_t Funcao, const std::string& valor, const std::string& documento,
                         const std::string& data, const std::string& hora);
    // Once the operation's end is settled, the stored response (or the outcome) stands for itself.
    void ApagarRegistro();
    void DesfazerAbandonada();
    // Logs and makes the library's finalisation call, the one way every path here finalises.
    void ChamarFinalizacao(bool confirmar, const std::string& documento, const std::string& data,
                           const std::string& hora);
    platform::Clock& Relogio() const { return fpRelogio ? *fpRelogio : platform::CurrentClock(); }

    std::unique_ptr<TOvraTEFCliSiTefAPI> fpTEFCliSiTefAPI;
    platform::Clock* fpRelogio = nullptr;
    std::int32_t fpUltimoRetornoAPI = 0;
    bool fpIniciouRequisicao = false;
    bool fpReimpressao = false;
    bool fpCancelamento = false;
    // A function ran in the operation in progress (its result says how it went).
    bool fpExecutou = false;
    std::string fpDocumentosFinalizados;
    // The record of the function in progress and the mark that ties its response to it.
    std::string fpRegistro;
    std::string fpMarcaRegistro;
    // What the function in progress was started with.
    std::string fpDocumentoInicio, fpDataInicio, fpHoraInicio;
};
