#pragma once

// The PayGo Web library and the transaction engine over it.
//
// TOvraTEFPGWebAPI loads the PayGo Web client library, starts it, opens transactions, feeds them
// their parameters, runs the library's execution loop to the end and collects every result; it
// confirms, undoes and resolves transactions. It knows nothing of the TEF API framework: it talks to
// its owner only through its callbacks. Only this engine calls the library.

#include "OvraTEFPayGoComum.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DynamicLibrary.h"
#include "platform/IdleTimer.h"
#include "tef/OvraTEFComum.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The library's file name on this platform.
#ifdef _WIN32
inline constexpr const char* COvraPGWebLibNome = "PGWebLib.dll";
#else
inline constexpr const char* COvraPGWebLibNome = "libPGWebLib.so";
#endif

// Oldest library version the engine works with.
inline constexpr const char* COvraPGWebLibVersaoMinima = "0004.0000.0082.0003";

// The engine's own messages, each written once.
inline constexpr const char* COvraPGWebMsgJaInicializada = "Biblioteca PGWebLib já foi inicializada";
inline constexpr const char* COvraPGWebMsgNaoInicializada = "Biblioteca PGWebLib não foi inicializada";
inline constexpr const char* COvraPGWebMsgInstalacao = "É necessário efetuar uma transação de Instalação";
inline constexpr const char* COvraPGWebMsgTransacaoIniciada = "Já foi iniciada uma Transação";
inline constexpr const char* COvraPGWebMsgTransacaoNaoIniciada = "Não foi iniciada uma Transação";
inline constexpr const char* COvraPGWebMsgSemObrigatorios = "Parâmetros obrigatórios não informados";
inline constexpr const char* COvraPGWebMsgBufferPequeno =
    "O valor da informação solicitada não cabe no Buffer alocado";
inline constexpr const char* COvraPGWebMsgIndiceInvalido =
    "O valor de uiIndex informado não corresponde a uma captura de dados deste tipo.";
inline constexpr const char* COvraPGWebMsgSemCapturaPinPad = "Não há captura de dados no PIN-pad em curso.";
inline constexpr const char* COvraPGWebMsgFalhaPinPad = "Falha na comunicação com o PIN-pad.";
inline constexpr const char* COvraPGWebMsgPinPadNaoABECS =
    "Não é possível capturar dados em um PIN-pad não ABECS";
inline constexpr const char* COvraPGWebMsgTransacaoInvalida =
    "A transação informada para confirmação não existe ou já foi confirmada anteriormente";
inline constexpr const char* COvraPGWebMsgCNPJInvalido = "SetCNPJEstabelecimento: CNPJ inválido";

// A result of the library and the message of ours that stands for it. Each call names the rows it
// knows; a result without a row is told in the library's own words.
struct TOvraTEFPGWebAPIErro {
    std::int16_t Retorno;
    const char* Mensagem;
};

// One datum the library asks for, laid out byte for byte as the library fills it.
#pragma pack(push, 1)
struct PW_GetData {
    std::uint16_t wIdentificador;
    std::uint8_t bTipoDeDado;
    char szPrompt[84];
    std::uint8_t bNumOpcoesMenu;
    char vszTextoMenu[40][41];
    char vszValorMenu[40][256];
    char szMascaraDeCaptura[41];
    std::uint8_t bTiposEntradaPermitidos;
    std::uint8_t bTamanhoMinimo;
    std::uint8_t bTamanhoMaximo;
    std::uint32_t ulValorMinimo;
    std::uint32_t ulValorMaximo;
    std::uint8_t bOcultarDadosDigitados;
    std::uint8_t bValidacaoDado;
    std::uint8_t bAceitaNulo;
    char szValorInicial[41];
    std::uint8_t bTeclasDeAtalho;
    char szMsgValidacao[84];
    char szMsgConfirmacao[84];
    char szMsgDadoMaior[84];
    char szMsgDadoMenor[84];
    std::uint8_t bCapturarDataVencCartao;
    std::uint8_t bPreenchimento1[2];
    std::uint32_t ulTipoEntradaCartao;
    std::uint8_t bItemInicial;
    std::uint8_t bNumeroCapturas;
    char szMsgPrevia[84];
    std::uint8_t bTipoEntradaCodigoBarras;
    std::uint8_t bOmiteMsgAlerta;
    std::uint8_t bIniciaPelaEsquerda;
    std::uint8_t bNotificarCancelamento;
    std::uint8_t bAlinhaPelaDireita;
    std::uint8_t bPreenchimento2;
};
#pragma pack(pop)
static_assert(sizeof(PW_GetData) == 12500);
static_assert(offsetof(PW_GetData, vszValorMenu) == 1728);
static_assert(offsetof(PW_GetData, szMascaraDeCaptura) == 11968);
static_assert(offsetof(PW_GetData, ulValorMinimo) == 12012);
static_assert(offsetof(PW_GetData, szValorInicial) == 12023);
static_assert(offsetof(PW_GetData, szMsgPrevia) == 12410);
static_assert(offsetof(PW_GetData, bAlinhaPelaDireita) == 12498);

// A text field of a capture record: up to its NUL, never past its capacity (the library may fill it
// to the brim), out of the single-byte code page.
template <std::size_t N> std::string OvraPWTexto(const char (&campo)[N]) {
    std::size_t n = 0;
    while (n < N && campo[n] != '\0')
        ++n;
    return platform::AnsiToUtf8(std::string_view(campo, n));
}

// The library's entry points.
using TPW_iInit = std::int16_t(OVRA_VENDOR_CALL*)(const char* pszWorkingDir);
using TPW_iNewTransac = std::int16_t(OVRA_VENDOR_CALL*)(std::uint8_t bOper);
using TPW_iAddParam = std::int16_t(OVRA_VENDOR_CALL*)(std::uint16_t wParam, const char* pszValue);
using TPW_iExecTransac = std::int16_t(OVRA_VENDOR_CALL*)(PW_GetData* vstParam, std::int16_t* piNumParam);
using TPW_iGetResult = std::int16_t(OVRA_VENDOR_CALL*)(std::uint16_t iInfo, char* pszData,
                                                       std::uint32_t ulDataSize);
using TPW_iConfirmation = std::int16_t(OVRA_VENDOR_CALL*)(std::uint32_t ulStatus, const char* pszReqNum,
                                                          const char* pszLocRef, const char* pszExtRef,
                                                          const char* pszVirtMerch, const char* pszAuthSyst);
using TPW_iSemArgumentos = std::int16_t(OVRA_VENDOR_CALL*)();
using TPW_iPPEventLoop = std::int16_t(OVRA_VENDOR_CALL*)(char* pszDisplay, std::uint32_t ulDisplaySize);
using TPW_iPPIndice = std::int16_t(OVRA_VENDOR_CALL*)(std::uint16_t uiIndex);
using TPW_iPPDisplay = std::int16_t(OVRA_VENDOR_CALL*)(const char* pszMsg);
using TPW_iPPGetUserData = std::int16_t(OVRA_VENDOR_CALL*)(std::uint16_t uiMessageId, std::uint8_t bMinLen,
                                                           std::uint8_t bMaxLen, std::int16_t iToutSec,
                                                           char* pszData);
using TPW_iPPCommTest = std::int16_t(OVRA_VENDOR_CALL*)(char* pszMsg, std::int16_t iSize,
                                                        std::uint8_t* pbPresent);

// Where a QR code is shown.
enum TOvraTEFPGWebAPIExibicaoQRCode : int {
    qreNaoSuportado,
    qreAuto,
    qreExibirNoPinPad,
    qreExibirNoCheckOut
};

// Which display a message is for.
enum TOvraTEFPGWebAPITerminalMensagem : int { tmTodas, tmOperador, tmCliente };

// What the PIN-pad is doing while the engine waits for it.
enum TOvraTEFPGWebAPIOperacaoPinPad : int {
    ppGetCard,
    ppGetPIN,
    ppGetData,
    ppGoOnChip,
    ppFinishChip,
    ppConfirmData,
    ppGenericCMD,
    ppDataConfirmation,
    ppDisplay,
    ppGetUserData,
    ppWaitEvent,
    ppRemoveCard,
    ppGetPINBlock,
    ppTestKey,
    ppLerQRCode
};

std::string TerminalMensagemParaString(TOvraTEFPGWebAPITerminalMensagem terminal);
std::string OperacaoPinPadParaString(TOvraTEFPGWebAPIOperacaoPinPad operacao);

// What OnObtemCampo is asked to capture.
struct TOvraTEFPGWebAPIDefinicaoCampo {
    std::string Titulo;
    std::string MascaraDeCaptura;
    std::uint8_t TiposEntradaPermitidos = 0;
    std::int32_t TamanhoMinimo = 0;
    std::int32_t TamanhoMaximo = 0;
    std::uint32_t ValorMinimo = 0;
    std::uint32_t ValorMaximo = 0;
    bool OcultarDadosDigitados = false;
    std::uint8_t ValidacaoDado = 0; // a PWVAL code, or 100 manager's password, 101 technical password
    bool AceitaNulo = false;
    std::string ValorInicial;
    bool bTeclasDeAtalho = false;
    std::string MsgValidacao;
    std::string MsgConfirmacao;
    std::string MsgDadoMaior;
    std::string MsgDadoMenor;
    std::uint8_t TipoEntradaCodigoBarras = 0;
    bool OmiteMsgAlerta = false;
};

// The definition OnObtemCampo receives for a record: texts trimmed, flags true when their byte is 1,
// codes out of range brought back into it, and the two password prompts forced to a hidden field.
TOvraTEFPGWebAPIDefinicaoCampo OvraDefinicaoCampo(const PW_GetData& registro);

// Checks an answer against its field's rule (ValidacaoDado and, for numbers, the limits); the
// checks that work on the digits leave only the digits in the answer. Empty when it passes;
// otherwise the field's own message, or a message of ours when the library gave none, so that a
// refused answer is never let through for want of words. `anoAtual` gives a two-digit year its
// century.
std::string OvraValidarRespostaCampo(const TOvraTEFPGWebAPIDefinicaoCampo& definicao, std::string& resposta,
                                     int anoAtual);

// How much of a datum the log may show: all of it; a card number's first six and last four digits;
// or, for a secret (a password, an expiry, a security code), only its length.
using TOvraTEFPGWebAPISigilo = TOvraTEFSigilo;

// What a capture record asks for, as far as the log goes, told by the datum itself: a hidden entry,
// a user's authentication or a month/year expiry is a secret; a card entry or a number with a check
// digit is a card number. The record's PWINFO code plays no part: the library may file any datum
// under any code.
TOvraTEFPGWebAPISigilo OvraSigiloDoRegistro(const PW_GetData& registro);

// Every failure of the engine.
class EOvraTEFPayGoWeb : public EOvraTEFErro {
public:
    using EOvraTEFErro::EOvraTEFErro;
};

// The library refused a confirmation or an undo because the host does not know the transaction,
// or has settled it already (PWRET_INVALIDTRN).
class EOvraTEFPayGoWebTransacaoInvalida : public EOvraTEFPayGoWeb {
public:
    using EOvraTEFPayGoWeb::EOvraTEFPayGoWeb;
};

using TOvraGravarLog = std::function<void(const std::string& linha, bool& tratado)>;
using TOvraTEFPGWebAPIExibeMenu =
    std::function<void(const std::string& Titulo, const std::vector<std::string>& Opcoes,
                       int& ItemSelecionado, bool& Cancelado)>;
using TOvraTEFPGWebAPIObtemCampo =
    std::function<void(const TOvraTEFPGWebAPIDefinicaoCampo& DefinicaoCampo, std::string& Resposta,
                       bool& Validado, bool& Cancelado)>;
using TOvraTEFPGWebAPIExibeMensagem = std::function<void(
    const std::string& Mensagem, TOvraTEFPGWebAPITerminalMensagem Terminal, int MilissegundosExibicao)>;
using TOvraTEFPGWebAPIAguardaPinPad =
    std::function<void(TOvraTEFPGWebAPIOperacaoPinPad OperacaoPinPad, bool& Cancelar)>;
using TOvraTEFPGWebAPIExibeQRCode = std::function<void(const std::string& Dados)>;
using TOvraTEFPGWebAPIAvaliarTransacaoPendente = std::function<void(
    std::uint32_t& Status, const std::string& pszReqNum, const std::string& pszLocRef,
    const std::string& pszExtRef, const std::string& pszVirtMerch, const std::string& pszAuthSyst)>;

// Versions compare field by field from the left ("." between fields): digits as numbers of up to
// nine digits (an empty field is 0), anything else as text. <0, 0, >0.
int OvraCompararVersoes(const std::string& a, const std::string& b);

class TOvraTEFPGWebAPI {
public:
    TOvraTEFPGWebAPI();
    virtual ~TOvraTEFPGWebAPI();
    TOvraTEFPGWebAPI(const TOvraTEFPGWebAPI&) = delete;
    TOvraTEFPGWebAPI& operator=(const TOvraTEFPGWebAPI&) = delete;

    void Inicializar();
    void DesInicializar();

    void IniciarTransacao(std::uint8_t iOPER,
                          const TOvraTEFParametros* ParametrosAdicionaisTransacao = nullptr);
    // `Oculto`: the value is a secret (a password typed in a hidden field) and never reaches the log.
    void AdicionarParametro(std::uint16_t iINFO, const std::string& AValor, bool Oculto = false);
    // `Sigilo`: how much of the value the log may show. The code keeps it until the transaction
    // ends, so that the library's own answers under it are masked alike.
    void AdicionarParametro(std::uint16_t iINFO, const std::string& AValor, TOvraTEFPGWebAPISigilo Sigilo);
    // "code=value"; a line without "=", with an empty key or with a key that is not a PWINFO code is
    // skipped.
    void AdicionarParametro(const std::string& AKeyValueStr);
    // True when the transaction ended approved. Never throws: a failure ends in false, a message to
    // the operator and the result code in DadosDaTransacao (PWINFO_RET).
    bool ExecutarTransacao();
    void ObterDadosDaTransacao();
    std::string ObterInfo(std::uint16_t iINFO);
    void FinalizarTransacao(std::uint32_t Status, const std::string& pszReqNum, const std::string& pszLocRef,
                            const std::string& pszExtRef, const std::string& pszVirtMerch,
                            const std::string& pszAuthSyst);
    void EstornarTransacaoEmAndamento();
    void TratarTransacaoPendente();
    std::int16_t AbortarTransacao();
    std::uint8_t VerificarPresencaPinPad();
    void ExibirMensagemPinPad(const std::string& MsgPinPad);
    std::string ObterDadoPinPad(std::uint16_t iMessageId, std::uint8_t MinLen, std::uint8_t MaxLen,
                                std::uint16_t TimeOutSec);
    std::string VersaoLib();

    void GravarLog(const std::string& AString, bool Traduz = false);
    std::string GetPathPGWebLib() const;
    bool GetPGWebLibAtualiza() const;
    bool SetPGWebLibPermiteAtualiza(bool PermiteAtualizacao);

    // Properties with rules.
    const std::string& PathLib() const { return fpPathLib; }
    void SetPathLib(const std::string& valor);
    const std::string& DiretorioTrabalho() const { return fpDiretorioTrabalho; }
    void SetDiretorioTrabalho(const std::string& valor);
    const std::string& SoftwareHouse() const { return fpSoftwareHouse; }
    void SetSoftwareHouse(const std::string& valor);
    const std::string& NomeAplicacao() const { return fpNomeAplicacao; }
    void SetNomeAplicacao(const std::string& valor);
    const std::string& VersaoAplicacao() const { return fpVersaoAplicacao; }
    void SetVersaoAplicacao(const std::string& valor);
    const std::string& NomeEstabelecimento() const { return fpNomeEstabelecimento; }
    void SetNomeEstabelecimento(const std::string& valor);
    const std::string& CNPJEstabelecimento() const { return fpCNPJEstabelecimento; }
    void SetCNPJEstabelecimento(const std::string& valor);
    const std::string& PontoCaptura() const { return fpPontoCaptura; }
    void SetPontoCaptura(const std::string& valor);
    const std::string& EnderecoIP() const { return fpEnderecoIP; }
    void SetEnderecoIP(const std::string& valor);
    const std::string& PortaTCP() const { return fpPortaTCP; }
    void SetPortaTCP(const std::string& valor);

    bool Carregada() const { return fpBiblioteca.Loaded(); }
    bool Inicializada() const { return fpInicializada; }
    void SetInicializada(bool valor);
    bool EmTransacao() const { return fpEmTransacao; }
    TOvraTEFParametros& DadosDaTransacao() { return fpDadosDaTransacao; }
    TOvraTEFParametros& ParametrosAdicionais() { return fpParametrosAdicionais; }
    // The library file the engine loads (or loaded).
    std::string NomeBiblioteca() const;

    // The clock and sleeper; the program's clock unless one is given (the caller keeps it).
    void SetRelogio(platform::Clock* relogio) { fpRelogio = relogio; }
    // The idle timer's way to the main thread; without one the timer's call waits for the engine's
    // next transaction instead. The caller keeps it, and it must outlive the engine.
    void SetDespacho(platform::MainThreadHandOff* despacho) { fpTimerIdle->SetHandOff(despacho); }
    platform::IdleTimer& TimerIdle() { return *fpTimerIdle; }
    platform::TDateTime ProximoIdle() const { return fpProximoIdle; }

    // Plain settings.
    bool IsDebug = false;
    bool AtualizaPGWebLibAutomaticamente = true;
    std::int32_t PortaPinPad = 0;
    bool SuportaSaque = false;
    bool SuportaDesconto = false;
    bool ImprimeViaClienteReduzida = false;
    bool SuportaViasDiferenciadas = true;
    bool UtilizaSaldoTotalVoucher = false;
    bool RemocaoCartaoPinPad = false;
    bool ExibeMensagemCheckout = true;
    TOvraTEFPGWebAPIExibicaoQRCode ExibicaoQRCode = qreAuto;
    bool ConfirmarTransacoesPendentesNoHost = true;
    bool PerguntarCartaoDigitadoAposCancelarLeitura = false;

    TOvraGravarLog OnGravarLog;
    TOvraTEFPGWebAPIExibeMenu OnExibeMenu;
    TOvraTEFPGWebAPIObtemCampo OnObtemCampo;
    TOvraTEFPGWebAPIExibeMensagem OnExibeMensagem;
    TOvraTEFPGWebAPIAguardaPinPad OnAguardaPinPad;
    TOvraTEFPGWebAPIExibeQRCode OnExibeQRCode;
    TOvraTEFPGWebAPIAvaliarTransacaoPendente OnAvaliarTransacaoPendente;

protected:
    // The capture step: serves the records the library filled and answers with a PWRET code;
    // PWRET_OK asks the execution loop to call the library again, anything else ends it.
    virtual std::int16_t ObterDados(std::span<PW_GetData> registros);

    // Logs "EOvraTEFPayGoWeb: " + the message and throws it.
    template <class E = EOvraTEFPayGoWeb> [[noreturn]] void Falhar(const std::string& mensagem) {
        GravarLog("EOvraTEFPayGoWeb: " + mensagem);
        throw E(mensagem);
    }
    // The same, but a blank message throws nothing.
    void DoException(const std::string& mensagem);
    // Raises the message of the row that names `ret`; without one, the library's result message, or
    // the code's name when the library gives none, so that a failure is never taken for a success
    // for want of words.
    [[noreturn]] void ErroDaBiblioteca(std::int16_t ret, std::span<const TOvraTEFPGWebAPIErro> erros = {});
    // Nothing for PWRET_OK; any other result as ErroDaBiblioteca.
    void VerificarRetorno(std::int16_t ret, std::span<const TOvraTEFPGWebAPIErro> erros = {});
    // The message of the row that names `ret`; null when none does.
    static const char* MensagemDoRetorno(std::span<const TOvraTEFPGWebAPIErro> erros, std::int16_t ret);
    // Logs the call, makes it and logs its result.
    template <class F> std::int16_t Chamar(const std::string& chamada, F&& funcao) {
        GravarLog(chamada);
        const std::int16_t ret = funcao();
        GravarLog("  " + PWRETParaString(ret));
        return ret;
    }
    void ExibirMensagem(std::string mensagem, TOvraTEFPGWebAPITerminalMensagem terminal, int milissegundos);
    void AguardarPinPad(TOvraTEFPGWebAPIOperacaoPinPad operacao, bool& cancelar);
    void ExibirQRCode(const std::string& dados);
    // A value as it may be logged: secrets masked, by the code's own secrecy or the datum's
    // (`sigilo`), whichever hides more.
    std::string ValorParaLog(std::uint16_t iINFO, const std::string& valor,
                             TOvraTEFPGWebAPISigilo sigilo = sgNenhum) const;
    platform::Clock& Relogio() const { return fpRelogio ? *fpRelogio : platform::CurrentClock(); }

    std::string fpUltimoQRCode;
    bool fpPinPadUsado = false;

private:
    // The library's entry points; the optional ones are null when the library lacks them.
    struct Funcoes {
        TPW_iInit PW_iInit = nullptr;
        TPW_iNewTransac PW_iNewTransac = nullptr;
        TPW_iAddParam PW_iAddParam = nullptr;
        TPW_iExecTransac PW_iExecTransac = nullptr;
        TPW_iGetResult PW_iGetResult = nullptr;
        TPW_iConfirmation PW_iConfirmation = nullptr;
        TPW_iSemArgumentos PW_iIdleProc = nullptr;
        TPW_iPPEventLoop PW_iPPEventLoop = nullptr;
        TPW_iSemArgumentos PW_iPPAbort = nullptr;
        TPW_iSemArgumentos PW_iPPRemoveCard = nullptr;
        TPW_iPPIndice PW_iPPGetCard = nullptr;
        TPW_iPPIndice PW_iPPGetPIN = nullptr;
        TPW_iPPIndice PW_iPPGetData = nullptr;
        TPW_iPPIndice PW_iPPGoOnChip = nullptr;
        TPW_iPPIndice PW_iPPFinishChip = nullptr;
        TPW_iPPIndice PW_iPPConfirmData = nullptr;
        TPW_iPPIndice PW_iPPGenericCMD = nullptr;
        TPW_iPPDisplay PW_iPPDisplay = nullptr;
        TPW_iPPGetUserData PW_iPPGetUserData = nullptr;
        void* PW_iGetOperations = nullptr;
        void* PW_iPPWaitEvent = nullptr;
        void* PW_iTransactionInquiry = nullptr;
        // Optional.
        TPW_iPPIndice PW_iPPDataConfirmation = nullptr;
        TPW_iPPIndice PW_iPPTestKey = nullptr;
        TPW_iPPCommTest PW_iPPCommTest = nullptr;
        TPW_iSemArgumentos PW_End = nullptr;
        void* PW_iGetOperationsEx = nullptr;
        void* PW_iPPGetPINBlock = nullptr;
        void* PW_iWaitConfirmation = nullptr;
    };

    // "True" or "False", as the log writes a flag.
    // A library buffer as text: up to its NUL, never past its size, even when the library filled it
    // to the brim without one.
    static std::string DoBuffer(const char* buffer, std::size_t tamanho);
    // The wait before asking a library that has nothing yet again.
    static constexpr std::uint32_t EsperaPoll = 300;
    // The capture records the engine gives the library room for.
    static constexpr std::size_t NumRegistros = 11;

    // The parts of the capture step; each answers with a PWRET code, the field dialog with success.
    std::int16_t ServirRegistro(std::uint16_t indice, const PW_GetData& registro);
    bool PreencherDaConfiguracao(const PW_GetData& registro);
    std::int16_t CapturarMenu(const PW_GetData& registro);
    bool DialogoCampo(const PW_GetData& registro, std::string& resposta);
    std::int16_t CapturarCartao(std::uint16_t indice, const PW_GetData& registro);
    std::int16_t CapturarCartaoDigitado(const PW_GetData& registro);
    std::int16_t CapturarCodigoDeBarras(const PW_GetData& registro);
    std::int16_t OperacaoPinPad(std::uint16_t indice, TOvraTEFPGWebAPIOperacaoPinPad operacao);
    std::int16_t LacoDeEventosPinPad(TOvraTEFPGWebAPIOperacaoPinPad operacao);
    std::int16_t ExibirCheckout(const PW_GetData& registro, bool qrCode);
    void GravarLogRegistro(std::size_t indice, const PW_GetData& registro);

    void Carregar();
    void Descarregar();
    const Funcoes& Biblioteca();
    void SetEmTransacao(bool valor);
    void AdicionarDadosObrigatorios();
    // Schedules PW_iIdleProc at the time the library names (twelve digits, YYMMDDhhmmss).
    void AgendarIdle(const std::optional<std::string>& valor);
    void ExecutarIdle();
    std::string TextoDosDados(std::uint16_t iINFO) const;

    platform::DynamicLibrary fpBiblioteca;
    std::unique_ptr<Funcoes> fpFuncoes;
    std::unique_ptr<PW_GetData[]> fpRegistros;
    std::string fpPathLib;
    std::string fpDiretorioTrabalho;
    std::string fpSoftwareHouse;
    std::string fpNomeAplicacao;
    std::string fpVersaoAplicacao;
    std::string fpNomeEstabelecimento;
    std::string fpCNPJEstabelecimento;
    std::string fpPontoCaptura;
    std::string fpEnderecoIP;
    std::string fpPortaTCP;
    bool fpInicializada = false;
    bool fpEmTransacao = false;
    bool fpIdlePendente = false;
    int fpOcupado = 0;
    TOvraTEFParametros fpDadosDaTransacao;
    TOvraTEFParametros fpParametrosAdicionais;
    std::map<std::uint16_t, TOvraTEFPGWebAPISigilo> fpCodigosOcultos;
    platform::TDateTime fpProximoIdle;
    platform::Clock* fpRelogio = nullptr;
    // Last: its thread stops before anything it reaches is gone.
    std::unique_ptr<platform::IdleTimer> fpTimerIdle;
};
