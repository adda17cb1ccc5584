#pragma once

// What the TEF API shares with its drivers and the application: the settings records handed to the
// active driver, the description of a datum to capture, and the enumerations of the API. Each
// enumeration's values are numbered by their position, from 0; drivers translate them into their
// libraries' codes by that number.

#include "OvraTEFComum.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/OvraConjunto.h"
#include "platform/Text.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

enum TOvraTEFAPITipo : int { tefApiNenhum, tefApiPayGoWeb, tefApiCliSiTEF };

enum TOvraTEFAPIExibicaoQRCode : int {
    qrapiNaoSuportado,
    qrapiAuto,
    qrapiExibirPinPad,
    qrapiExibirAplicacao
};

// What the library waits for while it calls QuandoEsperarOperacao.
enum TOvraTEFAPIOperacaoAPI : int {
    opapiFluxoAPI,
    opapiAguardaUsuario,
    opapiPinPad,
    opapiPinPadLerCartao,
    opapiPinPadDigitacao,
    opapiRemoveCartao,
    opapiLeituraQRCode
};

// The screen a message is meant for.
enum TOvraTEFAPITela : int { telaTodas, telaOperador, telaCliente };

enum TOvraTEFAPITiposEntrada : int { tedApenasLeitura, tedTodos, tedNumerico, tedAlfabetico, tedAlfaNum };

enum TOvraTEFAPIValidacaoDado : int {
    valdNenhuma,
    valdNaoVazio,
    valdDigMod10,
    valdCPF,
    valdCNPJ,
    valdCPFouCNPJ,
    valdMesAno,
    valdDiaMesAno,
    valdDuplaDigitacao,
    valdSenhaGerente,
    valdSenhaLojista,
    valdSenhaTecnica
};

enum TOvraTEFAPITipoBarras : int { tbQualquer, tbDigitado, tbLeitor };

// A datum the customer types on the PIN pad. Each "Red" value is a second prompt for the datum before
// it.
enum TOvraTEFAPIDadoPinPad : int {
    dpDDD,
    dpRedDDD,
    dpFone,
    dpRedFone,
    dpDDDeFone,
    dpRedDDDeFone,
    dpCPF,
    dpRedCPF,
    dpRG,
    dpRedRG,
    dp4UltDigitos,
    dpCodSeguranca,
    dpCNPJ,
    dpRedCNPJ
};

// The kind of operation in progress.
enum TOvraTEFAPIMetodo : int { tefmtdNenhuma, tefmtdPagamento, tefmtdCancelamento, tefmtdAdministrativa };

enum TOvraTEFOperacao : int {
    tefopNenhuma,
    tefopPagamento,
    tefopAdministrativo,
    tefopTesteComunicacao,
    tefopVersao,
    tefopFechamento,
    tefopCancelamento,
    tefopReimpressao,
    tefopPrePago,
    tefopPreAutorizacao,
    tefopConsultaSaldo,
    tefopConsultaCheque,
    tefopPagamentoConta,
    tefopRelatResumido,
    tefopRelatSintetico,
    tefopRelatDetalhado
};

enum TOvraTEFModalidadePagamento : int {
    tefmpNaoDefinido,
    tefmpCartao,
    tefmpDinheiro,
    tefmpCheque,
    tefmpCarteiraVirtual
};

enum TOvraTEFTipoCartao : int {
    teftcNaoDefinido,
    teftcCredito,
    teftcDebito,
    teftcVoucher,
    teftcFrota,
    teftcPrivateLabel,
    teftcOutros
};

enum TOvraTEFModalidadeFinanciamento : int {
    tefmfNaoDefinido,
    tefmfAVista,
    tefmfParceladoEmissor,
    tefmfParceladoEstabelecimento,
    tefmfPredatado,
    tefmfCreditoEmissor
};

// The outcome handed to a finalisation: the values before tefstsErroImpressao confirm the
// transaction, the others undo it.
enum TOvraTEFStatusTransacao : int {
    tefstsSucessoAutomatico,
    tefstsSucessoManual,
    tefstsErroImpressao,
    tefstsErroDispesador,
    tefstsErroEnergia,
    tefstsErroDiverso
};

enum TOvraTEFTratamentoTransacaoPendente : int { tefpenConfirmar, tefpenEstornar, tefpenPerguntar };

enum TOvraTEFTratamentoTransacaoInicializacao : int {
    tefopiNenhum,
    tefopiProcessarPendentes,
    tefopiCancelarOuEstornar
};

// The card kinds a payment accepts.
using TOvraTEFTiposCartao = TOvraConjunto<TOvraTEFTipoCartao>;

// About the point-of-sale application, for the driver to hand to its library.
class TOvraTEFAPIDadosAutomacao {
public:
    // The three names go into fixed-size fields of the libraries: trimmed, at most 128 characters.
    const std::string& NomeSoftwareHouse() const { return fpNomeSoftwareHouse; }
    void SetNomeSoftwareHouse(std::string_view nome);
    const std::string& NomeAplicacao() const { return fpNomeAplicacao; }
    void SetNomeAplicacao(std::string_view nome);
    const std::string& VersaoAplicacao() const { return fpVersaoAplicacao; }
    void SetVersaoAplicacao(std::string_view versao);

    std::string CNPJSoftwareHouse;
    bool SuportaSaque = false;
    bool SuportaDesconto = false;
    bool ImprimeViaClienteReduzida = false;
    bool SuportaViasDiferenciadas = true;
    bool UtilizaSaldoTotalVoucher = false;
    std::int32_t MoedaISO4217 = 986; // the Brazilian real
    bool AutoAtendimento = false;

    void Assign(const TOvraTEFAPIDadosAutomacao& origem) { *this = origem; }

private:
    std::string fpNomeSoftwareHouse;
    std::string fpNomeAplicacao;
    std::string fpVersaoAplicacao;
};

// The merchant.
class TOvraTEFAPIDadosEstabelecimento {
public:
    const std::string& RazaoSocial() const { return fpRazaoSocial; }
    void SetRazaoSocial(std::string_view razaoSocial);

    std::string CNPJ;

    void Assign(const TOvraTEFAPIDadosEstabelecimento& origem) { *this = origem; }

private:
    std::string fpRazaoSocial;
};

// This terminal's place in the TEF network.
struct TOvraTEFAPIDadosTerminal {
    std::string EnderecoServidor;
    std::string CodEmpresa;
    std::string CodFilial;
    std::string CodTerminal;
    std::string Operador;
    std::string PortaPinPad;

    void Assign(const TOvraTEFAPIDadosTerminal& origem) { *this = origem; }
};

// One datum the library asks the application to capture, as QuandoPerguntarCampo receives it.
struct TOvraTEFAPIDefinicaoCampo {
    std::string TituloPergunta;
    std::string MascaraDeCaptura;
    TOvraTEFAPITiposEntrada TipoDeEntrada = tedApenasLeitura;
    std::int32_t TamanhoMinimo = 0;
    std::int32_t TamanhoMaximo = 0;
    std::uint32_t ValorMinimo = 0;
    std::uint32_t ValorMaximo = 0;
    bool OcultarDadosDigitados = false;
    TOvraTEFAPIValidacaoDado ValidacaoDado = valdNenhuma;
    std::string ValorInicial;
    std::string MsgErroDeValidacao;
    std::string MsgErroDadoMaior;
    std::string MsgErroDadoMenor;
    std::string MsgConfirmacaoDuplaDigitacao;
    TOvraTEFAPITipoBarras TipoEntradaCodigoBarras = tbQualquer;
    std::int32_t TipoCampo = 0;
};

// ---------------------------------------------------------------------------------------------
// Names of the enumeration values, as the log writes them.

const char* OvraNome(TOvraTEFAPITipo v);
const char* OvraNome(TOvraTEFAPIDadoPinPad v);
const char* OvraNome(TOvraTEFOperacao v);
const char* OvraNome(TOvraTEFModalidadePagamento v);
const char* OvraNome(TOvraTEFTipoCartao v);
const char* OvraNome(TOvraTEFModalidadeFinanciamento v);
const char* OvraNome(TOvraTEFStatusTransacao v);

// "[ teftcCredito, teftcDebito ]", or "[]" for an empty set.
std::string OvraNomes(TOvraTEFTiposCartao cartoes);

// Amounts in log lines: two decimals, "," before them and "." between thousands ("1.234,56").
std::string OvraFormatarValorLog(double valor);

// The statuses before tefstsErroImpressao confirm a transaction; the others undo it.
constexpr bool OvraStatusConfirma(TOvraTEFStatusTransacao s) {
    return s <= tefstsSucessoManual;
}

// ---------------------------------------------------------------------------------------------

// Every error of the TEF API and its drivers, raised through TOvraTEFAPIComum::DoException.
class EOvraTEFAPIErro : public EOvraTEFErro {
public:
    using EOvraTEFErro::EOvraTEFErro;
};

// The host answered that the transaction to finalise does not exist or was settled already. For a
// stored response this is an outcome, not a failure: nothing is left to send for it.
class EOvraTEFTransacaoJaResolvida : public EOvraTEFAPIErro {
public:
    using EOvraTEFAPIErro::EOvraTEFAPIErro;
};

// Raised by a driver asked to finalise what its library never finalises (a reprint): nothing went
// to the host, so no stored response may be marked as finalised for it.
class EOvraTEFNadaAFinalizar : public EOvraTEFAPIErro {
public:
    using EOvraTEFAPIErro::EOvraTEFAPIErro;
};

// The responses that still matter for the current sale, each kept as a TEF file in the working
// directory until it is finalised or the sale changes, so that a crash between the host's approval
// and the confirmation loses nothing.
class TOvraTEFAPIRespostas {
public:
    TOvraTEFAPIRespostas(TOvraTEFRespClass respClass, std::string diretorioTrabalho, bool gravarRespostas,
                         bool limparRespostasPorTransacao);

    int Count() const { return fpRespostas.Count(); }
    TOvraTEFResp& Items(int indice) { return fpRespostas[indice]; }
    const TOvraTEFResp& Items(int indice) const { return fpRespostas[indice]; }

    // Always ends with the path separator; empty means the application's folder + "tef".
    const std::string& DiretorioTrabalho() const { return fpDiretorioTrabalho; }
    TOvraTEFRespClass TEFRespClass() const { return fpTEFRespClass; }
    bool GravarRespostas() const { return fpGravarRespostas; }
    bool LimparRespostasPorTransacao() const { return fpLimparRespostasPorTransacao; }

    const std::string& IdentificadorTransacao() const { return fpIdentificadorTransacao; }
    // A new identifier starts the store afresh (files included) when clearing is on.
    void SetIdentificadorTransacao(const std::string& identificador);

    int AdicionarRespostaTEF(const TOvraTEFResp& resp);
    int AcharTransacao(const std::string& rede, const std::string& nsu,
                       const std::string& codigoFinalizacao) const;
    // Marks the transaction as finalised (third leg sent; `estorno` when it was undone) and saves it.
    void AtualizarTransacaoComTerceiraPerna(const std::string& rede, const std::string& nsu,
                                            const std::string& codigoFinalizacao, bool estorno = false);
    void AtualizarTransacaoComTerceiraPerna(TOvraTEFResp& resp, bool estorno = false);
    void GravarRespostaTEF(int indice);
    void GravarRespostaTEF(TOvraTEFResp& resp);
    void SalvarRespostasTEF();
    void ApagarRespostaTEF(int indice);
    void ApagarRespostaTEF(const TOvraTEFResp& resp);
    void LimparRespostasTEF();
    void CarregarRespostasDoDiretorioTrabalho();

    // Creates the working directory when missing; raises "Diretorio %s não existe" when it cannot.
    void VerificarDiretorioTrabalho();

    // Told about files that loading sets aside (unreadable, too large or holding no entry) and about
    // the temporaries of interrupted writes it removes.
    std::function<void(const std::string& linha)> OnGravarLog;

private:
    void SalvarNaPosicao(int indice);
    std::string NomeLivre(int indice) const;
    // Whether the file belongs to a stored response other than the one at `indice`.
    bool DeOutra(const std::string& arquivo, int indice) const;

    TOvraTEFRespostas fpRespostas;
    std::string fpDiretorioTrabalho;
    TOvraTEFRespClass fpTEFRespClass;
    std::string fpIdentificadorTransacao;
    bool fpGravarRespostas;
    bool fpLimparRespostasPorTransacao;
};

class TOvraTEFAPIComum;

// The base of every TEF driver. What it does itself is the behaviour of "no library": operations
// return false and everything else is "not implemented".
class TOvraTEFAPIComumClass {
public:
    explicit TOvraTEFAPIComumClass(TOvraTEFAPIComum* AOwner);
    virtual ~TOvraTEFAPIComumClass() = default;
    TOvraTEFAPIComumClass(const TOvraTEFAPIComumClass&) = delete;
    TOvraTEFAPIComumClass& operator=(const TOvraTEFAPIComumClass&) = delete;

    virtual std::string ClassName() const { return "TOvraTEFAPIComumClass"; }

    virtual void IniciarMetodoOperacao(TOvraTEFAPIMetodo Metodo);
    virtual void FinalizarMetodoOperacao();
    virtual void InterpretarDadosDaTransacao();
    virtual void ConcluirOperacao() {}
    virtual void Inicializar();
    virtual void DesInicializar();
    virtual void Autenticar() {}
    virtual bool EfetuarPagamento(platform::Currency ValorPagto, TOvraTEFModalidadePagamento Modalidade,
                                  TOvraTEFTiposCartao CartoesAceitos,
                                  TOvraTEFModalidadeFinanciamento Financiamento, std::uint8_t Parcelas,
                                  platform::TDateTime DataPreDatado);
    virtual bool EfetuarAdministrativa(TOvraTEFOperacao OperacaoAdm);
    virtual bool EfetuarAdministrativa(const std::string& CodOperacaoAdm);
    virtual bool CancelarTransacao(const std::string& NSU, const std::string& CodigoAutorizacaoTransacao,
                                   platform::TDateTime DataHoraTransacao, double Valor,
                                   const std::string& CodigoFinalizacao, const std::string& Rede);
    virtual void FinalizarTransacao(const std::string& Rede, const std::string& NSU,
                                    const std::string& CodigoFinalizacao, TOvraTEFStatusTransacao AStatus);
    virtual void ResolverTransacaoPendente(TOvraTEFStatusTransacao AStatus);
    virtual void AbortarTransacaoEmAndamento();
    // Runs at start, once the driver is started and the stored responses can be read, before they
    // are processed: a driver that keeps its own records of what it sent to the host settles here
    // what a run that died left behind.
    virtual void ResolverOperacoesInterrompidas() {}

    // Raises, through the component, "Método: %s \r\nnão implementado para o TEF: %s".
    [[noreturn]] void ErroMetodoNaoImplementado(const std::string& NomeMetodo);
    // Raises "IdentificadorVenda não pode ser vazio" when the sale identifier is blank.
    void VerificarIdentificadorVendaInformado();

    TOvraTEFAPIComum* fpOvraTEFAPI;
    bool Inicializado = false;
    TOvraTEFAPIMetodo OperacaoEmAndamento = tefmtdNenhuma;
    // The operation was approved, then undone because its response could not be stored: it fails.
    bool OperacaoEstornada = false;
    TOvraTEFRespClass TEFRespClass = &OvraCriarTEFResp<TOvraTEFResp>;
};

// The TEF API: settings, the stored and the last response, the log, the operation envelopes and the
// handling of pending transactions. TOvraTEFAPI adds the choice of driver and the interaction
// events.
class TOvraTEFAPIComum {
public:
    using TGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
    using TFinalizarOperacao = std::function<void(TOvraTEFResp& RespostaTEF)>;
    using TFinalizarTransacao =
        std::function<void(TOvraTEFResp& RespostaTEF, TOvraTEFStatusTransacao AStatus)>;
    using TDetectarTransacaoPendente =
        std::function<void(TOvraTEFResp& RespostaTEF, const std::string& MsgErro)>;

    TOvraTEFAPIComum();
    virtual ~TOvraTEFAPIComum();
    TOvraTEFAPIComum(const TOvraTEFAPIComum&) = delete;
    TOvraTEFAPIComum& operator=(const TOvraTEFAPIComum&) = delete;

    virtual std::string ClassName() const { return "TOvraTEFAPIComum"; }

    // -- settings
    const std::string& ArqLOG() const { return fpArqLOG; }
    void SetArqLOG(const std::string& arquivo) { fpArqLOG = platform::Trim(arquivo); }
    // Empty means the application's folder + "tef"; always ends with the path separator.
    const std::string& DiretorioTrabalho();
    void SetDiretorioTrabalho(const std::string& diretorio);
    bool GravarRespostas() const { return fpGravarRespostas; }
    void SetGravarRespostas(bool valor);
    bool LimparRespostasQuandoNovoIdentificador() const { return fpLimparRespostasQuandoNovoIdentificador; }
    void SetLimparRespostasQuandoNovoIdentificador(bool valor);
    bool ConfirmarTransacaoAutomaticamente = true;
    TOvraTEFTratamentoTransacaoPendente TratamentoTransacaoPendente() const {
        return fpTratamentoTransacaoPendente;
    }
    void SetTratamentoTransacaoPendente(TOvraTEFTratamentoTransacaoPendente valor);
    TOvraTEFTratamentoTransacaoInicializacao TratamentoTransacaoInicializacao() const {
        return fpTratamentoTransacaoInicializacao;
    }
    void SetTratamentoTransacaoInicializacao(TOvraTEFTratamentoTransacaoInicializacao valor);

    TOvraTEFAPIDadosAutomacao& DadosAutomacao() { return fpDadosAutomacao; }
    void SetDadosAutomacao(const TOvraTEFAPIDadosAutomacao& dados) { fpDadosAutomacao.Assign(dados); }
    TOvraTEFAPIDadosEstabelecimento& DadosEstabelecimento() { return fpDadosEstabelecimento; }
    void SetDadosEstabelecimento(const TOvraTEFAPIDadosEstabelecimento& dados) {
        fpDadosEstabelecimento.Assign(dados);
    }
    TOvraTEFAPIDadosTerminal& DadosTerminal() { return fpDadosTerminal; }
    void SetDadosTerminal(const TOvraTEFAPIDadosTerminal& dados) { fpDadosTerminal.Assign(dados); }

    TGravarLog QuandoGravarLog;
    TFinalizarOperacao QuandoFinalizarOperacao;
    TFinalizarTransacao QuandoFinalizarTransacao;
    TDetectarTransacaoPendente QuandoDetectarTransacaoPendente;

    // -- state
    bool Inicializado() const { return fpTEF->Inicializado; }
    void SetInicializado(bool valor);
    bool Inicializando() const { return fpInicializando; }
    bool EmTransacao() const { return fpTEF->OperacaoEmAndamento != tefmtdNenhuma; }
    TOvraTEFAPIRespostas& RespostasTEF() { return *fpRespostasTEF; }
    TOvraTEFResp& UltimaRespostaTEF() { return *fpUltimaRespostaTEF; }
    // While the working directory is being undone: the file name of the payment whose cancellation
    // is running, which the cancellation's response records (899-004).
    const std::string& PagamentoEmCancelamento() const { return fpPagamentoEmCancelamento; }
    TOvraTEFAPIComumClass& TEF() { return *fpTEF; }

    // -- operations
    virtual void Inicializar();
    virtual void DesInicializar();
    // Logs "EOvraTEFAPIErro: " + the message and raises it; a blank message does nothing.
    virtual void DoException(const std::string& AErrorMsg);
    virtual bool EfetuarAdministrativa(TOvraTEFOperacao Operacao, const std::string& IdentificadorTransacao);
    virtual bool EfetuarAdministrativa(const std::string& Operacao,
                                       const std::string& IdentificadorTransacao);
    virtual bool EfetuarPagamento(const std::string& IdentificadorTransacao, platform::Currency ValorPagto,
                                  TOvraTEFModalidadePagamento Modalidade = tefmpNaoDefinido,
                                  TOvraTEFTiposCartao CartoesAceitos = {},
                                  TOvraTEFModalidadeFinanciamento Financiamento = tefmfNaoDefinido,
                                  std::uint8_t Parcelas = 0, platform::TDateTime DataPreDatado = {});
    virtual bool CancelarTransacao(const std::string& NSU, const std::string& CodigoAutorizacaoTransacao,
                                   platform::TDateTime DataHoraTransacao, double Valor,
                                   const std::string& CodigoFinalizacao = "", const std::string& Rede = "");
    virtual void FinalizarTransacao(const std::string& Rede, const std::string& NSU,
                                    const std::string& CodigoFinalizacao,
                                    TOvraTEFStatusTransacao AStatus = tefstsSucessoAutomatico);
    virtual void FinalizarTransacao(TOvraTEFStatusTransacao AStatus = tefstsSucessoAutomatico);
    virtual void ProcessarTransacaoPendente(const std::string& MsgErro);
    virtual void ResolverTransacaoPendente(TOvraTEFStatusTransacao Status = tefstsSucessoManual);
    virtual void GravarLog(const std::string& AString);
    void AbortarTransacaoEmAndamento();

    void LimparRespostasTEF();
    void CarregarRespostasDoDiretorioTrabalho();
    void VerificarTransacoesPendentes();
    void ConfirmarTransacoesPendentes();
    void EstornarTransacoesPendentes();
    void FinalizarTransacoesPendentes(TOvraTEFStatusTransacao Status);
    void CancelarOuEstornarTransacoesDiretorioTrabalho();

    // What became of a pending transaction that the host reported during the last operation and the
    // driver settled there (undone when it had no local record, whatever the setting): the status
    // it was finalised with, for the operator's message; empty when there was none.
    std::optional<TOvraTEFStatusTransacao> PendenteResolvida() const { return fpPendenteResolvida; }
    void AnotarPendenteResolvida(TOvraTEFStatusTransacao status) { fpPendenteResolvida = status; }

protected:
    // Replaces the driver (and with it the response class) and starts afresh with the responses.
    void TrocarTEF(std::unique_ptr<TOvraTEFAPIComumClass> tef);
    // Runs before the driver starts; TOvraTEFAPI settles what the driver must see from the start.
    virtual void AntesDeIniciarTEF() {}
    // Runs after the driver and the pending transactions; TOvraTEFAPI checks its events there.
    virtual void DepoisDeIniciarTEF() {}
    // While a driver finalises a transaction, the messages it shows wait until the outcome is
    // recorded: a message that holds the flow must not stand between the host's answer and the
    // record of it. Then they are shown, or dropped when the finalisation raised.
    bool FinalizandoNoDriver() const { return fpFinalizandoNoDriver; }
    virtual void ExibirMensagensAdiadas() {}
    virtual void DescartarMensagensAdiadas() {}
    void VerificarNaoInicializado(const char* propriedade);
    void RecriarRespostas();
    [[noreturn]] void ErroEventoNaoImplementado(const char* evento);

private:
    template <typename Operacao> bool Envelope(TOvraTEFAPIMetodo metodo, Operacao&& operacao);
    // Marks a stored response as finalised and saves it. A file that cannot be written is logged
    // and left as it was: the next start finds it pending again, and the host settles it then.
    void MarcarTerceiraPerna(TOvraTEFResp& resp, bool estorno);
    // Cancels one final payment read from the working directory (`daLoja` is the component's own
    // entry of the same file, when it has one); true once the cancellation is final.
    bool CancelarPagamento(TOvraTEFResp& lida, TOvraTEFResp* daLoja);
    // The driver's finalisation of a stored transaction. The host may have had nothing left to
    // finalise (logged with the host's words), which counts as finalised; a driver that sent nothing
    // at all leaves every record as it was.
    enum class TFinalizacaoNoDriver { Feita, JaResolvida, NadaEnviado };
    TFinalizacaoNoDriver FinalizarNoDriver(const std::function<void()>& finalizar, const std::string& rede,
                                           const std::string& nsu);

    std::unique_ptr<TOvraTEFAPIComumClass> fpTEF;
    std::unique_ptr<TOvraTEFAPIRespostas> fpRespostasTEF;
    std::unique_ptr<TOvraTEFResp> fpUltimaRespostaTEF;
    std::string fpArqLOG;
    std::string fpDiretorioTrabalho;
    bool fpGravarRespostas = true;
    bool fpLimparRespostasQuandoNovoIdentificador = true;
    TOvraTEFTratamentoTransacaoPendente fpTratamentoTransacaoPendente = tefpenConfirmar;
    TOvraTEFTratamentoTransacaoInicializacao fpTratamentoTransacaoInicializacao = tefopiProcessarPendentes;
    TOvraTEFAPIDadosAutomacao fpDadosAutomacao;
    TOvraTEFAPIDadosEstabelecimento fpDadosEstabelecimento;
    TOvraTEFAPIDadosTerminal fpDadosTerminal;
    bool fpInicializando = false;
    bool fpFinalizandoNoDriver = false;
    std::optional<TOvraTEFStatusTransacao> fpPendenteResolvida;
    std::string fpPagamentoEmCancelamento;
};
