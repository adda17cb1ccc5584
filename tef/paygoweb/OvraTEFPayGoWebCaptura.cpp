// Data capture: the records the library asks to be filled, answered from the configuration, a
// menu, the field dialog, the card or the bar code; and the PIN-pad's operations, inside a
// transaction and outside one.

#include "OvraTEFPayGoWebComum.h"

#include "platform/CodePage.h"
#include "platform/Text.h"
#include "tef/OvraValidador.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::uint32_t TamanhoDisplay = 512;

// Puts a text into a fixed field of a record, cut to leave room for its NUL.
template <std::size_t N> void Escrever(char (&campo)[N], const std::string& texto) {
    // The text is converted to the ANSI code page before copying, so the limit N - 1 counts ANSI
    // bytes rather than UTF-8 bytes. For example, with N = 4 and "ABCDE", n = 3, so "ABC" is
    // copied and campo[3] gets the NUL.
    const std::string ansi = platform::Utf8ToAnsi(texto);
    const std::size_t n = std::min(ansi.size(), N - 1);
    std::memcpy(campo, ansi.data(), n);
    campo[n] = '\0';
}

// The messages of ours for a refused answer whose field brought none.
constexpr const char* MsgDadoInvalido = "Dado inválido";
constexpr const char* MsgDadoVazio = "Informe um valor";
constexpr const char* MsgDadoMaiorPadrao = "Valor acima do máximo permitido";
constexpr const char* MsgDadoMenorPadrao = "Valor abaixo do mínimo permitido";
constexpr const char* MsgDigitacoesDiferentes = "Os valores digitados não conferem";

// Returns the trimmed message the record brought. If that is blank, our default is returned
// instead, so "   " with MsgDadoVazio gives "Informe um valor".
std::string OuPadrao(const std::string& mensagem, const char* padrao) {
    const std::string m = platform::Trim(mensagem);
    return m.empty() ? std::string(padrao) : m;
}

// A date is valid only when platform::EncodeDate can build it, so a day 31 in February, or a month
// 13, is rejected.
bool DataValida(int ano, int mes, int dia) {
    return platform::EncodeDate(ano, mes, dia).has_value();
}

// The capture types that are a PIN-pad operation and nothing more.
constexpr std::pair<std::uint8_t, TOvraTEFPGWebAPIOperacaoPinPad> OperacoesDeCaptura[] = {
    {PWDAT_PPENTRY, ppGetData},
    {PWDAT_PPENCPIN, ppGetPIN},
    {PWDAT_CARDOFF, ppGoOnChip},
    {PWDAT_CARDONL, ppFinishChip},
    {PWDAT_PPCONF, ppConfirmData},
    {PWDAT_PPGENCMD, ppGenericCMD},
    {PWDAT_PPDATAPOSCNF, ppDataConfirmation},
    {PWDAT_TSTKEY, ppTestKey},
};

} // namespace

// Converts the library's raw record into the definition handed to OnObtemCampo. Every flag is true
// only when its byte is exactly 1, so 2 or 255 counts as false.
TOvraTEFPGWebAPIDefinicaoCampo OvraDefinicaoCampo(const PW_GetData& registro) {
    TOvraTEFPGWebAPIDefinicaoCampo d;
    d.Titulo = platform::Trim(OvraPWTexto(registro.szPrompt));
    d.MascaraDeCaptura = platform::Trim(OvraPWTexto(registro.szMascaraDeCaptura));
    // Input types above PWTYP_AlfaNumEsp are capped at it.
    d.TiposEntradaPermitidos = std::min<std::uint8_t>(registro.bTiposEntradaPermitidos, PWTYP_AlfaNumEsp);
    d.TamanhoMinimo = registro.bTamanhoMinimo;
    d.TamanhoMaximo = registro.bTamanhoMaximo;
    d.ValorMinimo = registro.ulValorMinimo;
    d.ValorMaximo = registro.ulValorMaximo;
    d.OcultarDadosDigitados = registro.bOcultarDadosDigitados == 1;
    // A validation code above PWVAL_DuplaDigitacao is treated as no validation.
    d.ValidacaoDado =
        registro.bValidacaoDado > PWVAL_DuplaDigitacao ? PWVAL_Nenhuma : registro.bValidacaoDado;
    d.AceitaNulo = registro.bAceitaNulo == 1;
    d.ValorInicial = platform::Trim(OvraPWTexto(registro.szValorInicial));
    d.bTeclasDeAtalho = registro.bTeclasDeAtalho == 1;
    d.MsgValidacao = platform::Trim(OvraPWTexto(registro.szMsgValidacao));
    d.MsgConfirmacao = platform::Trim(OvraPWTexto(registro.szMsgConfirmacao));
    d.MsgDadoMaior = platform::Trim(OvraPWTexto(registro.szMsgDadoMaior));
    d.MsgDadoMenor = platform::Trim(OvraPWTexto(registro.szMsgDadoMenor));
    d.TipoEntradaCodigoBarras = registro.bTipoEntradaCodigoBarras;
    d.OmiteMsgAlerta = registro.bOmiteMsgAlerta == 1;
    // Manager and technician passwords are always hidden and alphanumeric, and get validation
    // codes 100 and 101. A default title is used only when the record brought none.
    const bool gerente = registro.wIdentificador == PWINFO_AUTHMNGTUSER;
    if (gerente || registro.wIdentificador == PWINFO_AUTHTECHUSER) {
        d.ValidacaoDado = gerente ? 100 : 101;
        d.TiposEntradaPermitidos = PWTYP_AlfaNumEsp;
        d.OcultarDadosDigitados = true;
        if (d.Titulo.empty())
            d.Titulo = gerente ? "INFORME A SENHA DO GERENTE" : "INFORME A SENHA TÉCNICA";
    }
    return d;
}

// Returns an empty string when the answer is accepted, and otherwise the message to show. For the
// digit-based validations, resposta is rewritten to digits only, so the caller stores the
// normalised form.
std::string OvraValidarRespostaCampo(const TOvraTEFPGWebAPIDefinicaoCampo& definicao, std::string& resposta,
                                     int anoAtual) {
    const std::string invalido = OuPadrao(definicao.MsgValidacao, MsgDadoInvalido);
    switch (definicao.ValidacaoDado) {
    case PWVAL_Modulo10:
        resposta = OvraSoDigitos(resposta);
        return OvraValidarModulo10(resposta) ? std::string() : invalido;
    case PWVAL_CPF_CNPJ:
        resposta = OvraSoDigitos(resposta);
        return OvraValidarCPFouCNPJ(resposta) ? std::string() : invalido;
    case PWVAL_MMAA: {
        resposta = OvraSoDigitos(resposta);
        // The length is checked first, so std::stoi below always gets two digits.
        if (resposta.size() != 4)
            return invalido;
        // "12/25" becomes "1225", giving mes = 12 and ano = 25.
        const int mes = std::stoi(resposta.substr(0, 2)), ano = std::stoi(resposta.substr(2, 2));
        // The two-digit year takes the century of anoAtual: a current year in the 2100s turns 25
        // into 2125. Day 1 is used, so only the month and year are checked.
        return DataValida(anoAtual / 100 * 100 + ano, mes, 1) ? std::string() : invalido;
    }
    case PWVAL_DDMMAA: {
        resposta = OvraSoDigitos(resposta);
        if (resposta.size() != 6)
            return invalido;
        // "310225" gives dia 31, mes 2, ano 25. EncodeDate fails on February 31, so the validation
        // message is returned.
        const int dia = std::stoi(resposta.substr(0, 2)), mes = std::stoi(resposta.substr(2, 2)),
                  ano = std::stoi(resposta.substr(4, 2));
        return DataValida(anoAtual / 100 * 100 + ano, mes, dia) ? std::string() : invalido;
    }
    // A non-empty answer under PWVAL_NaoVazio still goes on to the numeric range check below. The
    // cases above return before reaching it.
    case PWVAL_NaoVazio:
        if (resposta.empty())
            return OuPadrao(definicao.MsgValidacao, MsgDadoVazio);
        break;
    default:
        break;
    }
    // Ranges apply only when the field takes numeric input alone. A limit of 0 leaves that side
    // open: with ValorMaximo 500, "600" gets MsgDadoMaior or its default.
    if (definicao.TiposEntradaPermitidos == PWTYP_Numerico) {
        // An answer that does not parse counts as -1, so it fails any positive minimum.
        const std::int64_t numero = platform::ParseInt64(resposta).value_or(-1);
        if (definicao.ValorMaximo > 0 && numero > static_cast<std::int64_t>(definicao.ValorMaximo))
            return OuPadrao(definicao.MsgDadoMaior, MsgDadoMaiorPadrao);
        if (definicao.ValorMinimo > 0 && numero < static_cast<std::int64_t>(definicao.ValorMinimo))
            return OuPadrao(definicao.MsgDadoMenor, MsgDadoMenorPadrao);
    }
    return {};
}

// The secret level is checked first. A hidden field, a user authentication record or an expiry is
// therefore secret, even if it is also a card number.
TOvraTEFPGWebAPISigilo OvraSigiloDoRegistro(const PW_GetData& registro) {
    // "@@/@@" is how an expiry is asked for, the engine's own typed card entry included.
    const bool vencimento = registro.bValidacaoDado == PWVAL_MMAA ||
                            platform::Trim(OvraPWTexto(registro.szMascaraDeCaptura)) == "@@/@@";
    if (OvraDefinicaoCampo(registro).OcultarDadosDigitados || registro.bTipoDeDado == PWDAT_USERAUTH ||
        vencimento)
        return sgSegredo;
    if (registro.bTipoDeDado == PWDAT_CARDINF || registro.bValidacaoDado == PWVAL_Modulo10)
        return sgNumeroCartao;
    return sgNenhum;
}

// Records are served in order, and the first result other than PWRET_OK ends the loop and is
// returned. A record answered from the configuration skips its previous message and every capture.
std::int16_t TOvraTEFPGWebAPI::ObterDados(std::span<PW_GetData> registros) {
    GravarLog("TOvraTEFPGWebAPI.ObterDados( " + std::to_string(registros.size()) + " )");
    std::int16_t ret = PWRET_OK;
    for (std::size_t i = 0; i < registros.size() && ret == PWRET_OK; ++i) {
        const PW_GetData& registro = registros[i];
        GravarLogRegistro(i, registro);
        if (PreencherDaConfiguracao(registro))
            continue;
        const std::string previa = platform::Trim(OvraPWTexto(registro.szMsgPrevia));
        if (!previa.empty())
            ExibirMensagem(previa, tmOperador, 5000);
        // A capture count of 0 still serves the record once. A count of 3 serves it three times,
        // each time adding its own answer.
        const int vezes = std::max<int>(registro.bNumeroCapturas, 1);
        for (int vez = 0; vez < vezes && ret == PWRET_OK; ++vez)
            ret = ServirRegistro(static_cast<std::uint16_t>(i), registro);
    }
    return ret;
}

// The PIN-pad-only types from OperacoesDeCaptura are matched first. The switch handles everything
// else.
std::int16_t TOvraTEFPGWebAPI::ServirRegistro(std::uint16_t indice, const PW_GetData& registro) {
    for (const auto& [tipo, operacao] : OperacoesDeCaptura)
        if (registro.bTipoDeDado == tipo)
            return OperacaoPinPad(indice, operacao);
    switch (registro.bTipoDeDado) {
    // Type 0 asks for nothing.
    case 0:
        return PWRET_OK;
    case PWDAT_MENU:
        return CapturarMenu(registro);
    case PWDAT_TYPED:
    case PWDAT_USERAUTH: {
        std::string resposta;
        if (!DialogoCampo(registro, resposta))
            return PWRET_CANCEL;
        // The merchant's CNPJ/CPF is kept as digits only, the same form PreencherDaConfiguracao
        // supplies.
        if (registro.wIdentificador == PWINFO_MERCHCNPJCPF)
            resposta = OvraSoDigitos(resposta);
        AdicionarParametro(registro.wIdentificador, resposta, OvraSigiloDoRegistro(registro));
        return PWRET_OK;
    }
    case PWDAT_CARDINF:
        return CapturarCartao(indice, registro);
    case PWDAT_BARCODE:
        return CapturarCodigoDeBarras(registro);
    case PWDAT_PPREMCRD:
        // The removal message is shown only when OperacaoPinPad has set fpPinPadUsado since the
        // flag was last cleared.
        if (fpPinPadUsado) {
            ExibirMensagem("REMOVER O CARTAO", tmTodas, -1);
            fpPinPadUsado = false;
        }
        return OperacaoPinPad(indice, ppRemoveCard);
    case PWDAT_DSPCHECKOUT:
        return ExibirCheckout(registro, false);
    case PWDAT_DSPQRCODE:
        return ExibirCheckout(registro, true);
    default:
        break;
    }
    // Any other data type ends the transaction with an error.
    Falhar("Não sei tratar Tipo de Dado: " + std::to_string(registro.bTipoDeDado));
}

// Returns true when the record was answered without asking anyone. Only menu, typed and
// user-authentication records can be answered this way.
bool TOvraTEFPGWebAPI::PreencherDaConfiguracao(const PW_GetData& registro) {
    if (registro.bTipoDeDado != PWDAT_MENU && registro.bTipoDeDado != PWDAT_TYPED &&
        registro.bTipoDeDado != PWDAT_USERAUTH)
        return false;
    const std::uint16_t info = registro.wIdentificador;
    auto invalido = [&](const std::string& valor) {
        Falhar("ParametrosAdicionais: Valor " + valor + " é inválido para " + PWINFOParaString(info));
    };
    // Lines in fpParametrosAdicionais are keyed by the decimal PWINFO code. A matching line takes
    // precedence over every property below.
    const std::string nome = std::to_string(info);
    std::string valor;
    const int i = fpParametrosAdicionais.IndexOfName(nome);
    if (i >= 0) {
        const std::string& linha = fpParametrosAdicionais[i];
        // A matching line with no '=' carries no value and is rejected.
        if (linha.find('=') == std::string::npos)
            invalido(linha);
        valor = fpParametrosAdicionais.ValueFromIndex(i);
    } else {
        switch (info) {
        case PWINFO_POSID:
            valor = fpPontoCaptura;
            break;
        case PWINFO_DESTTCPIP:
            // A TCP destination is given only when an IP address is set. A missing port becomes
            // 17502 and is stored back, so later reads see it too.
            if (!fpEnderecoIP.empty()) {
                if (fpPortaTCP.empty())
                    fpPortaTCP = "17502";
                valor = fpEnderecoIP + ":" + fpPortaTCP;
            }
            break;
        case PWINFO_MERCHCNPJCPF:
            valor = OvraSoDigitos(fpCNPJEstabelecimento);
            break;
        case PWINFO_MERCHNAMEPDC:
            valor = fpNomeEstabelecimento;
            break;
        case PWINFO_USINGPINPAD:
            // A negative PortaPinPad answers "0".
            valor = PortaPinPad >= 0 ? "1" : "0";
            break;
        case PWINFO_PPCOMMPORT:
            valor = std::to_string(PortaPinPad);
            break;
        default:
            break;
        }
    }
    // With no value, the record is left to ObterDados to capture.
    if (valor.empty())
        return false;
    GravarLog("  ParametrosAdicionais");
    const TOvraTEFPGWebAPISigilo sigilo = OvraSigiloDoRegistro(registro);
    // On a menu record, a configured value must equal one of the menu's values, checking at most
    // the first 40. Otherwise the transaction fails, with the value masked in the message.
    if (registro.bNumOpcoesMenu > 0) {
        bool achou = false;
        for (std::size_t k = 0; k < registro.bNumOpcoesMenu && k < 40 && !achou; ++k)
            achou = OvraPWTexto(registro.vszValorMenu[k]) == valor;
        if (!achou)
            invalido(ValorParaLog(info, valor, sigilo));
    }
    AdicionarParametro(info, valor, sigilo);
    return true;
}

// Shortcut numbering is 1-based, so the third option reads "3 - text". The index returned by
// OnExibeMenu is 0-based.
std::int16_t TOvraTEFPGWebAPI::CapturarMenu(const PW_GetData& registro) {
    const std::size_t n = std::min<std::size_t>(registro.bNumOpcoesMenu, 40);
    std::vector<std::string> opcoes;
    for (std::size_t k = 0; k < n; ++k) {
        std::string texto = platform::Trim(OvraPWTexto(registro.vszTextoMenu[k]));
        if (registro.bTeclasDeAtalho == 1)
            texto = std::to_string(k + 1) + " - " + texto;
        opcoes.push_back(std::move(texto));
    }
    const std::string titulo = platform::Trim(OvraPWTexto(registro.szPrompt));
    // Without an OnExibeMenu callback, the initial item stays chosen and nothing is cancelled.
    int item = registro.bItemInicial;
    bool cancelado = false;
    GravarLog("  OnExibeMenu( " + titulo + " )");
    if (OnExibeMenu)
        OnExibeMenu(titulo, opcoes, item, cancelado);
    GravarLog("    Resposta: " + std::to_string(item) + ", Cancelado: " + platform::BoolText(cancelado));
    // A cancel, or an index outside the n options shown, gives PWRET_CANCEL.
    if (cancelado || item < 0 || static_cast<std::size_t>(item) >= n)
        return PWRET_CANCEL;
    // The chosen option's value, not its displayed text, is what the library receives.
    AdicionarParametro(registro.wIdentificador, OvraPWTexto(registro.vszValorMenu[item]));
    return PWRET_OK;
}

// Asks OnObtemCampo until the application validates the answer itself, cancels, or our own checks
// accept it. Returns false only on cancel, and resposta holds the accepted answer.
bool TOvraTEFPGWebAPI::DialogoCampo(const PW_GetData& registro, std::string& resposta) {
    const TOvraTEFPGWebAPIDefinicaoCampo original = OvraDefinicaoCampo(registro);
    TOvraTEFPGWebAPIDefinicaoCampo definicao = original;
    const bool duplaDigitacao = definicao.ValidacaoDado == PWVAL_DuplaDigitacao;
    std::optional<std::string> primeira;
    resposta = definicao.ValorInicial;
    bool validado = false, cancelado = false;
    // An answer the application marks as validated is taken as it stands, neither trimmed nor
    // checked here.
    while (!validado && !cancelado) {
        GravarLog("  OnObtemCampo");
        // Nobody to ask is nobody to answer: asking again would never end.
        if (!OnObtemCampo)
            cancelado = true;
        else
            OnObtemCampo(definicao, resposta, validado, cancelado);
        const std::string respostaLog =
            ValorParaLog(registro.wIdentificador, resposta, OvraSigiloDoRegistro(registro));
        GravarLog("    Resposta: " + respostaLog + ", Valido: " + platform::BoolText(validado) +
                  ", Cancelado: " + platform::BoolText(cancelado));
        // The application checked the answer itself, or gave up.
        if (validado || cancelado)
            break;
        // Our checks run on the trimmed answer.
        resposta = platform::Trim(resposta);
        std::string mensagem;
        // With double typing, the first entry is kept and the field is asked again under
        // MsgConfirmacao. Only equality between the two entries is checked, with no other
        // validation.
        if (duplaDigitacao) {
            if (!primeira) {
                primeira = resposta;
                definicao.Titulo = definicao.MsgConfirmacao;
                resposta = definicao.ValorInicial;
                continue;
            }
            if (resposta != *primeira) {
                mensagem = OuPadrao(definicao.MsgValidacao, MsgDigitacoesDiferentes);
                // Both entries are asked again: which of the two was mistyped nobody knows.
                primeira.reset();
                definicao.Titulo = original.Titulo;
            }
        } else {
            // The clock's current year supplies the century for two-digit years.
            mensagem = OvraValidarRespostaCampo(definicao, resposta,
                                                platform::DecodeDateTime(Relogio().Agora()).ano);
        }
        validado = mensagem.empty();
        if (!validado) {
            if (!definicao.OmiteMsgAlerta)
                ExibirMensagem(mensagem, tmOperador, 5000);
            // After a refusal the field starts over from its initial value.
            resposta = definicao.ValorInicial;
        }
    }
    return !cancelado;
}

// ulTipoEntradaCartao 1 means typing only, and 2 means reading only, with no typing after a
// cancel. Any other value reads on the PIN-pad and falls back to typing on PWRET_FALLBACK. It also
// falls back on a cancel when PerguntarCartaoDigitadoAposCancelarLeitura is set.
std::int16_t TOvraTEFPGWebAPI::CapturarCartao(std::uint16_t indice, const PW_GetData& registro) {
    if (registro.ulTipoEntradaCartao == 1)
        return CapturarCartaoDigitado(registro);
    const std::int16_t ret = OperacaoPinPad(indice, ppGetCard);
    const bool digitar = ret == PWRET_FALLBACK || (registro.ulTipoEntradaCartao != 2 && ret == PWRET_CANCEL &&
                                                   PerguntarCartaoDigitadoAposCancelarLeitura);
    return digitar ? CapturarCartaoDigitado(registro) : ret;
}

std::int16_t TOvraTEFPGWebAPI::CapturarCartaoDigitado(const PW_GetData& registro) {
    // A copy of the record lets the prompt and mask be rewritten for the expiry without touching
    // the library's record.
    auto campo = std::make_unique<PW_GetData>(registro);
    // A record that allows no input type is asked as numeric.
    if (campo->bTiposEntradaPermitidos == 0)
        campo->bTiposEntradaPermitidos = PWTYP_Numerico;
    std::string numero;
    if (!DialogoCampo(*campo, numero))
        return PWRET_CANCEL;
    AdicionarParametro(PWINFO_CARDFULLPAN, numero, OvraSigiloDoRegistro(*campo));
    // The expiry is asked only when bCapturarDataVencCartao is 0.
    if (registro.bCapturarDataVencCartao == 0) {
        // The "@@/@@" mask and PWVAL_MMAA make this field secret in OvraSigiloDoRegistro and
        // validated as month/year. The initial value is cleared so it does not repeat the card
        // number's.
        Escrever(campo->szPrompt, "VENCIMENTO CARTAO");
        Escrever(campo->szMascaraDeCaptura, "@@/@@");
        campo->bValidacaoDado = PWVAL_MMAA;
        Escrever(campo->szValorInicial, "");
        std::string vencimento;
        if (!DialogoCampo(*campo, vencimento))
            return PWRET_CANCEL;
        AdicionarParametro(PWINFO_CARDEXPDATE, vencimento, OvraSigiloDoRegistro(*campo));
    }
    return PWRET_OK;
}

// The code is stored together with bTipoEntradaCodigoBarras as the entry mode.
std::int16_t TOvraTEFPGWebAPI::CapturarCodigoDeBarras(const PW_GetData& registro) {
    std::string codigo;
    if (!DialogoCampo(registro, codigo))
        return PWRET_CANCEL;
    AdicionarParametro(PWINFO_BARCODE, codigo, OvraSigiloDoRegistro(registro));
    AdicionarParametro(PWINFO_BARCODENTMODE, std::to_string(registro.bTipoEntradaCodigoBarras));
    return PWRET_OK;
}

// Starts one PIN-pad operation and, if the library accepts it, follows it through
// LacoDeEventosPinPad to its end. fpPinPadUsado is set before any call, so a later card-removal
// record shows its message.
std::int16_t TOvraTEFPGWebAPI::OperacaoPinPad(std::uint16_t indice, TOvraTEFPGWebAPIOperacaoPinPad operacao) {
    // The entry that starts each operation on the record at `indice`.
    struct Entrada {
        TOvraTEFPGWebAPIOperacaoPinPad operacao;
        const char* nome;
        TPW_iPPIndice Funcoes::*funcao;
    };
    static constexpr Entrada Entradas[] = {
        {ppGetCard, "PW_iPPGetCard", &Funcoes::PW_iPPGetCard},
        {ppGetPIN, "PW_iPPGetPIN", &Funcoes::PW_iPPGetPIN},
        {ppGetData, "PW_iPPGetData", &Funcoes::PW_iPPGetData},
        {ppGoOnChip, "PW_iPPGoOnChip", &Funcoes::PW_iPPGoOnChip},
        {ppFinishChip, "PW_iPPFinishChip", &Funcoes::PW_iPPFinishChip},
        {ppConfirmData, "PW_iPPConfirmData", &Funcoes::PW_iPPConfirmData},
        {ppGenericCMD, "PW_iPPGenericCMD", &Funcoes::PW_iPPGenericCMD},
        {ppDataConfirmation, "PW_iPPDataConfirmation", &Funcoes::PW_iPPDataConfirmation},
        {ppTestKey, "PW_iPPTestKey", &Funcoes::PW_iPPTestKey},
    };
    const Funcoes& f = Biblioteca();
    fpPinPadUsado = true;
    std::int16_t ret = PWRET_CANCEL;
    // Card removal takes no index, so it is called directly rather than through the table.
    if (operacao == ppRemoveCard) {
        ret = Chamar("PW_iPPRemoveCard", f.PW_iPPRemoveCard);
    } else {
        const auto entrada = std::ranges::find(Entradas, operacao, &Entrada::operacao);
        const bool conhecida = entrada != std::ranges::end(Entradas);
        const std::string nome = conhecida ? entrada->nome : OperacaoPinPadParaString(operacao);
        // The pointer is read from the table Carregar filled. Entries that Carregar treats as
        // optional may be null.
        const TPW_iPPIndice funcao = conhecida ? f.*(entrada->funcao) : nullptr;
        const std::string chamada = nome + "( " + std::to_string(indice) + " )";
        // An older library without the entry: the capture cannot be done, and no message of the
        // library is about it.
        if (funcao == nullptr) {
            GravarLog(chamada);
            GravarLog("  Função não encontrada: " + nome);
            // This returns PWRET_CANCEL, the initial value of ret.
            return ret;
        }
        ret = Chamar(chamada, [&] { return funcao(indice); });
    }
    // PWRET_OK only means the operation started; its outcome comes from the event loop.
    if (ret == PWRET_OK)
        return LacoDeEventosPinPad(operacao);
    // Our messages take precedence for these codes. Otherwise the library's result message is
    // raised if it is not blank, and if it is blank ret is returned.
    static constexpr TOvraTEFPGWebAPIErro Erros[] = {{PWRET_INVPARAM, COvraPGWebMsgIndiceInvalido},
                                                     {PWRET_DLLNOTINIT, COvraPGWebMsgNaoInicializada}};
    if (const char* nossa = MensagemDoRetorno(Erros, ret))
        Falhar(nossa);
    // Without a word from the library the failed result itself ends the capture step.
    DoException(platform::Trim(ObterInfo(PWINFO_RESULTMSG)));
    return ret;
}

// Polls PW_iPPEventLoop until the operation ends with PWRET_OK, PWRET_CANCEL, PWRET_TIMEOUT or
// PWRET_FALLBACK, which is returned. If the application cancels between polls, the transaction is
// aborted instead.
std::int16_t TOvraTEFPGWebAPI::LacoDeEventosPinPad(TOvraTEFPGWebAPIOperacaoPinPad operacao) {
    const Funcoes& f = Biblioteca();
    // One byte more than the length passed to the library always leaves room for a NUL.
    std::vector<char> buffer(TamanhoDisplay + 1, '\0');
    bool cancelar = false;
    while (!cancelar) {
        // The buffer is cleared before every poll, so text from a previous display never
        // reappears.
        std::fill(buffer.begin(), buffer.end(), '\0');
        const std::int16_t ret =
            Chamar("PW_iPPEventLoop", [&] { return f.PW_iPPEventLoop(buffer.data(), TamanhoDisplay); });
        switch (ret) {
        case PWRET_OK:
        case PWRET_CANCEL:
        case PWRET_TIMEOUT:
        case PWRET_FALLBACK:
            return ret;
        case PWRET_DISPLAY:
            ExibirMensagem(platform::AnsiToUtf8(DoBuffer(buffer.data(), TamanhoDisplay)), tmTodas, -1);
            break;
        case PWRET_NOTHING:
            // Nothing new happened, so the loop sleeps EsperaPoll before polling again.
            Relogio().Dormir(EsperaPoll);
            break;
        default: {
            static constexpr TOvraTEFPGWebAPIErro Erros[] = {{PWRET_INVCALL, COvraPGWebMsgSemCapturaPinPad},
                                                             {PWRET_DLLNOTINIT, COvraPGWebMsgNaoInicializada},
                                                             {PWRET_PPCOMERR, COvraPGWebMsgFalhaPinPad}};
            ErroDaBiblioteca(ret, Erros);
        }
        }
        // Runs after each display or idle poll. Setting cancelar ends the loop.
        AguardarPinPad(operacao, cancelar);
    }
    return AbortarTransacao();
}

// Shows the checkout, or the QR code, and waits once on OnAguardaPinPad. An empty value is added
// for the record when the wait is not cancelled.
std::int16_t TOvraTEFPGWebAPI::ExibirCheckout(const PW_GetData& registro, bool qrCode) {
    if (qrCode) {
        const std::string dados = ObterInfo(PWINFO_AUTHPOSQRCODE);
        // The QR code is shown again only when its data changed, so repeated records do not redraw
        // the same code.
        if (dados != fpUltimoQRCode) {
            fpUltimoQRCode = dados;
            ExibirQRCode(dados);
        }
    }
    const std::string prompt = platform::Trim(OvraPWTexto(registro.szPrompt));
    if (!prompt.empty())
        ExibirMensagem(prompt, tmCliente, -1);
    bool cancelar = false;
    AguardarPinPad(ppLerQRCode, cancelar);
    if (cancelar)
        return AbortarTransacao();
    AdicionarParametro(registro.wIdentificador, "");
    return PWRET_OK;
}

// Writes every field of the record to the log. The menu listing is capped at 40 entries, like the
// other menu loops.
void TOvraTEFPGWebAPI::GravarLogRegistro(std::size_t indice, const PW_GetData& r) {
    auto texto = [&](const char* nome, const std::string& valor) {
        GravarLog(std::string("    ") + nome + ": " + valor);
    };
    auto numero = [&](const char* nome, std::uint64_t valor) { texto(nome, std::to_string(valor)); };
    GravarLog("  Registro: " + std::to_string(indice));
    texto("wIdentificador", PWINFOParaString(r.wIdentificador));
    texto("bTipoDeDado", PWDATParaString(r.bTipoDeDado));
    texto("szPrompt", OvraPWTexto(r.szPrompt));
    numero("bNumOpcoesMenu", r.bNumOpcoesMenu);
    for (std::size_t k = 0; k < std::min<std::size_t>(r.bNumOpcoesMenu, 40); ++k)
        texto("vszTextoMenu/vszValorMenu",
              OvraPWTexto(r.vszTextoMenu[k]) + " / " + OvraPWTexto(r.vszValorMenu[k]));
    texto("szMascaraDeCaptura", OvraPWTexto(r.szMascaraDeCaptura));
    texto("bTiposEntradaPermitidos", PWTYPParaString(r.bTiposEntradaPermitidos));
    numero("bTamanhoMinimo", r.bTamanhoMinimo);
    numero("bTamanhoMaximo", r.bTamanhoMaximo);
    numero("ulValorMinimo", r.ulValorMinimo);
    numero("ulValorMaximo", r.ulValorMaximo);
    numero("bOcultarDadosDigitados", r.bOcultarDadosDigitados);
    texto("bValidacaoDado", PWVALParaString(r.bValidacaoDado));
    numero("bAceitaNulo", r.bAceitaNulo);
    // An initial value is as secret as what is typed over it.
    texto("szValorInicial",
          ValorParaLog(r.wIdentificador, OvraPWTexto(r.szValorInicial), OvraSigiloDoRegistro(r)));
    numero("bTeclasDeAtalho", r.bTeclasDeAtalho);
    texto("szMsgValidacao", OvraPWTexto(r.szMsgValidacao));
    texto("szMsgConfirmacao", OvraPWTexto(r.szMsgConfirmacao));
    texto("szMsgDadoMaior", OvraPWTexto(r.szMsgDadoMaior));
    texto("szMsgDadoMenor", OvraPWTexto(r.szMsgDadoMenor));
    numero("bCapturarDataVencCartao", r.bCapturarDataVencCartao);
    numero("ulTipoEntradaCartao", r.ulTipoEntradaCartao);
    numero("bItemInicial", r.bItemInicial);
    numero("bNumeroCapturas", r.bNumeroCapturas);
    texto("szMsgPrevia", OvraPWTexto(r.szMsgPrevia));
    numero("bTipoEntradaCodigoBarras", r.bTipoEntradaCodigoBarras);
    numero("bOmiteMsgAlerta", r.bOmiteMsgAlerta);
    numero("bIniciaPelaEsquerda", r.bIniciaPelaEsquerda);
    numero("bNotificarCancelamento", r.bNotificarCancelamento);
    numero("bAlinhaPelaDireita", r.bAlinhaPelaDireita);
}

// ---------------------------------------------------------------------------------------------
// PIN-pad outside a transaction

void TOvraTEFPGWebAPI::ExibirMensagemPinPad(const std::string& MsgPinPad) {
    const Funcoes& f = Biblioteca();
    std::string texto = MsgPinPad;
    // Each '|' becomes a carriage return, both in the text sent and in the logged call.
    std::replace(texto.begin(), texto.end(), '|', '\r');
    VerificarRetorno(Chamar(platform::ToLogText("PW_iPPDisplay( " + texto + " )"),
                            [&] { return f.PW_iPPDisplay(platform::Utf8ToAnsi(texto).c_str()); }));
}

// Asks the customer for a value on the PIN-pad. Returns it in UTF-8, or an empty string on any
// cancel or timeout.
std::string TOvraTEFPGWebAPI::ObterDadoPinPad(std::uint16_t iMessageId, std::uint8_t MinLen,
                                              std::uint8_t MaxLen, std::uint16_t TimeOutSec) {
    const Funcoes& f = Biblioteca();
    // Room for the longest answer and its terminating NUL.
    std::vector<char> buffer(std::max<std::size_t>(50, MaxLen) + 1, '\0');
    const std::int16_t ret =
        Chamar("PW_iPPGetUserData( " + PWDPINParaString(iMessageId) + ", " + std::to_string(MinLen) + ", " +
                   std::to_string(MaxLen) + ", " + std::to_string(TimeOutSec) + " )",
               [&] {
                   // PW_iPPAbort runs first, inside the same logged call as the request.
                   f.PW_iPPAbort();
                   return f.PW_iPPGetUserData(iMessageId, MinLen, MaxLen,
                                              static_cast<std::int16_t>(TimeOutSec), buffer.data());
               });
    switch (ret) {
    case PWRET_OK: {
        const std::string valor = DoBuffer(buffer.data(), buffer.size() - 1);
        // What the customer keyed in (a CPF, a card's security code) is theirs: its length will do.
        GravarLog("    " + OvraMascararParaLog(valor, sgSegredo));
        return platform::AnsiToUtf8(valor);
    }
    case PWRET_CANCEL:
    case PWRET_TIMEOUT:
    case PWRET_PPS_CANCEL:
    case PWRET_PPS_TIMEOUT:
    case PWRET_PPS_CANCEL2:
    case PWRET_PPS_TIMEOUT2:
        return {};
    default:
        break;
    }
    static constexpr TOvraTEFPGWebAPIErro Erros[] = {{PWRET_NOTINST, COvraPGWebMsgInstalacao},
                                                     {PWRET_INVCALL, COvraPGWebMsgPinPadNaoABECS},
                                                     {PWRET_DLLNOTINIT, COvraPGWebMsgNaoInicializada},
                                                     {PWRET_PPCOMERR, COvraPGWebMsgFalhaPinPad}};
    ErroDaBiblioteca(ret, Erros);
}

// Tests the PIN-pad link, showing the library's text to the operator between polls. Returns the
// presence byte once the test ends with PWRET_OK.
std::uint8_t TOvraTEFPGWebAPI::VerificarPresencaPinPad() {
    const Funcoes& f = Biblioteca();
    if (!f.PW_iPPCommTest)
        Falhar("Função PW_iPPCommTest não encontrada em: " + NomeBiblioteca());
    // The library's idle call waits while this loop talks to the PIN-pad.
    ++fpOcupado;
    // The destructor runs on every way out, return or exception. The last busy caller runs an idle
    // call deferred meanwhile, unless a transaction is open, and any error from it is dropped.
    struct Saida {
        TOvraTEFPGWebAPI& api;
        ~Saida() {
            --api.fpOcupado;
            if (api.fpOcupado == 0 && api.fpIdlePendente && !api.fpEmTransacao) {
                try {
                    api.ExecutarIdle();
                } catch (...) {
                }
            }
        }
    } saida{*this};

    std::vector<char> buffer(TamanhoDisplay + 1, '\0');
    for (;;) {
        std::uint8_t presente = 0;
        GravarLog("PW_iPPCommTest");
        const std::int16_t ret =
            f.PW_iPPCommTest(buffer.data(), static_cast<std::int16_t>(TamanhoDisplay), &presente);
        const std::string texto = DoBuffer(buffer.data(), TamanhoDisplay);
        GravarLog("  " + PWRETParaString(ret) + ", " + texto + ", " + std::to_string(presente));
        if (ret == PWRET_OK)
            return presente;
        // PWRET_NOTHING means still testing: its text is shown and the test repeats.
        if (ret != PWRET_NOTHING) {
            static constexpr TOvraTEFPGWebAPIErro Erros[] = {
                {PWRET_INVPARAM, COvraPGWebMsgIndiceInvalido},
                {PWRET_DLLNOTINIT, COvraPGWebMsgNaoInicializada}};
            ErroDaBiblioteca(ret, Erros);
        }
        ExibirMensagem(platform::AnsiToUtf8(texto), tmOperador, -1);
    }
}
