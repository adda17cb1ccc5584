// The transaction: opened with its mandatory data and parameters, run through the library's
// execution loop to its results, confirmed or undone, and a pending one resolved; between
// transactions, the library's idle call.

#include "OvraTEFPayGoWebComum.h"

#include "platform/CodePage.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Size passed to PW_iGetResult. Each result buffer is one byte larger and zero-filled, so the byte
// the library is not told of stays '\0'.
constexpr std::uint32_t TamanhoResultado = 10240;
// Upper bound, in milliseconds, for the idle timer. An idle time further ahead still starts the
// timer with at most 300000 ms, which is five minutes.
constexpr std::uint32_t IntervaloIdleMaximo = 300000;

} // namespace

// ---------------------------------------------------------------------------------------------
// Transactions

void TOvraTEFPGWebAPI::SetEmTransacao(bool valor) {
    // Only a real change acts. Entering twice would otherwise wipe the data of a running
    // transaction, and leaving twice would query the idle time and clear the screens again.
    if (valor == fpEmTransacao)
        return;
    fpEmTransacao = valor;
    // Entering resets what belongs to one transaction: its collected results, whether the pin pad
    // was used, and the secrecy levels that AdicionarParametro records per code.
    if (valor) {
        fpDadosDaTransacao.Clear();
        fpPinPadUsado = false;
        fpCodigosOcultos.clear();
        return;
    }
    // Without a value, AgendarIdle asks the library for its idle time only if the scheduled moment
    // has passed. Then an idle call that ExecutarIdle put off during the transaction is made now,
    // since fpEmTransacao is already false. Last, every screen's message is cleared.
    AgendarIdle(std::nullopt);
    if (fpIdlePendente)
        ExecutarIdle();
    ExibirMensagem("", tmTodas, -1);
}

// Order matters. The library opens the transaction first, and the flag is raised once it accepts.
// Parameters follow: mandatory data, then the queued fpParametrosAdicionais (sent once and then
// emptied), then this call's own list. Any failure while adding them reverses the transaction and
// drops the flag before rethrowing.
void TOvraTEFPGWebAPI::IniciarTransacao(std::uint8_t iOPER,
                                        const TOvraTEFParametros* ParametrosAdicionaisTransacao) {
    if (fpEmTransacao)
        Falhar(COvraPGWebMsgTransacaoIniciada);
    const Funcoes& f = Biblioteca();
    // Failures of PW_iNewTransac that the table lists are reported with the module's own messages.
    // The flag below is raised only after this call succeeds, so a refused start leaves nothing to
    // undo.
    static constexpr TOvraTEFPGWebAPIErro Erros[] = {{PWRET_NOTINST, COvraPGWebMsgInstalacao},
                                                     {PWRET_DLLNOTINIT, COvraPGWebMsgNaoInicializada}};
    VerificarRetorno(
        Chamar("PW_iNewTransac( " + PWOPERParaString(iOPER) + " )", [&] { return f.PW_iNewTransac(iOPER); }),
        Erros);
    SetEmTransacao(true);

    try {
        AdicionarDadosObrigatorios();
        for (const auto& linha : fpParametrosAdicionais.Linhas())
            AdicionarParametro(linha);
        // Emptied here, so the queued parameters go with this transaction only.
        fpParametrosAdicionais.Clear();
        if (ParametrosAdicionaisTransacao)
            for (const auto& linha : ParametrosAdicionaisTransacao->Linhas())
                AdicionarParametro(linha);
    } catch (const std::exception& e) {
        // EstornarTransacaoEmAndamento reverses only when the library reports PWINFO_CNFREQ as
        // "1". Its own failure is swallowed, so the error reported is the first one.
        try {
            EstornarTransacaoEmAndamento();
        } catch (const std::exception&) {
            // Already logged; the error to report is the first one.
        }
        // Left open, every later transaction would fail with "Já foi iniciada uma Transação".
        try {
            SetEmTransacao(false);
        } catch (const std::exception&) {
        }
        // Errors of this module's own type go up unchanged. Any other is first handed to
        // DoException with its text, then rethrown.
        if (dynamic_cast<const EOvraTEFPayGoWeb*>(&e))
            throw;
        DoException(e.what());
        throw;
    }
}

void TOvraTEFPGWebAPI::AdicionarDadosObrigatorios() {
    GravarLog("TOvraTEFPGWebAPI.AdicionarDadosObrigatorios");
    // Capability bitmask for PWINFO_AUTCAP. 4 is always set, and each supported feature adds its
    // own power of two, so the terms never collide. With only SuportaSaque and SuportaDesconto
    // true, the value sent is 4 + 1 + 2 = 7.
    std::uint32_t capacidades = 4;
    if (SuportaSaque)
        capacidades += 1;
    if (SuportaDesconto)
        capacidades += 2;
    if (SuportaViasDiferenciadas)
        capacidades += 8;
    if (ImprimeViaClienteReduzida)
        capacidades += 16;
    if (UtilizaSaldoTotalVoucher)
        capacidades += 32;
    if (RemocaoCartaoPinPad)
        capacidades += 64;
    if (ExibeMensagemCheckout)
        capacidades += 128;
    if (ExibicaoQRCode != qreNaoSuportado)
        capacidades += 256;

    // Sent at every transaction start: the automation's name, version and developer, the
    // capability sum as decimal text, and a fixed identification text.
    AdicionarParametro(PWINFO_AUTNAME, fpNomeAplicacao);
    AdicionarParametro(PWINFO_AUTVER, fpVersaoAplicacao);
    AdicionarParametro(PWINFO_AUTDEV, fpSoftwareHouse);
    AdicionarParametro(PWINFO_AUTCAP, std::to_string(capacidades));
    AdicionarParametro(PWINFO_MERCHADDDATA4, "OvraTEFPGWebAPI 1.0.1");
    // A QR preference is sent only when a display mode is chosen. qreNaoSuportado, or any other
    // value, sends none, just as the 256 bit is left out above.
    if (ExibicaoQRCode == qreExibirNoCheckOut)
        AdicionarParametro(PWINFO_DSPQRPREF, "2");
    else if (ExibicaoQRCode == qreExibirNoPinPad)
        AdicionarParametro(PWINFO_DSPQRPREF, "1");
}

// Splits "code=value" at the first '=', so the value may itself hold '=': "513=a=b" sends code 513
// with the value "a=b". A line without '=', with a non-numeric code, or with a code outside
// 0..65535 is skipped without error.
void TOvraTEFPGWebAPI::AdicionarParametro(const std::string& AKeyValueStr) {
    const std::size_t igual = AKeyValueStr.find('=');
    if (igual == std::string::npos)
        return;
    const auto codigo = platform::ParseInt32(std::string_view(AKeyValueStr).substr(0, igual));
    if (!codigo || *codigo < 0 || *codigo > 0xFFFF)
        return;
    AdicionarParametro(static_cast<std::uint16_t>(*codigo), AKeyValueStr.substr(igual + 1));
}

// The bool form maps true to sgSegredo and false to sgNenhum.
void TOvraTEFPGWebAPI::AdicionarParametro(std::uint16_t iINFO, const std::string& AValor, bool Oculto) {
    AdicionarParametro(iINFO, AValor, Oculto ? sgSegredo : sgNenhum);
}

void TOvraTEFPGWebAPI::AdicionarParametro(std::uint16_t iINFO, const std::string& AValor,
                                          TOvraTEFPGWebAPISigilo Sigilo) {
    const Funcoes& f = Biblioteca();
    if (Sigilo != sgNenhum) {
        // A code's secrecy only rises. operator[] adds the code on first use, and std::max keeps
        // the strongest level any call gave it. A later call with sgNenhum skips this block, so it
        // never lowers the level.
        TOvraTEFPGWebAPISigilo& guardado = fpCodigosOcultos[iINFO];
        guardado = std::max(guardado, Sigilo);
    }
    const std::string valorLog = ValorParaLog(iINFO, AValor);
    const std::int16_t ret = Chamar("PW_iAddParam( " + PWINFOParaString(iINFO) + ", " + valorLog + " )", [&] {
        // The library takes ANSI text, so the UTF-8 value is converted at the call. The log line
        // shows valorLog, built by ValorParaLog, rather than the raw value.
        return f.PW_iAddParam(iINFO, platform::Utf8ToAnsi(AValor).c_str());
    });
    // An invalid parameter gets a message naming the code and the value as logged. This check
    // comes before the generic table check below.
    if (ret == PWRET_INVPARAM)
        Falhar("Valor " + valorLog + " Inválido para parâmetro " + PWINFOParaString(iINFO));
    static constexpr TOvraTEFPGWebAPIErro Erros[] = {{PWRET_NOTINST, COvraPGWebMsgInstalacao},
                                                     {PWRET_TRNNOTINIT, COvraPGWebMsgTransacaoNaoIniciada},
                                                     {PWRET_DLLNOTINIT, COvraPGWebMsgNaoInicializada}};
    VerificarRetorno(ret, Erros);
}

// Loops on PW_iExecTransac. PWRET_OK ends the loop; PWRET_NOTHING waits EsperaPoll and polls
// again; PWRET_MOREDATA hands the filled records to ObterDados, whose return decides whether the
// loop goes on; any other return ends it. Afterwards, whether it failed or not, results are read,
// PWINFO_RET is stored and the transaction is left. The result is true only for PWRET_OK.
bool TOvraTEFPGWebAPI::ExecutarTransacao() {
    GravarLog("TOvraTEFPGWebAPI.ExecutarTransacao");
    fpUltimoQRCode.clear();
    fpPinPadUsado = false;
    // Starts as PWRET_CANCEL, so an exception before the loop, such as from the PWINFO_PROCESSMSG
    // query, ends as a cancellation and never as success.
    std::int16_t ret = PWRET_CANCEL;
    std::string erro;

    try {
        const std::string processando = platform::Trim(ObterInfo(PWINFO_PROCESSMSG));
        if (!processando.empty())
            ExibirMensagem(processando, tmCliente, -1);

        const Funcoes& f = Biblioteca();
        // Set to OK only so that the loop is entered.
        ret = PWRET_OK;
        while (ret == PWRET_OK || ret == PWRET_NOTHING || ret == PWRET_MOREDATA) {
            // An in/out count, reset before every call, since the library writes back how many
            // records it filled.
            std::int16_t quantidade = 10;
            GravarLog("PW_iExecTransac()");
            ret = f.PW_iExecTransac(fpRegistros.get(), &quantidade);
            GravarLog("  " + PWRETParaString(ret) + ", NumParams: " + std::to_string(quantidade));
            // This break is needed because PWRET_OK also satisfies the loop condition and would
            // otherwise call PW_iExecTransac again.
            if (ret == PWRET_OK)
                break;
            if (ret == PWRET_NOTHING) {
                // With a QR code on show the customer pays on the phone, and the library answers
                // "nothing yet" until the host knows: that wait is the operator's to give up, at each
                // poll, as the QR display itself is.
                if (!fpUltimoQRCode.empty()) {
                    bool cancelar = false;
                    AguardarPinPad(ppLerQRCode, cancelar);
                    if (cancelar) {
                        // AbortarTransacao returns PWRET_CANCEL, which selects the cancel message
                        // below. If the abort call itself fails, its exception is caught further
                        // down and becomes the error text.
                        ret = AbortarTransacao();
                        break;
                    }
                }
                Relogio().Dormir(EsperaPoll);
            } else if (ret == PWRET_MOREDATA) {
                // Never more records than the array holds, whatever count the library wrote back.
                const auto n = static_cast<std::size_t>(std::clamp<int>(quantidade, 0, NumRegistros));
                // A menu can hold no more options than its arrays; a larger count would read past them.
                for (std::size_t i = 0; i < n; ++i)
                    fpRegistros[i].bNumOpcoesMenu = std::min<std::uint8_t>(fpRegistros[i].bNumOpcoesMenu, 40);
                // ObterDados' return drives the loop. PWRET_OK, PWRET_NOTHING or PWRET_MOREDATA
                // keep it running; anything else leaves with that code.
                ret = ObterDados(std::span<PW_GetData>(fpRegistros.get(), n));
            }
        }

        // The QR image is taken down once the loop is over, before any message about the outcome.
        if (!fpUltimoQRCode.empty()) {
            fpUltimoQRCode.clear();
            ExibirQRCode("");
        }

        static constexpr TOvraTEFPGWebAPIErro Erros[] = {
            {PWRET_NOMANDATORY, COvraPGWebMsgSemObrigatorios},
            {PWRET_DLLNOTINIT, COvraPGWebMsgNaoInicializada},
            {PWRET_NOTINST, COvraPGWebMsgInstalacao},
            {PWRET_TRNNOTINIT, COvraPGWebMsgTransacaoNaoIniciada}};
        // The module's own message wins for the listed codes. Otherwise a cancellation shows the
        // library's PWINFO_CNCDSPMSG and any other failure its PWINFO_RESULTMSG. PWRET_OK leaves
        // erro empty.
        if (const char* nossa = MensagemDoRetorno(Erros, ret))
            erro = nossa;
        else if (ret != PWRET_OK)
            erro = ObterInfo(ret == PWRET_CANCEL ? PWINFO_CNCDSPMSG : PWINFO_RESULTMSG);
    } catch (const std::exception& e) {
        erro = e.what();
    }

    // From here on nothing escapes: the caller gets a result, never an exception.
    auto semFalhar = [this](auto&& passo) {
        try {
            passo();
        } catch (const std::exception& e) {
            GravarLog(std::string("  ") + e.what());
        }
    };

    // Only a non-blank error starts the failure path. A failed return whose library message is
    // blank skips the messages and the reversal, but the method still returns false.
    if (!platform::Trim(erro).empty()) {
        semFalhar([&] { ExibirMensagem(erro, tmOperador, 5000); });
        // The pin pad shows the library's PWINFO_CNCPPMSG, when there is one.
        semFalhar([&] {
            const std::string mensagemPinPad = ObterInfo(PWINFO_CNCPPMSG);
            if (mensagemPinPad.empty())
                return;
            Chamar("xPW_iPPDisplay( " + mensagemPinPad + " )",
                   [&] { return Biblioteca().PW_iPPDisplay(platform::Utf8ToAnsi(mensagemPinPad).c_str()); });
        });
        semFalhar([&] { EstornarTransacaoEmAndamento(); });
        // A run whose loop ended with OK but which failed afterwards, for example when taking the
        // QR image down threw, is turned into PWRET_INVCALL. It then neither returns true nor
        // stores OK.
        if (ret == PWRET_OK)
            ret = PWRET_INVCALL;
    }

    // A QR code still on show (an error cut the run short) comes off whatever happened.
    if (!fpUltimoQRCode.empty()) {
        fpUltimoQRCode.clear();
        semFalhar([&] { ExibirQRCode(""); });
    }
    // Results are read after the reversal and before leaving the transaction.
    // ObterDadosDaTransacao clears fpDadosDaTransacao, so PWINFO_RET can only be written after it.
    semFalhar([&] { ObterDadosDaTransacao(); });
    fpDadosDaTransacao.SetValueInfo(PWINFO_RET, std::to_string(ret));
    semFalhar([&] { SetEmTransacao(false); });
    // Guarantees the flag is down even if SetEmTransacao threw.
    fpEmTransacao = false;

    // A pending transaction is resolved only after the transaction state was left, and only when
    // the library returned PWRET_FROMHOSTPENDTRN.
    if (ret == PWRET_FROMHOSTPENDTRN)
        semFalhar([&] { TratarTransacaoPendente(); });
    return ret == PWRET_OK;
}

// ---------------------------------------------------------------------------------------------
// Results, confirmation, pending transactions, abort

void TOvraTEFPGWebAPI::ObterDadosDaTransacao() {
    GravarLog("TOvraTEFPGWebAPI.ObterDadosDaTransacao");
    // Rebuilds the results from scratch. Each named code in range is asked for, and only PWRET_OK
    // answers are kept, as "code=value" lines with the value escaped by EscapeBinary. Any other
    // return just skips that code.
    fpDadosDaTransacao.Clear();
    const Funcoes& f = Biblioteca();
    std::vector<char> buffer(TamanhoResultado + 1);
    std::optional<std::string> idle;
    // Only named codes are asked for, in ascending order; walking every number up to the last one
    // and looking each up cost several milliseconds a transaction.
    for (const std::uint16_t info : PWINFONomeadosEmOrdem()) {
        const std::uint32_t codigo = info;
        // Codes below 2, codes above PWINFO_UNIQUEID, and PWINFO_PPINFO are not asked for.
        if (codigo < 2 || codigo > PWINFO_UNIQUEID || info == PWINFO_PPINFO)
            continue;
        // Zeroed before each call, so a short value never ends with the tail of a longer previous
        // one.
        std::fill(buffer.begin(), buffer.end(), '\0');
        const std::int16_t ret = f.PW_iGetResult(info, buffer.data(), TamanhoResultado);
        if (ret != PWRET_OK)
            continue;
        const std::string valor = DoBuffer(buffer.data(), TamanhoResultado);
        const std::string escapado = platform::EscapeBinary(valor);
        GravarLog("  " + PWINFOParaString(info) + "=" + ValorParaLog(info, escapado));
        fpDadosDaTransacao.Add(std::to_string(codigo) + "=" + escapado);
        // The idle time is kept unescaped, because AgendarIdle accepts only twelve plain digits.
        if (info == PWINFO_IDLEPROCTIME)
            idle = valor;
    }
    // Passed explicitly, so AgendarIdle uses this value at once, even before the current scheduled
    // moment, instead of querying again.
    if (idle)
        AgendarIdle(idle);
}

// Reads one value and converts it from ANSI to UTF-8. PWRET_NODATA yields an empty string. Any
// other failure goes to Falhar, with the module's message for the listed codes or else the
// return's name.
std::string TOvraTEFPGWebAPI::ObterInfo(std::uint16_t iINFO) {
    // Carregar comes first, because fpFuncoes is used directly here rather than through
    // Biblioteca().
    Carregar();
    std::vector<char> buffer(TamanhoResultado + 1, '\0');
    GravarLog("PW_iGetResult( " + PWINFOParaString(iINFO) + " )");
    const std::int16_t ret = fpFuncoes->PW_iGetResult(iINFO, buffer.data(), TamanhoResultado);
    const std::string valor = ret == PWRET_OK ? DoBuffer(buffer.data(), TamanhoResultado) : std::string();
    GravarLog("  " + PWRETParaString(ret) + ", " + ValorParaLog(iINFO, platform::ToLogText(valor)));
    if (ret == PWRET_OK)
        return platform::AnsiToUtf8(valor);
    if (ret == PWRET_NODATA)
        return {};
    static constexpr TOvraTEFPGWebAPIErro Erros[] = {{PWRET_NOTINST, COvraPGWebMsgInstalacao},
                                                     {PWRET_BUFOVFLW, COvraPGWebMsgBufferPequeno},
                                                     {PWRET_TRNNOTINIT, COvraPGWebMsgTransacaoNaoIniciada},
                                                     {PWRET_DLLNOTINIT, COvraPGWebMsgNaoInicializada}};
    // Not the library's message: asking for it is what failed.
    const char* nossa = MensagemDoRetorno(Erros, ret);
    Falhar(nossa ? std::string(nossa) : PWRETParaString(ret));
}

// Sends the confirmation or reversal status with the five identifiers, each converted to ANSI for
// the library. The logged text shows them as given.
void TOvraTEFPGWebAPI::FinalizarTransacao(std::uint32_t Status, const std::string& pszReqNum,
                                          const std::string& pszLocRef, const std::string& pszExtRef,
                                          const std::string& pszVirtMerch, const std::string& pszAuthSyst) {
    const Funcoes& f = Biblioteca();
    const std::int16_t ret =
        Chamar("PW_iConfirmation( " + PWCNFParaString(Status) + ", " + pszReqNum + ", " + pszLocRef + ", " +
                   pszExtRef + ", " + pszVirtMerch + ", " + pszAuthSyst + " ) ",
               [&] {
                   return f.PW_iConfirmation(
                       Status, platform::Utf8ToAnsi(pszReqNum).c_str(),
                       platform::Utf8ToAnsi(pszLocRef).c_str(), platform::Utf8ToAnsi(pszExtRef).c_str(),
                       platform::Utf8ToAnsi(pszVirtMerch).c_str(), platform::Utf8ToAnsi(pszAuthSyst).c_str());
               });
    // The caller tells this one from every other failure: the transaction is settled already.
    if (ret == PWRET_INVALIDTRN)
        Falhar<EOvraTEFPayGoWebTransacaoInvalida>(COvraPGWebMsgTransacaoInvalida);
    static constexpr TOvraTEFPGWebAPIErro Erros[] = {{PWRET_NOTINST, COvraPGWebMsgInstalacao},
                                                     {PWRET_DLLNOTINIT, COvraPGWebMsgNaoInicializada}};
    VerificarRetorno(ret, Erros);
}

// Reverses only an open transaction that the library says needs confirmation, that is,
// PWINFO_CNFREQ trimmed equals "1". Otherwise it returns without calling the library. The five
// identifiers are read trimmed and sent with PWCNF_REV_ABORT. If any ObterInfo fails, nothing is
// sent and the error propagates.
void TOvraTEFPGWebAPI::EstornarTransacaoEmAndamento() {
    GravarLog("TOvraTEFPGWebAPI.EstornarTransacaoEmAndamento");
    if (!fpEmTransacao)
        return;
    if (platform::Trim(ObterInfo(PWINFO_CNFREQ)) != "1")
        return;
    const std::string reqNum = platform::Trim(ObterInfo(PWINFO_REQNUM));
    const std::string locRef = platform::Trim(ObterInfo(PWINFO_AUTLOCREF));
    const std::string extRef = platform::Trim(ObterInfo(PWINFO_AUTEXTREF));
    const std::string virtMerch = platform::Trim(ObterInfo(PWINFO_VIRTMERCH));
    const std::string authSyst = platform::Trim(ObterInfo(PWINFO_AUTHSYST));
    FinalizarTransacao(PWCNF_REV_ABORT, reqNum, locRef, extRef, virtMerch, authSyst);
}

void TOvraTEFPGWebAPI::TratarTransacaoPendente() {
    // Each identifier comes from the results ObterDadosDaTransacao stored. Only when that is empty
    // is the library asked directly.
    auto valor = [this](std::uint16_t iINFO) {
        std::string v = TextoDosDados(iINFO);
        if (v.empty())
            v = platform::Trim(ObterInfo(iINFO));
        return v;
    };
    const std::string reqNum = valor(PWINFO_PNDREQNUM);
    const std::string locRef = valor(PWINFO_PNDAUTLOCREF);
    const std::string extRef = valor(PWINFO_PNDAUTEXTREF);
    const std::string virtMerch = valor(PWINFO_PNDVIRTMERCH);
    const std::string authSyst = valor(PWINFO_PNDAUTHSYST);

    // The default is to confirm. A handler may set any status, 0 included. Without a handler, a
    // false ConfirmarTransacoesPendentesNoHost turns the default into a reversal.
    std::uint32_t status = PWCNF_CNF_MANU_AUT;
    if (OnAvaliarTransacaoPendente)
        OnAvaliarTransacaoPendente(status, reqNum, locRef, extRef, virtMerch, authSyst);
    else if (!ConfirmarTransacoesPendentesNoHost)
        status = PWCNF_REV_MANU_AUT;
    // A status of 0, which only the handler can set, leaves the pending transaction untouched.
    if (status == 0)
        return;
    FinalizarTransacao(status, reqNum, locRef, extRef, virtMerch, authSyst);
}

// Asks the library to abort the pin pad operation and returns PWRET_CANCEL, which ends
// ExecutarTransacao's loop. A pin pad communication failure is reported with its own message.
std::int16_t TOvraTEFPGWebAPI::AbortarTransacao() {
    const Funcoes& f = Biblioteca();
    static constexpr TOvraTEFPGWebAPIErro Erros[] = {{PWRET_DLLNOTINIT, COvraPGWebMsgNaoInicializada},
                                                     {PWRET_PPCOMERR, COvraPGWebMsgFalhaPinPad}};
    VerificarRetorno(Chamar("PW_iPPAbort", f.PW_iPPAbort), Erros);
    return PWRET_CANCEL;
}

// ---------------------------------------------------------------------------------------------
// Idle processing

void TOvraTEFPGWebAPI::AgendarIdle(const std::optional<std::string>& valor) {
    // Turns a twelve-digit idle time, given or asked of the library, into either an immediate idle
    // call or a timer start. Before initialisation nothing is scheduled.
    if (!fpInicializada)
        return;
    const platform::TDateTime agora = Relogio().Agora();
    // Without a value, the library is asked only once the scheduled moment has come. An explicit
    // value is always taken.
    if (!valor && agora < fpProximoIdle)
        return;
    const std::string texto = platform::Trim(valor ? *valor : ObterInfo(PWINFO_IDLEPROCTIME));
    if (texto.empty())
        return;
    // Anything other than exactly twelve digits is ignored, and the current schedule stays as it
    // is.
    if (texto.size() != 12 || !platform::AllDigits(texto))
        return;
    // Reads the two-digit field at position i: "07" gives 7.
    auto campo = [&](std::size_t i) { return (texto[i] - '0') * 10 + (texto[i + 1] - '0'); };
    // The first pair is a year within the current century. In a year whose century is C, it means
    // C*100 plus that pair. The other pairs go to EncodeDateTime in its own order.
    const int seculo = platform::DecodeDateTime(agora).ano / 100;
    const auto quando =
        platform::EncodeDateTime(seculo * 100 + campo(0), campo(2), campo(4), campo(6), campo(8), campo(10));
    // Digits that make no valid moment, such as a 13th month, are dropped.
    if (!quando)
        return;
    // If the moment is due or past, the idle call runs now. If it is in the future and differs
    // from the current schedule, the timer restarts. The same moment leaves the running timer
    // alone.
    if (*quando <= agora)
        ExecutarIdle();
    else if (*quando != fpProximoIdle) {
        fpTimerIdle->Parar();
        // TDateTime counts days, so the gap times 86400000 gives milliseconds. A moment half an
        // hour ahead is about 0.0208333 days, or 1800000 ms, which the cap cuts to 300000.
        const double ms = std::round((quando->dias - agora.dias) * 86400000.0);
        fpTimerIdle->Iniciar(static_cast<std::uint32_t>(std::min<double>(ms, IntervaloIdleMaximo)));
    }
    // Stored in every case, so the check at the top waits for this moment before querying again.
    fpProximoIdle = *quando;
}

void TOvraTEFPGWebAPI::ExecutarIdle() {
    // Stopped first, so the timer does not fire again for the same call.
    fpTimerIdle->Parar();
    if (!fpInicializada)
        return;
    // Never in the middle of a transaction, even when a handler pumps the event loop inside one: the
    // call is kept for when the transaction ends.
    if (fpEmTransacao || fpOcupado > 0) {
        // SetEmTransacao(false) checks this flag and makes the call once the transaction is over.
        fpIdlePendente = true;
        return;
    }
    fpIdlePendente = false;
    Chamar("PW_iIdleProc", fpFuncoes->PW_iIdleProc);
}
