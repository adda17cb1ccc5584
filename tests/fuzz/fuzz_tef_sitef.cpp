// The SiTef dialogue against a scripted library: the fuzzer's bytes are the library's commands,
// field types, lengths, texts (up to the whole buffer, with or without a zero) and result codes,
// and the operator's answers. Nothing may crash, hang, or write past a buffer; the stored response
// is then rebuilt into its fields.

#include "tef/OvraTEFAPI.h"
#include "tef/sitef/OvraTEFAPICliSiTef.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The bytes still to be read, shared by the scripted library and the scripted operator.
struct Fita {
    const std::uint8_t* dados = nullptr;
    std::size_t resta = 0;
    int passos = 0;

    bool Vazia() const { return resta == 0; }
    std::uint8_t Byte() {
        if (resta == 0)
            return 0;
        --resta;
        return *dados++;
    }
    std::int32_t Inteiro() {
        std::int32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 8 | Byte());
        return v;
    }
    std::string Texto(std::size_t maximo) {
        const std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(Byte()) * 97, resta, maximo});
        std::string t(reinterpret_cast<const char*>(dados), n);
        dados += n;
        resta -= n;
        return t;
    }
};

Fita fita;

// The commands the dialogue knows, and a few it does not.
constexpr std::int16_t Comandos[] = {0,  1,  2,  3,  4,  11, 12, 13, 14, 20, 21,
                                     22, 23, 30, 31, 34, 35, 41, 50, 51, 52, 99};

std::int32_t OVRA_VENDOR_CALL Configura(const char*, const char*, const char*, std::int16_t, const char*) {
    return 0;
}
std::int32_t OVRA_VENDOR_CALL Inicia(std::int32_t, const char*, const char*, const char*, const char*,
                                     const char*, const char*) {
    return fita.Byte() < 16 ? -5 : COvraCliSiTefContinua;
}
std::int32_t OVRA_VENDOR_CALL Continua(std::int16_t* comando, std::int32_t* tipo, std::int16_t* minimo,
                                       std::int16_t* maximo, char* buffer, std::int32_t tamanho,
                                       std::int32_t) {
    // The answer the driver left must end within the buffer.
    if (std::memchr(buffer, 0, static_cast<std::size_t>(tamanho)) == nullptr)
        __builtin_trap();
    if (fita.Vazia() || ++fita.passos > 500)
        return 0;
    const std::uint8_t modo = fita.Byte();
    if (modo < 8)
        return static_cast<std::int32_t>(static_cast<std::int8_t>(fita.Byte()));
    *comando = Comandos[fita.Byte() % std::size(Comandos)];
    *tipo = modo < 64 ? fita.Inteiro() : static_cast<std::int32_t>(fita.Byte()) * 4;
    *minimo = static_cast<std::int16_t>(fita.Byte());
    *maximo = static_cast<std::int16_t>(fita.Byte());
    const std::string texto = fita.Texto(static_cast<std::size_t>(tamanho));
    std::memcpy(buffer, texto.data(), texto.size());
    if (texto.size() < static_cast<std::size_t>(tamanho))
        buffer[texto.size()] = '\0';
    if (modo > 250) // the whole buffer, with no zero
        std::memset(buffer, 'X', static_cast<std::size_t>(tamanho));
    return COvraCliSiTefContinua;
}
void OVRA_VENDOR_CALL Finaliza(std::int16_t, const char*, const char*, const char*, const char*) {}
std::int32_t OVRA_VENDOR_CALL Mensagem(const char*) {
    return 0;
}
std::int32_t OVRA_VENDOR_CALL Dado(const char*, const char*, const char*, char* saida) {
    // The whole output area, with no zero.
    std::memset(saida, '7', 23);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    fita = Fita{dados, tamanho, 0};
    TOvraTEFAPI api;
    api.SetGravarRespostas(false);
    api.SetTratamentoTransacaoInicializacao(tefopiNenhum);
    api.QuandoFinalizarOperacao = [](TOvraTEFResp&) {};
    api.QuandoExibirMensagem = [](const std::string&, TOvraTEFAPITela, std::int32_t) {};
    api.QuandoPerguntarMenu = [](const std::string&, const std::vector<std::string>&, std::int32_t& item) {
        item = static_cast<std::int8_t>(fita.Byte());
    };
    api.QuandoPerguntarCampo = [](const TOvraTEFAPIDefinicaoCampo&, std::string& resposta, bool&,
                                  bool& cancelado) {
        const std::uint8_t modo = fita.Byte();
        cancelado = modo < 8;
        resposta = modo > 248 ? std::string(30000, 'A') : fita.Texto(64);
    };
    api.QuandoEsperarOperacao = [&api](TOvraTEFAPIOperacaoAPI, bool& cancelar) {
        const std::uint8_t modo = fita.Byte();
        cancelar = modo < 32;
        if (modo > 240)
            api.AbortarTransacaoEmAndamento();
    };
    api.QuandoExibirQRCode = [](const std::string&) {};
    api.SetModelo(tefApiCliSiTEF);
    auto& driver = dynamic_cast<TOvraTEFAPIClassCliSiTef&>(api.TEF());
    TOvraTEFCliSiTefAPI::Funcoes funcoes;
    funcoes.ConfiguraIntSiTefInterativoEx = &Configura;
    funcoes.IniciaFuncaoSiTefInterativo = &Inicia;
    funcoes.ContinuaFuncaoSiTefInterativo = &Continua;
    funcoes.FinalizaFuncaoSiTefInterativo = &Finaliza;
    funcoes.EscreveMensagemPermanentePinPad = &Mensagem;
    funcoes.ObtemDadoPinPadDiretoEx = &Dado;
    driver.TEFCliSiTefAPI().UsarFuncoes(funcoes);
    try {
        api.Inicializar();
        api.EfetuarPagamento("VENDA1", platform::Currency::FromDouble(12.34), tefmpCartao, {teftcDebito});
        (void)api.ObterDadoPinPad(dpCNPJ);
        // The response as a later start reads it back from its file.
        TOvraTEFRespCliSiTef lida;
        lida.Conteudo().LeBytes(api.UltimaRespostaTEF().Conteudo().GeraBytes());
        lida.ConteudoToProperty();
    } catch (const std::exception&) {
        // A handler's or the framework's error is an outcome, not a fault.
    }
    return 0;
}
