#pragma once

// The SiTef client library and what its answers mean: the binding that loads the library and calls
// its entry points, the messages of its result codes, and the response class that stores the fields
// its dialogue delivers and rebuilds the response from them. Only the binding calls the library.

#include "platform/DynamicLibrary.h"
#include "tef/OvraTEFComum.h"
#include "tef/OvraTEFSigilo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The library's file name on this platform.
#ifdef _WIN32
inline constexpr const char* COvraCliSiTefLibNome = "CliSiTef32I.dll";
#else
inline constexpr const char* COvraCliSiTefLibNome = "libCliSiTef.so";
#endif

// The dialogue's buffer: commands arrive in it, answers go back in it.
inline constexpr std::int32_t COvraCliSiTefTamanhoBuffer = 20001;
// The library's result while its dialogue goes on.
inline constexpr std::int32_t COvraCliSiTefContinua = 10000;
// Our own result for a function the operator or a handler aborted.
inline constexpr std::int32_t COvraCliSiTefAbortada = -10000;
// The sequence of the internal key (899) that ties a stored response to the local record of the
// function that produced it.
inline constexpr std::int32_t COvraCliSiTefChaveRegistro = 105;

// The library's entry points.
using TConfiguraIntSiTefInterativoEx = std::int32_t(OVRA_VENDOR_CALL*)(const char* pEnderecoIP,
                                                                       const char* pCodigoLoja,
                                                                       const char* pNumeroTerminal,
                                                                       std::int16_t ConfiguraResultado,
                                                                       const char* pParametrosAdicionais);
using TIniciaFuncaoSiTefInterativo = std::int32_t(OVRA_VENDOR_CALL*)(
    std::int32_t Modalidade, const char* pValor, const char* pNumeroCuponFiscal, const char* pDataFiscal,
    const char* pHorario, const char* pOperador, const char* pParamAdic);
using TContinuaFuncaoSiTefInterativo = std::int32_t(OVRA_VENDOR_CALL*)(
    std::int16_t* pProximoComando, std::int32_t* pTipoCampo, std::int16_t* pTamanhoMinimo,
    std::int16_t* pTamanhoMaximo, char* pBuffer, std::int32_t TamMaxBuffer, std::int32_t ContinuaNavegacao);
using TFinalizaFuncaoSiTefInterativo = void(OVRA_VENDOR_CALL*)(std::int16_t pConfirma,
                                                               const char* pNumeroCuponFiscal,
                                                               const char* pDataFiscal, const char* pHorario,
                                                               const char* pParamAdic);
using TEscreveMensagemPermanentePinPad = std::int32_t(OVRA_VENDOR_CALL*)(const char* Mensagem);
using TObtemDadoPinPadDiretoEx = std::int32_t(OVRA_VENDOR_CALL*)(const char* ChaveAcesso,
                                                                 const char* Identificador,
                                                                 const char* Entrada, char* Saida);

// The binding. Switching it on loads the library and resolves every entry point; a missing one
// raises EOvraTEFErro and leaves nothing loaded. Each wrapper loads the library when needed and
// answers -1 when its entry point is not bound.
class TOvraTEFCliSiTefAPI {
public:
    // The entry points the program calls; the other five must exist but are never called.
    struct Funcoes {
        TConfiguraIntSiTefInterativoEx ConfiguraIntSiTefInterativoEx = nullptr;
        TIniciaFuncaoSiTefInterativo IniciaFuncaoSiTefInterativo = nullptr;
        TContinuaFuncaoSiTefInterativo ContinuaFuncaoSiTefInterativo = nullptr;
        TFinalizaFuncaoSiTefInterativo FinalizaFuncaoSiTefInterativo = nullptr;
        TEscreveMensagemPermanentePinPad EscreveMensagemPermanentePinPad = nullptr;
        TObtemDadoPinPadDiretoEx ObtemDadoPinPadDiretoEx = nullptr;
    };

    TOvraTEFCliSiTefAPI() = default;
    TOvraTEFCliSiTefAPI(const TOvraTEFCliSiTefAPI&) = delete;
    TOvraTEFCliSiTefAPI& operator=(const TOvraTEFCliSiTefAPI&) = delete;

    // The library's folder; empty: beside the executable when a copy is there, else the system's
    // search.
    const std::string& PathDLL() const { return fpPathDLL; }
    void SetPathDLL(const std::string& pasta);
    // The file the binding loads (or loaded).
    std::string NomeBiblioteca() const;

    bool Inicializada() const { return fpInicializada; }
    void SetInicializada(bool valor);

    // Puts entry points in place of a loaded library: a scripted library in the dialogue's fuzz
    // target, which forces what the stand-in cannot (any buffer, any sequence).
    void UsarFuncoes(const Funcoes& funcoes);

    std::int32_t ConfiguraIntSiTefInterativoEx(const std::string& EnderecoIP, const std::string& CodigoLoja,
                                               const std::string& NumeroTerminal,
                                               std::int16_t ConfiguraResultado,
                                               const std::string& ParametrosAdicionais);
    std::int32_t IniciaFuncaoSiTefInterativo(std::int32_t Modalidade, const std::string& Valor,
                                             const std::string& NumeroCuponFiscal,
                                             const std::string& DataFiscal, const std::string& Horario,
                                             const std::string& Operador, const std::string& ParamAdic);
    std::int32_t ContinuaFuncaoSiTefInterativo(std::int16_t& ProximoComando, std::int32_t& TipoCampo,
                                               std::int16_t& TamanhoMinimo, std::int16_t& TamanhoMaximo,
                                               char* Buffer, std::int32_t TamMaxBuffer,
                                               std::int32_t ContinuaNavegacao);
    void FinalizaFuncaoSiTefInterativo(std::int16_t Confirma, const std::string& NumeroCuponFiscal,
                                       const std::string& DataFiscal, const std::string& Horario,
                                       const std::string& ParamAdic);
    std::int32_t EscreveMensagemPermanentePinPad(const std::string& Mensagem);
    std::int32_t ObtemDadoPinPadDiretoEx(const std::string& ChaveAcesso, const std::string& Identificador,
                                         const std::string& Entrada, char* Saida);

private:
    void Carregar();

    platform::DynamicLibrary fpBiblioteca;
    Funcoes fpFuncoes;
    std::string fpPathDLL;
    bool fpInicializada = false;
    bool fpSubstituida = false;
};

// The message for a result of a function run or of a PIN-pad call; empty for 0.
std::string OvraCliSiTefTraduzirErroTransacao(std::int32_t codigo);
// The message for a result of the configuration call; empty for 0. A code without its own message
// still fails, and its message names it.
std::string OvraCliSiTefTraduzirErroConfiguracao(std::int32_t codigo);

// What may be kept of a field the library delivers or a datum it asks for, by the field type: a
// typed card number is masked, its expiry and security code are never kept. A datum typed hidden
// is a secret whatever its type.
TOvraTEFSigilo OvraCliSiTefSigiloDoCampo(std::int32_t tipoCampo);

// A list the library writes as one text, split at every ";" (nothing after a last ";").
std::vector<std::string> OvraCliSiTefSepararOpcoes(const std::string& texto);

// Amounts as the library takes them: two decimals, "," before them, "." between thousands.
std::string OvraCliSiTefFormatarValor(double valor);

// The response of the SiTef driver. Key identification = the library's field code; sequence = the
// occurrence of a repeated field.
class TOvraTEFRespCliSiTef : public TOvraTEFResp {
public:
    // Stores one field the library delivered, as its single-byte bytes escaped, so any byte
    // survives the file; card data only as far as its kind may be kept (a card number masked, an
    // expiry or a security code not at all). The repeated fields go to their first free
    // occurrence, from 1; the others to occurrence 0.
    void GravaInformacao(std::int32_t Identificacao, const std::string& Informacao);
    // A reprint's response (fields 56 to 58): it needs no confirmation, and nothing finalises it.
    bool Reimpressao() const;
    void ConteudoToProperty() override;

private:
    bool MapearCampo(const TOvraTEFLinha& linha);
    void MontarParcelas();
};
