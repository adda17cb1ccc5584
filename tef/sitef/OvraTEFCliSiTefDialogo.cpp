#include "OvraTEFCliSiTefDialogo.h"

#include "platform/CodePage.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>

namespace {

// The library's line breaks ("@" and "/n") as ours.
std::string Converter(const std::string& texto) {
    std::string r;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '@')
            r += "\r\n";
        else if (texto.compare(i, 2, "/n") == 0) {
            r += "\r\n";
            ++i;
        } else
            r += texto[i];
    }
    return r;
}

// The commands that show a message on a screen, or clear it.
struct Exibicao {
    TOvraCliSiTefComando comando;
    TOvraTEFAPITela tela;
    bool limpar;
};
constexpr Exibicao Exibicoes[] = {
    {cscMensagemOperador, telaOperador, false}, {cscMensagemCliente, telaCliente, false},
    {cscMensagemTodas, telaTodas, false},       {cscLimparOperador, telaOperador, true},
    {cscLimparCliente, telaCliente, true},      {cscLimparTodas, telaTodas, true},
};

// The commands that capture a datum: how the prompt asks for it.
struct Captura {
    TOvraCliSiTefComando comando;
    TOvraTEFAPITiposEntrada entrada;
    const char* mascara;
    TOvraTEFAPITipoBarras barras;
    bool oculto;          // typed hidden: a secret, never kept
    bool ofereceResposta; // the preset answer is offered as the initial one
};
constexpr Captura Capturas[] = {
    {cscCapturarDado, tedTodos, "", tbQualquer, false, true},
    {cscCapturarNumero, tedNumerico, "", tbQualquer, false, false},
    {cscCapturarValor, tedNumerico, "@@@@@@@@@,@@", tbQualquer, false, false},
    {cscCapturarCodigoBarras, tedNumerico, "", tbLeitor, false, false},
    {cscCapturarOculto, tedTodos, "", tbQualquer, true, false},
};

template <class Linha, std::size_t N> const Linha* Procurar(const Linha (&tabela)[N], std::int16_t comando) {
    for (const Linha& linha : tabela)
        if (linha.comando == comando)
            return &linha;
    return nullptr;
}

// Calls to end a function the program gives up on; a library that never ends it is left alone.
constexpr int LimiteEncerramento = 100;
// The largest answer the library's buffer takes, its terminating zero aside.
constexpr std::size_t MaiorResposta = static_cast<std::size_t>(COvraCliSiTefTamanhoBuffer) - 1;

} // namespace

TOvraCliSiTefDialogo::TOvraCliSiTefDialogo(TOvraTEFAPI& api, TOvraTEFCliSiTefAPI& biblioteca,
                                           const TOvraTEFParametros& respostasPorTipo, Estado estado)
    : fpApi(api), fpBiblioteca(biblioteca), fpRespostasPorTipo(respostasPorTipo), fpEstado(estado),
      fpResp(static_cast<TOvraTEFRespCliSiTef&>(api.UltimaRespostaTEF())),
      fpBuffer(static_cast<std::size_t>(COvraCliSiTefTamanhoBuffer), '\0') {}

std::string TOvraCliSiTefDialogo::ParaLog(const Passo& passo) const {
    // What the operator typed as card data or a password never reaches the log: its length only.
    return passo.sigiloResposta == sgNenhum ? passo.resposta : OvraMascararParaLog(passo.resposta, sgSegredo);
}

void TOvraCliSiTefDialogo::Executar() {
    std::int32_t& retorno = fpEstado.ultimoRetorno;
    fpEstado.reimpressao = false;
    fpEstado.cancelamento = false;
    std::int32_t continua = 0;
    Passo anterior;
    try {
        while (retorno == COvraCliSiTefContinua) {
            fpApi.GravarLog("ContinuaFuncaoSiTefInterativo, Chamando: Continua = " +
                            std::to_string(continua) + " Buffer = " + ParaLog(anterior));
            Passo passo;
            retorno = fpBiblioteca.ContinuaFuncaoSiTefInterativo(passo.comando, passo.tipoCampo, passo.minimo,
                                                                 passo.maximo, fpBuffer.data(),
                                                                 COvraCliSiTefTamanhoBuffer, continua);
            continua = 0;
            // The library may fill the buffer to the brim: the text ends at its first zero or at the end.
            passo.bytes.assign(fpBuffer.data(), strnlen(fpBuffer.data(), fpBuffer.size()));
            passo.bytes.erase(0, std::min(passo.bytes.find_first_not_of(' '), passo.bytes.size()));
            passo.texto = platform::AnsiToUtf8(passo.bytes);
            const bool campoSigiloso =
                passo.comando == cscArmazenarCampo && OvraCliSiTefSigiloDoCampo(passo.tipoCampo) != sgNenhum;
            fpApi.GravarLog(
                "ContinuaFuncaoSiTefInterativo,  Retornos: STS = " + std::to_string(retorno) +
                " ProximoComando = " + std::to_string(passo.comando) +
                " TipoCampo = " + std::to_string(passo.tipoCampo) +
                " Buffer = " + (campoSigiloso ? OvraMascararParaLog(passo.texto, sgSegredo) : passo.texto) +
                " Tam.Min = " + std::to_string(passo.minimo) + " Tam.Max = " + std::to_string(passo.maximo));

            if (retorno == COvraCliSiTefContinua)
                Atender(passo);
            if (retorno == COvraCliSiTefAbortada) {
                fpApi.GravarLog("*** ContinuaFuncaoSiTefInterativo, Finalizando: STS = " +
                                std::to_string(retorno));
                fpApi.ExibirMensagem("", telaTodas, -1);
                Encerrar();
                break;
            }
            if (retorno != COvraCliSiTefContinua) {
                fpApi.GravarLog("*** ContinuaFuncaoSiTefInterativo, Finalizando: STS = " +
                                std::to_string(retorno));
                fpCancelar = true;
            }
            continua = passo.voltar ? 1 : (!passo.valido || fpCancelar) ? -1 : 0;
            if (fpCancelar || !passo.valido || (passo.voltar && retorno == COvraCliSiTefContinua))
                fpApi.ExibirMensagem("", telaTodas, -1);

            // Never past the library's buffer: a longer answer is cut to what it holds.
            const std::string bytes = platform::Utf8ToAnsi(passo.resposta);
            const std::size_t tamanho = std::min(bytes.size(), MaiorResposta);
            std::memcpy(fpBuffer.data(), bytes.data(), tamanho);
            fpBuffer[tamanho] = '\0';
            anterior = std::move(passo);
        }
    } catch (...) {
        // A handler that raised leaves no function open in the library.
        try {
            if (retorno == COvraCliSiTefContinua || retorno == COvraCliSiTefAbortada)
                Encerrar();
        } catch (...) {
        }
        throw;
    }
}

void TOvraCliSiTefDialogo::Encerrar() {
    std::vector<char> buffer(static_cast<std::size_t>(COvraCliSiTefTamanhoBuffer), '\0');
    for (int i = 0; i < LimiteEncerramento; ++i) {
        fpApi.GravarLog("ContinuaFuncaoSiTefInterativo, Chamando: Continua = -1 Buffer = ");
        std::int16_t comando = 0, minimo = 0, maximo = 0;
        std::int32_t tipoCampo = 0;
        buffer[0] = '\0';
        const std::int32_t r = fpBiblioteca.ContinuaFuncaoSiTefInterativo(
            comando, tipoCampo, minimo, maximo, buffer.data(), COvraCliSiTefTamanhoBuffer, -1);
        if (r != COvraCliSiTefContinua) {
            fpApi.GravarLog("*** ContinuaFuncaoSiTefInterativo, Finalizando: STS = " + std::to_string(r));
            // The library's word on how it ended, unless it claims success for what was given up.
            fpAprovadaAoEncerrar = r == 0;
            fpEstado.ultimoRetorno = r != 0 ? r : COvraCliSiTefAbortada;
            return;
        }
    }
    fpEstado.ultimoRetorno = COvraCliSiTefAbortada;
}

void TOvraCliSiTefDialogo::Atender(Passo& passo) {
    if (passo.tipoCampo > 0 && passo.tipoCampo <= 0xFFFF)
        passo.resposta = fpRespostasPorTipo.ValueInfo(static_cast<std::uint16_t>(passo.tipoCampo));
    if (ExibirOuLimpar(passo) || Capturar(passo))
        return;
    switch (passo.comando) {
    case cscArmazenarCampo:
        // Field codes are positive: anything else is no field to keep.
        if (passo.tipoCampo > 0)
            fpResp.GravaInformacao(passo.tipoCampo, passo.bytes);
        if (passo.tipoCampo == 15 || passo.tipoCampo == 25 || passo.tipoCampo == 29)
            fpResp.GravaInformacao(passo.tipoCampo, "True");
        if (passo.tipoCampo >= 56 && passo.tipoCampo <= 58) {
            fpEstado.reimpressao = true;
            // Kept whatever the text, so that the stored response knows itself for a reprint.
            if (passo.bytes.empty())
                fpResp.GravaInformacao(passo.tipoCampo, "True");
        } else if (passo.tipoCampo == 107)
            fpEsperaQRCode = true;
        else if (passo.tipoCampo == 110)
            fpEstado.cancelamento = true;
        break;
    case cscTituloMenu:
        fpTitulo = Converter(passo.texto);
        break;
    case cscLimparTitulo:
        fpTitulo.clear();
        break;
    case cscSimNao: {
        std::int32_t item = -1;
        fpApi.PerguntarMenu(passo.texto.empty() ? "CONFIRMA ?" : passo.texto, {"SIM", "NÃO"}, item);
        passo.resposta = item == 0 ? "0" : "1";
        if (passo.tipoCampo == 5013 && passo.resposta == "1")
            fpCancelar = false;
        break;
    }
    case cscMenu:
        Menu(passo);
        break;
    case cscAguardarTecla: {
        const std::string mensagem = Converter(passo.texto);
        fpApi.ExibirMensagem(mensagem.empty() ? "PRESSIONE <ENTER>" : mensagem, telaOperador, 0);
        break;
    }
    case cscAguardarPinPad:
        fpCancelar = false;
        fpApi.EsperarOperacao(opapiPinPad, fpCancelar);
        break;
    case cscExibirQRCode:
        fpApi.ExibirQRCode(Converter(passo.texto));
        break;
    case cscRemoverQRCode:
        // Nothing to remove where nothing could be shown.
        if (fpApi.QuandoExibirQRCode)
            fpApi.ExibirQRCode("");
        break;
    case cscAguardarLeituraQRCode:
        fpCancelar = false;
        fpApi.ExibirMensagem(passo.texto, telaCliente, -1);
        fpApi.EsperarOperacao(opapiLeituraQRCode, fpCancelar);
        break;
    default:
        break;
    }
}

bool TOvraCliSiTefDialogo::ExibirOuLimpar(const Passo& passo) {
    const Exibicao* e = Procurar(Exibicoes, passo.comando);
    if (!e)
        return false;
    if (e->limpar) {
        fpApi.ExibirMensagem("", e->tela, -1);
        return true;
    }
    fpApi.ExibirMensagem(Converter(passo.texto), e->tela, passo.tipoCampo == 5005 ? 5000 : -1);
    if (passo.comando == cscMensagemTodas && fpEsperaQRCode) {
        fpCancelar = false;
        fpApi.EsperarOperacao(opapiLeituraQRCode, fpCancelar);
    }
    return true;
}

bool TOvraCliSiTefDialogo::Capturar(Passo& passo) {
    const Captura* c = Procurar(Capturas, passo.comando);
    if (!c)
        return false;
    TOvraTEFAPIDefinicaoCampo definicao;
    definicao.TipoDeEntrada = c->entrada;
    definicao.MascaraDeCaptura = c->mascara;
    definicao.TipoEntradaCodigoBarras = c->barras;
    definicao.OcultarDadosDigitados = c->oculto;
    definicao.TituloPergunta = Converter(passo.texto);
    definicao.TamanhoMinimo = passo.minimo;
    definicao.TamanhoMaximo = passo.maximo;
    definicao.TipoCampo = passo.tipoCampo;
    if (!c->ofereceResposta)
        passo.resposta.clear();
    bool validado = true;
    fpApi.PerguntarCampo(definicao, passo.resposta, validado, fpCancelar);
    // Cancel and back are answers to the dialogue, not data: the library gets the flag, no text.
    if (passo.resposta == "-1") {
        fpCancelar = true;
        passo.resposta.clear();
        return true;
    }
    if (passo.resposta == "-2") {
        passo.voltar = true;
        passo.resposta.clear();
        return true;
    }
    if (passo.comando == cscCapturarValor) {
        std::string numero;
        for (char ch : passo.resposta)
            if (ch != '.')
                numero += ch;
        passo.resposta =
            OvraCliSiTefFormatarValor(platform::ParseDecimal(platform::Trim(numero), ',').value_or(0.0));
    }
    passo.sigiloResposta = c->oculto ? sgSegredo : OvraCliSiTefSigiloDoCampo(passo.tipoCampo);
    // A hidden datum (a password) is the library's alone: never a field of the response, so never in
    // a TEF file. Card data is kept as the response keeps what the library delivers of it.
    if (!c->oculto && passo.tipoCampo > 0)
        fpResp.GravaInformacao(passo.tipoCampo, platform::Utf8ToAnsi(passo.resposta));
    return true;
}

void TOvraCliSiTefDialogo::Menu(Passo& passo) {
    const std::vector<std::string> opcoes = OvraCliSiTefSepararOpcoes(passo.texto);
    std::int32_t item = -1;
    fpApi.PerguntarMenu(fpTitulo, opcoes, item);
    if (item == -1)
        fpCancelar = true;
    else if (item == -2)
        passo.voltar = true;
    else if (item < 0 || static_cast<std::size_t>(item) >= opcoes.size())
        passo.valido = false;
    else {
        const std::string& opcao = opcoes[static_cast<std::size_t>(item)];
        const auto doisPontos = opcao.find(':');
        passo.resposta = doisPontos == std::string::npos ? std::string() : opcao.substr(0, doisPontos);
    }
}
