#include "OvraTEFAPIPayGoWeb.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <utility>

namespace {

// The engine as this driver runs it. Before the capture step serves the library's records it notes
// how each typed datum may be kept, so that what the operator typed as a secret stays out of the
// response (and so out of the TEF file) when the library hands it back among the results.
class TMotorPayGoWeb final : public TOvraTEFPGWebAPI {
public:
    // The stricter of the kind the code itself carries and the kind noted at capture; the enum
    // rises with secrecy, so std::max picks it: a code of sgNenhum that was typed hidden and noted
    // as sgSegredo yields sgSegredo.
    TOvraTEFSigilo Guarda(std::uint16_t codigo) const {
        const auto capturada = fCapturas.find(codigo);
        const TOvraTEFSigilo doCodigo = OvraPWGuardaDoCodigo(codigo);
        return capturada == fCapturas.end() ? doCodigo : std::max(doCodigo, capturada->second);
    }
    // Each operation starts with nothing typed.
    void EsquecerCapturas() { fCapturas.clear(); }

protected:
    // Only records of a kind above sgNenhum are noted; an identifier that repeats keeps the
    // strictest kind seen.
    std::int16_t ObterDados(std::span<PW_GetData> registros) override {
        for (const PW_GetData& registro : registros) {
            const TOvraTEFSigilo guarda = OvraPWGuardaDaCaptura(
                registro.bTipoDeDado, registro.bOcultarDadosDigitados == 1, registro.bValidacaoDado);
            if (guarda != sgNenhum) {
                // operator[] first inserts sgNenhum for a new identifier, so max leaves the new
                // kind in place.
                TOvraTEFSigilo& anotada = fCapturas[registro.wIdentificador];
                anotada = std::max(anotada, guarda);
            }
        }
        return TOvraTEFPGWebAPI::ObterDados(registros);
    }

private:
    // Identifier of each captured datum mapped to its strictest kind since the last
    // EsquecerCapturas.
    std::map<std::uint16_t, TOvraTEFSigilo> fCapturas;
};

// The value a table gives the key; `padrao` for a key it does not list.
template <class K, class V, std::size_t N> V Traduzir(const std::pair<K, V> (&tabela)[N], K chave, V padrao) {
    // Linear search over a small table; with a key listed twice the first row wins.
    for (const auto& [k, v] : tabela)
        if (k == chave)
            return v;
    return padrao;
}

// Any other outcome (tefstsErroDiverso) is undone.
std::uint32_t StatusPayGo(TOvraTEFStatusTransacao status) {
    static constexpr std::pair<TOvraTEFStatusTransacao, std::uint32_t> Status[] = {
        {tefstsSucessoAutomatico, PWCNF_CNF_AUTO}, {tefstsSucessoManual, PWCNF_CNF_MANU_AUT},
        {tefstsErroImpressao, PWCNF_REV_PRN_AUT},  {tefstsErroDispesador, PWCNF_REV_DISP_AUT},
        {tefstsErroEnergia, PWCNF_REV_PWR_AUT},
    };
    return Traduzir(Status, status, PWCNF_REV_MANU_AUT);
}

// Whole cents of an amount: times 100, rounded to two decimals, truncated.
std::string Centavos(double valor) {
    // 10.50 becomes 105000 / 100 = 1050, sent as "1050"; 0.019 becomes 190 / 100 = 1.9, truncated
    // to "1", so a fraction of a cent is dropped.
    const double centavos = std::round(valor * 100.0 * 100.0) / 100.0;
    return std::to_string(static_cast<std::int64_t>(std::trunc(centavos)));
}

// A line of a stored response as the library gave it: the lines keep the library's bytes escaped,
// and the library wants them back as they were.
std::string TextoDaLinha(TOvraTEFResp& resp, std::uint16_t info) {
    // Occurrence 0 of the line, its bytes converted from ANSI to UTF-8 and trimmed; callers take
    // empty text as the line being absent.
    return platform::Trim(platform::AnsiToUtf8(resp.LeInformacao(info, 0).AsBinary()));
}

// The request number exactly as the library wrote it (leading zeros and all): the library looks the
// transaction up by that text. Only a response without the line falls back to the number.
std::string NumeroRequisicao(TOvraTEFResp& resp) {
    const std::string texto = TextoDaLinha(resp, PWINFO_REQNUM);
    // A response without the line and with NumeroLoteTransacao 42 gives "42".
    return texto.empty() ? std::to_string(resp.NumeroLoteTransacao) : texto;
}

// Card reading, PIN and chip steps count as reading the card; data typing and confirmation steps
// count as typing; any step not listed is reported as plain opapiPinPad.
TOvraTEFAPIOperacaoAPI OperacaoAPI(TOvraTEFPGWebAPIOperacaoPinPad operacao) {
    static constexpr std::pair<TOvraTEFPGWebAPIOperacaoPinPad, TOvraTEFAPIOperacaoAPI> Operacoes[] = {
        {ppGetCard, opapiPinPadLerCartao},     {ppGetPIN, opapiPinPadLerCartao},
        {ppGoOnChip, opapiPinPadLerCartao},    {ppFinishChip, opapiPinPadLerCartao},
        {ppGetData, opapiPinPadDigitacao},     {ppConfirmData, opapiPinPadDigitacao},
        {ppGenericCMD, opapiPinPadDigitacao},  {ppDataConfirmation, opapiPinPadDigitacao},
        {ppGetUserData, opapiPinPadDigitacao}, {ppRemoveCard, opapiRemoveCartao},
        {ppLerQRCode, opapiLeituraQRCode},
    };
    return Traduzir(Operacoes, operacao, opapiPinPad);
}

// Only a value equal to one listed entry maps to it; anything else gives tedTodos.
TOvraTEFAPITiposEntrada TipoDeEntrada(std::uint8_t tipos) {
    static constexpr std::pair<std::uint8_t, TOvraTEFAPITiposEntrada> Tipos[] = {
        {PWTYP_ReadOnly, tedApenasLeitura},
        {PWTYP_Numerico, tedNumerico},
        {PWTYP_Alfabetico, tedAlfabetico},
        {PWTYP_AlfaNume, tedAlfaNum},
    };
    return Traduzir(Tipos, tipos, tedTodos);
}

// 100 and 101 are the engine's own: the manager's and the technical password.
TOvraTEFAPIValidacaoDado Validacao(std::uint8_t validacao) {
    static constexpr std::pair<std::uint8_t, TOvraTEFAPIValidacaoDado> Validacoes[] = {
        {PWVAL_NaoVazio, valdNaoVazio},  {PWVAL_Modulo10, valdDigMod10},
        {PWVAL_CPF_CNPJ, valdCPFouCNPJ}, {PWVAL_MMAA, valdMesAno},
        {PWVAL_DDMMAA, valdDiaMesAno},   {PWVAL_DuplaDigitacao, valdDuplaDigitacao},
        {100, valdSenhaLojista},         {101, valdSenhaTecnica},
    };
    // Any validation code not listed gives valdNenhuma.
    return Traduzir(Validacoes, validacao, valdNenhuma);
}

} // namespace

// The engine is always a TMotorPayGoWeb, which is what makes the static_casts to it elsewhere in
// this driver valid. Every callback captures this, which is why the destructor clears them all.
// TEFRespClass makes the component build its responses as TOvraTEFRespPayGoWeb.
TOvraTEFAPIClassPayGoWeb::TOvraTEFAPIClassPayGoWeb(TOvraTEFAPI* AOwner)
    : TOvraTEFAPIClass(AOwner), fpTEFPayGoAPI(std::make_unique<TMotorPayGoWeb>()) {
    TEFRespClass = &OvraCriarTEFResp<TOvraTEFRespPayGoWeb>;
    TOvraTEFPGWebAPI& api = *fpTEFPayGoAPI;
    // Every log line goes to the component's log and is marked handled.
    api.OnGravarLog = [this](const std::string& linha, bool& tratado) {
        fpOvraTEFAPI->GravarLog(linha);
        tratado = true;
    };
    api.OnExibeQRCode = [this](const std::string& dados) { OvraTEFAPI().ExibirQRCode(dados); };
    api.OnExibeMensagem = [this](const std::string& m, TOvraTEFPGWebAPITerminalMensagem t, int ms) {
        QuandoExibeMensagem(m, t, ms);
    };
    api.OnAguardaPinPad = [this](TOvraTEFPGWebAPIOperacaoPinPad op, bool& cancelar) {
        QuandoAguardaPinPad(op, cancelar);
    };
    api.OnExibeMenu = [this](const std::string& titulo, const std::vector<std::string>& opcoes, int& item,
                             bool& cancelado) { QuandoExibeMenu(titulo, opcoes, item, cancelado); };
    api.OnObtemCampo = [this](const TOvraTEFPGWebAPIDefinicaoCampo& d, std::string& resposta, bool& validado,
                              bool& cancelado) { QuandoObtemCampo(d, resposta, validado, cancelado); };
}

TOvraTEFAPIClassPayGoWeb::~TOvraTEFAPIClassPayGoWeb() {
    // The engine stops after this, while the component that owns the driver is itself being torn
    // down: whatever it would say on the way out has no one left to hear it.
    TOvraTEFPGWebAPI& api = *fpTEFPayGoAPI;
    api.OnGravarLog = nullptr;
    api.OnExibeMensagem = nullptr;
    api.OnExibeMenu = nullptr;
    api.OnObtemCampo = nullptr;
    api.OnAguardaPinPad = nullptr;
    api.OnExibeQRCode = nullptr;
    // Set in Inicializar rather than in the constructor, but cleared with the rest.
    api.OnAvaliarTransacaoPendente = nullptr;
}

// The same value is accepted at any time; a different one once initialised is reported through
// DoException, since the engine has already been given its directory.
void TOvraTEFAPIClassPayGoWeb::SetDiretorioTrabalho(const std::string& valor) {
    if (valor == fpDiretorioTrabalho)
        return;
    if (Inicializado)
        fpOvraTEFAPI->DoException(
            "TOvraTEFAPIClassPayGoWeb.DiretorioTrabalho não pode ser modificado após TEF "
            "Inicializado");
    fpDiretorioTrabalho = valor;
}

// An empty fpndReqNum means no pending transaction is held; ResolverTransacaoPendente then falls
// back to the last response.
void TOvraTEFAPIClassPayGoWeb::LimparPendente() {
    fpndReqNum.clear();
    fPndLocRef.clear();
    fPndExtRef.clear();
    fPndVirtMerch.clear();
    fPndAuthSyst.clear();
    fPndSemRegistro = false;
}

// Does nothing when already initialised; otherwise the working directory defaults to the
// component's own plus "PGWeb", and the other settings come from the component's terminal,
// automation and establishment data.
void TOvraTEFAPIClassPayGoWeb::Inicializar() {
    if (Inicializado)
        return;
    TOvraTEFAPI& tef = OvraTEFAPI();
    TOvraTEFPGWebAPI& api = *fpTEFPayGoAPI;

    const std::string diretorio =
        !fpDiretorioTrabalho.empty()
            ? fpDiretorioTrabalho
            : platform::IncludeTrailingPathDelimiter(tef.DiretorioTrabalho()) + "PGWeb";
    const std::string& servidor = tef.DadosTerminal().EnderecoServidor;
    // The server is "host:port": "srv:2000" gives host "srv" and port "2000"; without a colon
    // substr(0, npos) keeps the whole text as the host and the port is empty.
    const std::size_t doisPontos = servidor.find(':');
    api.SetDiretorioTrabalho(diretorio);
    api.SetEnderecoIP(servidor.substr(0, doisPontos));
    api.SetPortaTCP(doisPontos == std::string::npos ? std::string() : servidor.substr(doisPontos + 1));
    const TOvraTEFAPIDadosAutomacao& automacao = tef.DadosAutomacao();
    api.SetNomeAplicacao(automacao.NomeAplicacao());
    api.SetVersaoAplicacao(automacao.VersaoAplicacao());
    api.SetSoftwareHouse(automacao.NomeSoftwareHouse());
    api.SetNomeEstabelecimento(tef.DadosEstabelecimento().RazaoSocial());
    api.SuportaSaque = automacao.SuportaSaque;
    api.SuportaDesconto = automacao.SuportaDesconto;
    api.SuportaViasDiferenciadas = automacao.SuportaViasDiferenciadas;
    api.ImprimeViaClienteReduzida = automacao.ImprimeViaClienteReduzida;
    api.UtilizaSaldoTotalVoucher = automacao.UtilizaSaldoTotalVoucher;
    api.ExibicaoQRCode = static_cast<TOvraTEFPGWebAPIExibicaoQRCode>(tef.ExibicaoQRCode);
    api.ConfirmarTransacoesPendentesNoHost = tef.TratamentoTransacaoPendente() == tefpenConfirmar;
    // Whatever the setting, the driver weighs a transaction the host reports pending against the
    // stored responses: only one with a local record may be confirmed.
    api.OnAvaliarTransacaoPendente = [this](std::uint32_t& status, const std::string& reqNum,
                                            const std::string& locRef, const std::string& extRef,
                                            const std::string& virtMerch, const std::string& authSyst) {
        QuandoAvaliarTransacaoPendente(status, reqNum, locRef, extRef, virtMerch, authSyst);
    };

    // The pending callback is set before the engine starts, so it is there for any call from then
    // on; if the engine throws, the pending data are not cleared and the base Inicializar does not
    // run.
    api.Inicializar();
    LimparPendente();
    TOvraTEFAPIClass::Inicializar();
}

// The engine stops before the base class tears down its part.
void TOvraTEFAPIClassPayGoWeb::DesInicializar() {
    fpTEFPayGoAPI->DesInicializar();
    TOvraTEFAPIClass::DesInicializar();
}

// Runs the body and passes its result through; any std::exception has its text kept in
// fpErroOperacao and is rethrown unchanged, so InterpretarDadosDaTransacao can show it to the
// operator on a failed response.
template <typename F> bool TOvraTEFAPIClassPayGoWeb::Operacao(F&& corpo) {
    try {
        return corpo();
    } catch (const std::exception& e) {
        fpErroOperacao = e.what();
        throw;
    }
}

void TOvraTEFAPIClassPayGoWeb::IniciarMetodoOperacao(TOvraTEFAPIMetodo Metodo) {
    TOvraTEFAPIClass::IniciarMetodoOperacao(Metodo);
    LimparPendente();
    // Every operation starts from nothing: one that fails before the library runs must not hand
    // the previous transaction's approval to the application.
    fpErroOperacao.clear();
    // The engine's result lines are cleared too, so InterpretarDadosDaTransacao cannot read the
    // previous transaction's lines.
    fpTEFPayGoAPI->DadosDaTransacao().Clear();
    // Captures noted in the previous operation would otherwise mask codes typed plainly now.
    static_cast<TMotorPayGoWeb&>(*fpTEFPayGoAPI).EsquecerCapturas();
    // Confirming earlier pending transactions runs inside Operacao, so its failure is recorded and
    // propagates before the new operation starts.
    Operacao([this] {
        fpOvraTEFAPI->ConfirmarTransacoesPendentes();
        return true;
    });
}

void TOvraTEFAPIClassPayGoWeb::InterpretarDadosDaTransacao() {
    TOvraTEFAPIClass::InterpretarDadosDaTransacao();
    TOvraTEFResp& resp = fpOvraTEFAPI->UltimaRespostaTEF();
    resp.ViaClienteReduzida = fpOvraTEFAPI->DadosAutomacao().ImprimeViaClienteReduzida;
    // The one place where the library's results become the response's content: what may not be
    // kept is left out here, so it is in no stored file, nor in anything copied from the response.
    const auto& motor = static_cast<const TMotorPayGoWeb&>(*fpTEFPayGoAPI);
    // Each line is "code=value": a line without '=', with a code that is not a number, or with one
    // outside 0..65535 (such as "-1=x" or "70000=x") is skipped.
    for (const std::string& linha : fpTEFPayGoAPI->DadosDaTransacao().Linhas()) {
        const std::size_t igual = linha.find('=');
        if (igual == std::string::npos)
            continue;
        const auto codigo = platform::ParseInt32(std::string_view(linha).substr(0, igual));
        if (!codigo || *codigo < 0 || *codigo > 0xFFFF)
            continue;
        std::string valor = linha.substr(igual + 1);
        // The values travel escaped; the mask counts the library's own characters.
        if (const TOvraTEFSigilo sigilo = motor.Guarda(static_cast<std::uint16_t>(*codigo));
            sigilo != sgNenhum)
            valor = platform::EscapeBinary(OvraValorParaArquivo(platform::UnescapeBinary(valor), sigilo));
        // An empty value writes nothing: a secret, which OvraValorParaArquivo empties, and a card
        // number of ten characters or fewer leave no line at all.
        if (!valor.empty())
            resp.Conteudo().GravaInformacao(*codigo, 0, valor);
    }
    // Properties are derived only after every line is in, so they see the masked content.
    resp.ConteudoToProperty();
    // Only a failed response gets the recorded error text, replacing whatever the operator text
    // held.
    if (!resp.Sucesso && !fpErroOperacao.empty())
        resp.TextoEspecialOperador = fpErroOperacao;
}

// Only the engine's own exception from starting the transaction is turned into false here; one
// thrown while the transaction runs goes up to Operacao.
bool TOvraTEFAPIClassPayGoWeb::ExecutarTransacao(std::uint8_t operacao,
                                                 const TOvraTEFParametros& parametros) {
    TOvraTEFPGWebAPI& api = *fpTEFPayGoAPI;
    try {
        api.IniciarTransacao(operacao, &parametros);
    } catch (const EOvraTEFPayGoWeb& e) {
        // The engine has already closed the transaction it could not open; the operation failed, and
        // the response says why.
        fpErroOperacao = e.what();
        return false;
    }
    return api.ExecutarTransacao();
}

bool TOvraTEFAPIClassPayGoWeb::EfetuarPagamento(platform::Currency ValorPagto,
                                                TOvraTEFModalidadePagamento Modalidade,
                                                TOvraTEFTiposCartao CartoesAceitos,
                                                TOvraTEFModalidadeFinanciamento Financiamento,
                                                std::uint8_t Parcelas, platform::TDateTime DataPreDatado) {
    return Operacao([&] {
        VerificarIdentificadorVendaInformado();
        // A zero or negative amount is refused before anything is sent.
        if (ValorPagto <= platform::Currency())
            fpOvraTEFAPI->DoException("Valor do Pagamento inválido");

        // FISCALREF carries the component's transaction identifier.
        TOvraTEFParametros p;
        p.SetValueInfo(PWINFO_FISCALREF, fpOvraTEFAPI->RespostasTEF().IdentificadorTransacao());
        p.Add(std::to_string(PWINFO_CURREXP) + "=2");
        p.Add(std::to_string(PWINFO_TOTAMNT) + "=" + std::to_string(ValorPagto.Raw() / 100));
        p.Add(std::to_string(PWINFO_CURRENCY) + "=" +
              std::to_string(fpOvraTEFAPI->DadosAutomacao().MoedaISO4217));

        static constexpr std::pair<TOvraTEFModalidadePagamento, int> Modalidades[] = {
            {tefmpCartao, 1}, {tefmpDinheiro, 2}, {tefmpCheque, 4}, {tefmpCarteiraVirtual, 8}};
        // A modality not in the table maps to 0 and sends no PAYMNTTYPE line; the same holds for
        // financing below.
        const int tipoPagamento = Traduzir(Modalidades, Modalidade, 0);
        if (tipoPagamento > 0)
            p.Add(std::to_string(PWINFO_PAYMNTTYPE) + "=" + std::to_string(tipoPagamento));

        int cartoes = 0;
        const std::pair<TOvraTEFTipoCartao, int> bits[] = {{teftcCredito, 1}, {teftcDebito, 2},
                                                           {teftcVoucher, 4}, {teftcPrivateLabel, 8},
                                                           {teftcFrota, 16},  {teftcOutros, 128}};
        // Each accepted card type adds its bit: credit and debit give 1 + 2 = 3; when no listed
        // type is accepted no CARDTYPE line is sent.
        for (const auto& [tipo, bit] : bits)
            if (CartoesAceitos.Contem(tipo))
                cartoes += bit;
        if (cartoes > 0)
            p.Add(std::to_string(PWINFO_CARDTYPE) + "=" + std::to_string(cartoes));

        static constexpr std::pair<TOvraTEFModalidadeFinanciamento, int> Financiamentos[] = {
            {tefmfAVista, 1},
            {tefmfParceladoEmissor, 2},
            {tefmfParceladoEstabelecimento, 4},
            {tefmfPredatado, 8},
            {tefmfCreditoEmissor, 16}};
        const int financiamento = Traduzir(Financiamentos, Financiamento, 0);
        if (financiamento > 0)
            p.Add(std::to_string(PWINFO_FINTYPE) + "=" + std::to_string(financiamento));
        // Zero instalments and an empty date send nothing; a date goes as ddmmyy.
        if (Parcelas > 0)
            p.Add(std::to_string(PWINFO_INSTALLMENTS) + "=" + std::to_string(Parcelas));
        if (!DataPreDatado.Vazio())
            p.Add(std::to_string(PWINFO_INSTALLMDATE) + "=" +
                  platform::FormatDateTime("ddmmyy", DataPreDatado));
        if (!Autorizador.empty())
            p.Add(std::to_string(PWINFO_AUTHSYST) + "=" + Autorizador);
        return ExecutarTransacao(OperacaoVenda, p);
    });
}

bool TOvraTEFAPIClassPayGoWeb::EfetuarAdministrativa(TOvraTEFOperacao OperacaoAdm) {
    static constexpr std::pair<TOvraTEFOperacao, std::uint8_t> Operacoes[] = {
        {tefopPagamento, PWOPER_SALE},
        {tefopTesteComunicacao, PWOPER_NULL},
        {tefopVersao, PWOPER_VERSION},
        {tefopFechamento, PWOPER_SETTLEMNT},
        {tefopCancelamento, PWOPER_SALEVOID},
        {tefopReimpressao, PWOPER_REPRINT},
        {tefopPrePago, PWOPER_PREPAID},
        {tefopPreAutorizacao, PWOPER_PREAUTH},
        {tefopConsultaSaldo, PWOPER_CRDBALINQ},
        {tefopConsultaCheque, PWOPER_CHECKINQ},
        {tefopPagamentoConta, PWOPER_BILLPAYMENT},
        {tefopRelatResumido, PWOPER_RPTSUMMARY},
        {tefopRelatSintetico, PWOPER_RPTTRUNC},
        {tefopRelatDetalhado, PWOPER_RPTDETAIL},
    };
    // tefopNenhuma and tefopAdministrativo: the library's administrative operation.
    const std::uint8_t operacao = Traduzir(Operacoes, OperacaoAdm, PWOPER_ADMIN);
    // The number goes through the string overload as text, so both entry points share one path and
    // parse the same way.
    return EfetuarAdministrativa(std::to_string(operacao));
}

bool TOvraTEFAPIClassPayGoWeb::EfetuarAdministrativa(const std::string& CodOperacaoAdm) {
    return Operacao([&] {
        std::uint8_t operacao = OperacaoAdministrativa;
        // The code is trimmed and parsed: " 32 " gives 32, while text that is not a number, or a
        // value outside 0..255 such as "300", leaves OperacaoAdministrativa.
        const auto codigo = platform::ParseInt32(platform::Trim(CodOperacaoAdm));
        if (codigo && *codigo >= 0 && *codigo <= 255)
            operacao = static_cast<std::uint8_t>(*codigo);
        TOvraTEFParametros p;
        if (!Autorizador.empty())
            p.SetValueInfo(PWINFO_AUTHSYST, Autorizador);
        const std::string& identificador = fpOvraTEFAPI->RespostasTEF().IdentificadorTransacao();
        // FISCALREF is sent only when the component has an identifier.
        if (!identificador.empty())
            p.Add(std::to_string(PWINFO_FISCALREF) + "=" + identificador);
        return ExecutarTransacao(operacao, p);
    });
}

bool TOvraTEFAPIClassPayGoWeb::CancelarTransacao(const std::string& NSU,
                                                 const std::string& CodigoAutorizacaoTransacao,
                                                 platform::TDateTime DataHoraTransacao, double Valor,
                                                 const std::string& CodigoFinalizacao,
                                                 const std::string& Rede) {
    return Operacao([&] {
        // The authorization code goes under both TRNORIGAUTH and TRNORIGAUTHCODE; the original
        // date and time go as ddmmyy and hhnnss.
        TOvraTEFParametros p;
        auto adicionar = [&](std::uint16_t info, const std::string& valor) {
            p.Add(std::to_string(info) + "=" + valor);
        };
        adicionar(PWINFO_TRNORIGNSU, NSU);
        adicionar(PWINFO_TRNORIGDATE, platform::FormatDateTime("ddmmyy", DataHoraTransacao));
        adicionar(PWINFO_TRNORIGTIME, platform::FormatDateTime("hhnnss", DataHoraTransacao));
        adicionar(PWINFO_TRNORIGAMNT, Centavos(Valor));
        adicionar(PWINFO_TRNORIGAUTH, CodigoAutorizacaoTransacao);
        adicionar(PWINFO_TRNORIGAUTHCODE, CodigoAutorizacaoTransacao);
        // The stored response is sought only when both the network and the finalization code are
        // given; when found, its local reference, its request number as the library wrote it, and
        // any of four more lines it holds are added.
        if (!Rede.empty() && !CodigoFinalizacao.empty()) {
            TOvraTEFAPIRespostas& respostas = fpOvraTEFAPI->RespostasTEF();
            const int i = respostas.AcharTransacao(Rede, NSU, CodigoFinalizacao);
            if (i >= 0) {
                TOvraTEFResp& r = respostas.Items(i);
                adicionar(PWINFO_TRNORIGLOCREF, r.Finalizacao);
                adicionar(PWINFO_TRNORIGREQNUM, NumeroRequisicao(r));
                for (const std::uint16_t info :
                     {PWINFO_CARDTYPE, PWINFO_VIRTMERCH, PWINFO_AUTMERCHID, PWINFO_FINTYPE}) {
                    const std::string valor = TextoDaLinha(r, info);
                    if (!valor.empty())
                        adicionar(info, valor);
                }
            }
        }
        // The network named by the caller wins over the driver's Autorizador; with neither, no
        // AUTHSYST line is sent.
        if (!Rede.empty())
            adicionar(PWINFO_AUTHSYST, Rede);
        else if (!Autorizador.empty())
            adicionar(PWINFO_AUTHSYST, Autorizador);
        return ExecutarTransacao(OperacaoCancelamento, p);
    });
}

// Needs a stored response matching network, NSU and finalization code; the engine is told the
// outcome with that response's own request number and references. An engine complaint that the
// transaction is invalid surfaces as EOvraTEFTransacaoJaResolvida.
void TOvraTEFAPIClassPayGoWeb::FinalizarTransacao(const std::string& Rede, const std::string& NSU,
                                                  const std::string& CodigoFinalizacao,
                                                  TOvraTEFStatusTransacao AStatus) {
    TOvraTEFAPIRespostas& respostas = fpOvraTEFAPI->RespostasTEF();
    const int i = respostas.AcharTransacao(Rede, NSU, CodigoFinalizacao);
    if (i < 0)
        fpOvraTEFAPI->DoException("Transação não encontrada [" + Rede + " " + NSU + " " + CodigoFinalizacao +
                                  "]");
    TOvraTEFResp& r = respostas.Items(i);
    try {
        fpTEFPayGoAPI->FinalizarTransacao(StatusPayGo(AStatus), NumeroRequisicao(r), r.Finalizacao, r.NSU,
                                          r.Estabelecimento, r.Rede);
    } catch (const EOvraTEFPayGoWebTransacaoInvalida& e) {
        throw EOvraTEFTransacaoJaResolvida(e.what());
    }
}

void TOvraTEFAPIClassPayGoWeb::ResolverTransacaoPendente(TOvraTEFStatusTransacao AStatus) {
    // Nothing held from the engine's callback: the last response's lines supply the references, so
    // a pending transaction from that response can still be resolved.
    if (fpndReqNum.empty()) {
        TOvraTEFResp& u = fpOvraTEFAPI->UltimaRespostaTEF();
        fpndReqNum = TextoDaLinha(u, PWINFO_REQNUM);
        fPndLocRef = TextoDaLinha(u, PWINFO_AUTLOCREF);
        fPndExtRef = TextoDaLinha(u, PWINFO_AUTEXTREF);
        fPndVirtMerch = TextoDaLinha(u, PWINFO_VIRTMERCH);
        fPndAuthSyst = TextoDaLinha(u, PWINFO_AUTHSYST);
    }
    if (fpndReqNum.empty())
        fpOvraTEFAPI->DoException("Não há transação Pendente");
    std::uint32_t status = StatusPayGo(AStatus);
    // A pending transaction with no local record is never confirmed: a confirming status is
    // replaced by a reversal and logged.
    if (fPndSemRegistro && OvraStatusConfirma(AStatus)) {
        fpOvraTEFAPI->GravarLog("Transação pendente sem registro local não pode ser confirmada: Rede " +
                                fPndAuthSyst + ", NSU " + fPndExtRef + "; será estornada");
        status = PWCNF_REV_MANU_AUT;
    }
    try {
        fpTEFPayGoAPI->FinalizarTransacao(status, fpndReqNum, fPndLocRef, fPndExtRef, fPndVirtMerch,
                                          fPndAuthSyst);
    } catch (const EOvraTEFPayGoWebTransacaoInvalida& e) {
        // The held data are cleared on both paths, so a failed resolution leaves no stale pending
        // transaction behind.
        LimparPendente();
        throw EOvraTEFTransacaoJaResolvida(e.what());
    }
    LimparPendente();
}

void TOvraTEFAPIClassPayGoWeb::AbortarTransacaoEmAndamento() {
    fpTEFPayGoAPI->AbortarTransacao();
}

void TOvraTEFAPIClassPayGoWeb::ExibirMensagemPinPad(const std::string& MsgPinPad) {
    fpTEFPayGoAPI->ExibirMensagemPinPad(MsgPinPad);
}

// Pedidos is indexed by TipoDado's numeric value, so its rows follow that enum's order; a value
// outside the table is reported as unsupported.
std::string TOvraTEFAPIClassPayGoWeb::ObterDadoPinPad(TOvraTEFAPIDadoPinPad TipoDado, std::int16_t TimeOut) {
    struct Pedido {
        std::uint16_t mensagem;
        std::uint8_t minimo, maximo;
    };
    static constexpr Pedido Pedidos[] = {
        {PWDPIN_DIGITE_O_DDD, 2, 2},
        {PWDPIN_REDIGITE_O_DDD, 2, 2},
        {PWDPIN_DIGITE_O_TELEFONE, 8, 9},
        {PWDPIN_REDIGITE_O_TELEFONE, 8, 9},
        {PWDPIN_DIGITE_DDD_TELEFONE, 10, 11},
        {PWDPIN_REDIGITE_DDD_TELEFONE, 10, 11},
        {PWDPIN_DIGITE_O_CPF, 11, 11},
        {PWDPIN_REDIGITE_O_CPF, 11, 11},
        {PWDPIN_DIGITE_O_RG, 5, 11},
        {PWDPIN_REDIGITE_O_RG, 5, 11},
        {PWDPIN_DIGITE_OS_4_ULTIMOS_DIGITOS, 4, 4},
        {PWDPIN_DIGITE_CODIGO_DE_SEGURANCA, 3, 3},
        {PWDPIN_DIGITE_O_CNPJ, 14, 14},
        {PWDPIN_REDIGITE_O_CNPJ, 14, 14},
    };
    const int i = static_cast<int>(TipoDado);
    if (i < 0 || i >= static_cast<int>(std::size(Pedidos)))
        fpOvraTEFAPI->DoException(std::string("Captura Tipo: ") + OvraNome(TipoDado) +
                                  " não suportada por: " + ClassName());
    const Pedido& p = Pedidos[i];
    // A negative time-out is no time-out the library could honour: it waits as little as it may.
    const auto segundos = static_cast<std::uint16_t>(std::max<int>(TimeOut, 0) / 1000);
    return fpTEFPayGoAPI->ObterDadoPinPad(p.mensagem, p.minimo, p.maximo, segundos);
}

std::uint8_t TOvraTEFAPIClassPayGoWeb::VerificarPresencaPinPad() {
    return fpTEFPayGoAPI->VerificarPresencaPinPad();
}

// ---------------------------------------------------------------------------------------------
// Bridges from the engine's callbacks to the TEF API events

void TOvraTEFAPIClassPayGoWeb::QuandoExibeMensagem(const std::string& Mensagem,
                                                   TOvraTEFPGWebAPITerminalMensagem Terminal,
                                                   int MilissegundosExibicao) {
    // Any terminal other than operator or customer shows on every screen.
    const TOvraTEFAPITela tela = Terminal == tmOperador  ? telaOperador
                                 : Terminal == tmCliente ? telaCliente
                                                         : telaTodas;
    OvraTEFAPI().ExibirMensagem(Mensagem, tela, MilissegundosExibicao);
}

void TOvraTEFAPIClassPayGoWeb::QuandoExibeMenu(const std::string& Titulo,
                                               const std::vector<std::string>& Opcoes, int& ItemSelecionado,
                                               bool& Cancelado) {
    std::int32_t item = ItemSelecionado;
    OvraTEFAPI().PerguntarMenu(Titulo, Opcoes, item);
    ItemSelecionado = item;
    // A negative item after the menu is taken as cancellation.
    Cancelado = item < 0;
}

void TOvraTEFAPIClassPayGoWeb::QuandoObtemCampo(const TOvraTEFPGWebAPIDefinicaoCampo& DefinicaoCampo,
                                                std::string& Resposta, bool& Validado, bool& Cancelado) {
    TOvraTEFAPIDefinicaoCampo d;
    d.TituloPergunta = DefinicaoCampo.Titulo;
    d.MascaraDeCaptura = DefinicaoCampo.MascaraDeCaptura;
    d.TipoDeEntrada = TipoDeEntrada(DefinicaoCampo.TiposEntradaPermitidos);
    d.TamanhoMinimo = DefinicaoCampo.TamanhoMinimo;
    d.TamanhoMaximo = DefinicaoCampo.TamanhoMaximo;
    d.ValorMinimo = DefinicaoCampo.ValorMinimo;
    d.ValorMaximo = DefinicaoCampo.ValorMaximo;
    d.OcultarDadosDigitados = DefinicaoCampo.OcultarDadosDigitados;
    d.ValidacaoDado = Validacao(DefinicaoCampo.ValidacaoDado);
    OvraTEFAPI().PerguntarCampo(d, Resposta, Validado, Cancelado);
    // An amount typed with its two decimals goes to the library in cents.
    const std::size_t ponto = Resposta.find('.');
    if (ponto != std::string::npos && ponto + 3 == Resposta.size())
        Resposta.erase(ponto, 1);
}

void TOvraTEFAPIClassPayGoWeb::QuandoAguardaPinPad(TOvraTEFPGWebAPIOperacaoPinPad OperacaoPinPad,
                                                   bool& Cancelar) {
    TOvraTEFAPI& tef = OvraTEFAPI();
    // Without a handler, Cancelar is left as the engine passed it.
    if (!tef.QuandoEsperarOperacao)
        return;
    Cancelar = false;
    tef.EsperarOperacao(OperacaoAPI(OperacaoPinPad), Cancelar);
}

// The engine asks what to do with a transaction it reports pending. The transaction is looked up
// among stored responses by network, by its external reference as NSU and by its local reference
// as finalization code.
void TOvraTEFAPIClassPayGoWeb::QuandoAvaliarTransacaoPendente(
    std::uint32_t& Status, const std::string& pszReqNum, const std::string& pszLocRef,
    const std::string& pszExtRef, const std::string& pszVirtMerch, const std::string& pszAuthSyst) {
    TOvraTEFAPIComum& tef = *fpOvraTEFAPI;
    const int indice = tef.RespostasTEF().AcharTransacao(pszAuthSyst, pszExtRef, pszLocRef);
    const bool registrada = indice >= 0;
    if (tef.TratamentoTransacaoPendente() != tefpenPerguntar) {
        // The engine sends what is decided here. A transaction with a stored response goes through
        // the component, so that its file records the outcome; one without is undone, never
        // confirmed: the point of sale has no record of the sale it would charge for.
        if (registrada) {
            const TOvraTEFResp& r = tef.RespostasTEF().Items(indice);
            if (r.CNFEnviado()) {
                // Finalised here but not at the host: the same outcome once more.
                Status = r.Estornada() ? PWCNF_REV_MANU_AUT : PWCNF_CNF_MANU_AUT;
                tef.AnotarPendenteResolvida(r.Estornada() ? tefstsErroDiverso : tefstsSucessoManual);
                return;
            }
            // Under tefpenConfirmar the transaction is finalised as tefstsSucessoManual; under any
            // other automatic setting it is finalised as tefstsErroDiverso.
            Status = 0;
            const TOvraTEFStatusTransacao status = tef.TratamentoTransacaoPendente() == tefpenConfirmar
                                                       ? tefstsSucessoManual
                                                       : tefstsErroDiverso;
            tef.FinalizarTransacao(pszAuthSyst, pszExtRef, pszLocRef, status);
            tef.AnotarPendenteResolvida(status);
            return;
        }
        tef.GravarLog("Transação pendente sem registro local, estornada: Rede " + pszAuthSyst + ", NSU " +
                      pszExtRef);
        Status = PWCNF_REV_MANU_AUT;
        tef.AnotarPendenteResolvida(tefstsErroDiverso);
        return;
    }
    // Held for ResolverTransacaoPendente, which sends the application's decision with these
    // references and will not confirm a transaction that has no record.
    fpndReqNum = pszReqNum;
    fPndLocRef = pszLocRef;
    fPndExtRef = pszExtRef;
    fPndVirtMerch = pszVirtMerch;
    fPndAuthSyst = pszAuthSyst;
    fPndSemRegistro = !registrada;
    if (fPndSemRegistro)
        tef.GravarLog("Transação pendente sem registro local: Rede " + pszAuthSyst + ", NSU " + pszExtRef);
    // The application decides, through ResolverTransacaoPendente; the engine sends nothing itself.
    Status = 0;
    // The application is told through ProcessarTransacaoPendente, with the network and the NSU in
    // the message.
    tef.ProcessarTransacaoPendente("Transação Pendente.\r\nRede: " + pszAuthSyst + "\r\nNSU: " + pszExtRef);
}
