/*
 * Gives the library's code constants readable names, classifies codes and data captures by how
 * secret they are, and turns a PayGo Web response into the fields of TOvraTEFResp. The name tables
 * are built from the shared list macros, so each name is exactly the identifier of its constant.
 * ConteudoToProperty runs four steps in a fixed order: MapearCampos fills ValorTotal,
 * DataHoraTransacaoLocal and NSU, which MontarParcelas then reads. MontarComprovantes also reads
 * ViaClienteReduzida, set outside this code. Lines that neither the table nor MapearCampo handle
 * go to ProcessarTipoInterno.
 */
#include "OvraTEFPayGoComum.h"

#include "OvraTEFPayGoRedes.h"
#include "platform/CodePage.h"
#include "platform/Currency.h"
#include "platform/Text.h"
#include "tef/OvraTEFMapeamento.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

namespace {

template <typename T> struct Nomeado {
    T codigo;
    std::string_view nome;
};

// Each (nome, valor) entry of a list macro becomes the initializer {valor, "nome"}, so an entry
// (PWOPER_SALE, v) yields {v, "PWOPER_SALE"}.
#define OVRA_PW_ITEM(nome, valor) {valor, #nome},

// The tables keep the order of the list macros; Procurar takes the first match, so if a code
// appears twice the earlier name wins.
constexpr Nomeado<std::int16_t> NomesPWRET[] = {OVRA_PWRET(OVRA_PW_ITEM)};
constexpr Nomeado<std::uint16_t> NomesPWINFO[] = {OVRA_PWINFO(OVRA_PW_ITEM)};
constexpr Nomeado<std::uint8_t> NomesPWOPER[] = {OVRA_PWOPER(OVRA_PW_ITEM)};
constexpr Nomeado<std::uint32_t> NomesPWCNF[] = {OVRA_PWCNF(OVRA_PW_ITEM)};
constexpr Nomeado<std::uint8_t> NomesPWDAT[] = {OVRA_PWDAT(OVRA_PW_ITEM)};
constexpr Nomeado<std::uint8_t> NomesPWVAL[] = {OVRA_PWVAL(OVRA_PW_ITEM)};
constexpr Nomeado<std::uint8_t> NomesPWTYP[] = {OVRA_PWTYP(OVRA_PW_ITEM)};
constexpr Nomeado<std::uint16_t> NomesPWDPIN[] = {OVRA_PWDPIN(OVRA_PW_ITEM)};

#undef OVRA_PW_ITEM

// Linear scan. The pointer refers into a static table and stays valid for the whole program; null
// means the code has no name.
template <typename T> const std::string_view* Procurar(std::span<const Nomeado<T>> tabela, T codigo) {
    for (const auto& item : tabela)
        if (item.codigo == codigo)
            return &item.nome;
    return nullptr;
}

// A code with no name falls back to the prefix plus its decimal value, so a PWINFO code of 300
// missing from the table gives "PWINFO_300".
template <typename T>
std::string Nome(std::span<const Nomeado<T>> tabela, T codigo, std::string_view prefixo) {
    if (const auto* nome = Procurar(tabela, codigo))
        return std::string(*nome);
    // 16 bytes hold the widest code type, uint32 (at most 10 digits), so to_chars cannot run out
    // of room and its error is ignored.
    char buf[16];
    // Widened so that the 8-bit codes are written as numbers, not characters.
    auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(codigo));
    (void)erro;
    return std::string(prefixo) + std::string(buf, fim);
}

} // namespace

// The full card number has its own class; expiry date and the listed password and user codes are
// secret; every other code is sgNenhum.
TOvraTEFSigilo OvraPWGuardaDoCodigo(std::uint16_t codigo) {
    switch (codigo) {
    case PWINFO_CARDFULLPAN:
        return sgNumeroCartao;
    case PWINFO_CARDEXPDATE:
    case PWINFO_PPPPWD:
    case PWINFO_AUTHMNGTUSER:
    case PWINFO_AUTHTECHUSER:
        return sgSegredo;
    default:
        return sgNenhum;
    }
}

// User authentication is always secret. Otherwise only typed data is guarded: hidden entry or
// month/year validation makes it secret, and a Modulo10-validated entry counts as a card number.
TOvraTEFSigilo OvraPWGuardaDaCaptura(std::uint8_t tipoDeDado, bool oculto, std::uint8_t validacao) {
    if (tipoDeDado == PWDAT_USERAUTH)
        return sgSegredo;
    if (tipoDeDado != PWDAT_TYPED)
        return sgNenhum;
    if (oculto || validacao == PWVAL_MMAA)
        return sgSegredo;
    return validacao == PWVAL_Modulo10 ? sgNumeroCartao : sgNenhum;
}

std::string PWRETParaString(std::int16_t codigo) {
    return Nome<std::int16_t>(NomesPWRET, codigo, "PWRET_");
}
std::string PWINFOParaString(std::uint16_t codigo) {
    return Nome<std::uint16_t>(NomesPWINFO, codigo, "PWINFO_");
}
std::string PWOPERParaString(std::uint8_t codigo) {
    return Nome<std::uint8_t>(NomesPWOPER, codigo, "PWOPER_");
}
std::string PWCNFParaString(std::uint32_t codigo) {
    return Nome<std::uint32_t>(NomesPWCNF, codigo, "PWCNF_");
}
std::string PWDATParaString(std::uint8_t codigo) {
    return Nome<std::uint8_t>(NomesPWDAT, codigo, "PWDAT_");
}
std::string PWVALParaString(std::uint8_t codigo) {
    return Nome<std::uint8_t>(NomesPWVAL, codigo, "PWVAL_");
}
std::string PWTYPParaString(std::uint8_t codigo) {
    return Nome<std::uint8_t>(NomesPWTYP, codigo, "PWTYP_");
}
std::string PWDPINParaString(std::uint16_t codigo) {
    return Nome<std::uint16_t>(NomesPWDPIN, codigo, "PWDPIN_");
}

// True only when the code has an entry in NomesPWINFO.
bool PWINFONomeado(std::uint16_t codigo) {
    return Procurar<std::uint16_t>(NomesPWINFO, codigo) != nullptr;
}

std::span<const std::uint16_t> PWINFONomeadosEmOrdem() {
    // Built once, on the first call, as a sorted list of distinct codes; the span refers to this
    // static vector and stays valid for the program's life.
    static const std::vector<std::uint16_t> codigos = [] {
        std::vector<std::uint16_t> v;
        for (const auto& item : NomesPWINFO)
            v.push_back(item.codigo);
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return v;
    }();
    return codigos;
}

// ---------------------------------------------------------------------------------------------
// TOvraTEFRespPayGoWeb

namespace {

using platform::TDateTime;

// The library's text as stored in a line: escapes undone, then out of the single-byte code page.
std::string TextoDe(const TOvraInformacao& info) {
    return platform::AnsiToUtf8(info.AsBinary());
}

// "1" is yes.
bool Sim(const TOvraInformacao& info) {
    // Only the trimmed text "1" counts, so " 1 " is yes but "01" or "S" is no.
    return platform::Trim(TextoDe(info)) == "1";
}

// The response numbers the currencies it knows by name (real, dollar, euro); any other keeps the low
// byte of its ISO 4217 code.
std::int32_t MoedaDe(const TOvraInformacao& info) {
    // For example 986 gives 0, while an unlisted 1000 gives 1000 & 0xFF = 232.
    switch (const std::int32_t moeda = info.AsInteger()) {
    case 986:
        return 0;
    case 840:
        return 1;
    case 978:
        return 2;
    default:
        return moeda & 0xFF;
    }
}

// The two entry modes that count as a typed card.
bool DigitadoDe(const TOvraInformacao& info) {
    const std::int32_t modo = info.AsInteger();
    // Every other entry mode, including 0, gives false.
    return modo == 1 || modo == 256;
}

// The lines that fill a field as they read; those that need more are in MapearCampo.
constexpr TOvraTEFCampoResp CamposPayGoWeb[] = {
    {PWINFO_POSID, TextoDe, &TOvraTEFResp::SerialPOS},
    {PWINFO_TOTAMNT, &TOvraInformacao::AsFloat, &TOvraTEFResp::ValorTotal},
    {PWINFO_CURRENCY, MoedaDe, &TOvraTEFResp::Moeda},
    {PWINFO_FISCALREF, TextoDe, &TOvraTEFResp::DocumentoVinculado},
    {PWINFO_DATETIME, &TOvraInformacao::AsTimeStampSQL, &TOvraTEFResp::DataHoraTransacaoLocal},
    {PWINFO_REQNUM, &TOvraInformacao::AsInt64, &TOvraTEFResp::NumeroLoteTransacao},
    {PWINFO_REQNUM, TextoDe, &TOvraTEFResp::NSU_TEF},
    {PWINFO_AUTHSYST, TextoDe, &TOvraTEFResp::Rede},
    {PWINFO_VIRTMERCH, TextoDe, &TOvraTEFResp::Estabelecimento},
    {PWINFO_INSTALLMDATE, &TOvraInformacao::AsDate, &TOvraTEFResp::DataPreDatado},
    {PWINFO_CNFREQ, Sim, &TOvraTEFResp::Confirmar},
    {PWINFO_AUTLOCREF, TextoDe, &TOvraTEFResp::Finalizacao},
    {PWINFO_AUTEXTREF, TextoDe, &TOvraTEFResp::NSU},
    {PWINFO_AUTEXTREF, TextoDe, &TOvraTEFResp::CodigoPSP},
    {PWINFO_AUTEXTREF, TextoDe, [](TOvraTEFResp& r, const std::string& v) { r.NFCeSAT().Autorizacao = v; }},
    {PWINFO_AUTHCODE, TextoDe, &TOvraTEFResp::CodigoAutorizacaoTransacao},
    {PWINFO_AUTDATETIME, &TOvraInformacao::AsTimeStampSQL, &TOvraTEFResp::DataHoraTransacaoHost},
    {PWINFO_DISCOUNTAMT, &TOvraInformacao::AsFloat, &TOvraTEFResp::Desconto},
    {PWINFO_CASHBACKAMT, &TOvraInformacao::AsFloat, &TOvraTEFResp::Saque},
    {PWINFO_CARDNAME, TextoDe, &TOvraTEFResp::CodigoBandeiraPadrao},
    {PWINFO_TRNORIGNSU, TextoDe, &TOvraTEFResp::NSUTransacaoCancelada},
    {PWINFO_TRNORIGAMNT, &TOvraInformacao::AsFloat, &TOvraTEFResp::ValorOriginal},
    {PWINFO_CARDENTMODE, DigitadoDe, &TOvraTEFResp::Digitado},
    {PWINFO_CARDFULLPAN, TextoDe, &TOvraTEFResp::BIN},
    {PWINFO_CARDEXPDATE, TextoDe,
     [](TOvraTEFResp& r, const std::string& v) { r.NFCeSAT().DataExpiracao = v; }},
    {PWINFO_CARDNAMESTD, TextoDe, &TOvraTEFResp::NomeAdministradora},
    {PWINFO_CARDNAMESTD, TextoDe, [](TOvraTEFResp& r, const std::string& v) { r.NFCeSAT().Bandeira = v; }},
    {PWINFO_CHOLDERNAME, TextoDe, [](TOvraTEFResp& r, const std::string& v) { r.NFCeSAT().DonoCartao = v; }},
    {PWINFO_DEFAULTCARDPARCPAN, TextoDe, &TOvraTEFResp::BIN},
    {PWINFO_AUTHPOSQRCODE, TextoDe, &TOvraTEFResp::QRCode},
    {PWINFO_DATETIMERCPT, &TOvraInformacao::AsTimeStampSQL, &TOvraTEFResp::DataHoraTransacaoComprovante},
};

// For example "1234567890" gives "7890"; a text of four characters or fewer comes back whole.
std::string UltimosQuatro(const std::string& texto) {
    return texto.size() <= 4 ? texto : texto.substr(texto.size() - 4);
}

// A text of spaces only counts as empty.
bool Vazio(const std::string& texto) {
    return platform::Trim(texto).empty();
}

} // namespace

// The order matters: MontarParcelas uses ValorTotal, DataHoraTransacaoLocal and NSU, which only
// MapearCampos fills.
void TOvraTEFRespPayGoWeb::ConteudoToProperty() {
    MapearCampos();
    MontarComprovantes();
    MontarParcelas();
    DefinirResultado();
}

void TOvraTEFRespPayGoWeb::MapearCampos() {
    // These fields are only set by some lines, or added to, so they are cleared first; a response
    // without the line then leaves them false or zero, and a second call does not add twice.
    Debito = false;
    Credito = false;
    Digitado = false;
    TaxaServico = 0.0;
    DataHoraTransacaoCancelada = {};
    // Lines are read in content order, so a later line for the same field overwrites an earlier
    // one.
    for (int i = 0; i < fpConteudo.Count(); ++i) {
        const TOvraTEFLinha& linha = fpConteudo.Linha(i);
        // Both, always: a line may fill a field and need logic besides.
        const bool daTabela = OvraTEFAplicarCampos(CamposPayGoWeb, *this, linha);
        // The table runs first so that MapearCampo can read the fields the same line has just
        // filled: Rede for AUTHSYST, BIN for the card number, CodigoBandeiraPadrao for CARDNAME.
        if (!MapearCampo(linha) && !daTabela)
            ProcessarTipoInterno(linha);
    }
    // What one field means for another.
    if (TipoOperacao != opPreDatado)
        DataPreDatado = {};
    // A response carrying a QR code is always marked for confirmation, whatever PWINFO_CNFREQ
    // said.
    if (!QRCode.empty())
        Confirmar = true;
}

// Returns true when it handled the line itself, which keeps the line from ProcessarTipoInterno.
bool TOvraTEFRespPayGoWeb::MapearCampo(const TOvraTEFLinha& linha) {
    const TOvraInformacao& info = linha.Informacao();
    switch (linha.Identificacao()) {
    case PWINFO_CARDTYPE: {
        // Value 1 sets Credito, 2 Debito and 4 Voucher; any other value, such as 8, clears all
        // three.
        const std::int32_t tipo = info.AsInteger();
        Credito = tipo == 1;
        Debito = tipo == 2;
        Voucher = tipo == 4;
        return true;
    }
    case PWINFO_AUTHSYST:
        // Rede was filled by its row; the network table gives the acquirer's data.
        if (Vazio(Rede))
            return true;
        // The lookup trims the name and ignores ASCII case; when no network matches, the NFCeSAT
        // data is left untouched. A Bandeira that is already set is kept.
        if (const TOvraTEFPayGoRede* rede = OvraTEFPayGoTabelaRedes().FindPGWeb(Rede)) {
            if (fpNFCeSAT.Bandeira.empty())
                fpNFCeSAT.Bandeira = rede->NomePGWeb;
            fpNFCeSAT.CNPJCredenciadora = rede->CNPJ;
            // Padded to three digits, so 25 becomes "025"; a network with a blank code has 999.
            fpNFCeSAT.CodCredenciadora = platform::ZeroPad(std::to_string(rede->CodSATCFe), 3);
        }
        return true;
    case PWINFO_FINTYPE:
        // 2 and 4 give instalments (by administrator or by store), 8 a post-dated sale, 16
        // opOutras; any other value is a cash sale.
        switch (info.AsInteger()) {
        case 2:
            ParceladoPor = parcADM;
            TipoOperacao = opParcelado;
            break;
        case 4:
            ParceladoPor = parcLoja;
            TipoOperacao = opParcelado;
            break;
        case 8:
            ParceladoPor = parcNenhum;
            TipoOperacao = opPreDatado;
            break;
        case 16:
            ParceladoPor = parcNenhum;
            TipoOperacao = opOutras;
            break;
        default:
            ParceladoPor = parcNenhum;
            TipoOperacao = opAvista;
            break;
        }
        return true;
    case PWINFO_CARDNAME:
        if (fpNFCeSAT.Bandeira.empty())
            fpNFCeSAT.Bandeira = CodigoBandeiraPadrao;
        return true;
    case PWINFO_BOARDINGTAX:
    case PWINFO_TIPAMOUNT:
        // Both codes add into TaxaServico, which MapearCampos cleared, so two such lines are
        // summed.
        TaxaServico += info.AsFloat();
        return true;
    case PWINFO_TRNORIGDATE:
        // The date part and the time part are summed into one value, so it does not matter which
        // of the two lines comes first.
        DataHoraTransacaoCancelada.dias += info.AsDate().dias;
        return true;
    case PWINFO_TRNORIGTIME:
        DataHoraTransacaoCancelada.dias += info.AsTime().dias;
        return true;
    case PWINFO_CARDFULLPAN:
    case PWINFO_DEFAULTCARDPARCPAN:
        // BIN was filled from this same line by the table, so the last four digits come from the
        // card number just read.
        fpNFCeSAT.UltimosQuatroDigitos = UltimosQuatro(BIN);
        return true;
    case PWINFO_CARDPARCPAN:
        // A partial number only fills the digits when no full number came first; a full number
        // read later overwrites them either way.
        if (fpNFCeSAT.UltimosQuatroDigitos.empty())
            fpNFCeSAT.UltimosQuatroDigitos = UltimosQuatro(TextoDe(info));
        return true;
    default:
        return false;
    }
}

std::string TOvraTEFRespPayGoWeb::TextoDado(std::uint16_t codigo) {
    // An absent key reads as one blank; a text counts as given only when it is not blank.
    std::string valor = TextoDe(fpConteudo.LeInformacao(codigo, 0));
    return Vazio(valor) ? std::string() : valor;
}

void TOvraTEFRespPayGoWeb::MontarComprovantes() {
    fpImagemComprovante1aVia.clear();
    fpImagemComprovante2aVia.clear();
    // Which copies the host wants printed, and which text each copy takes.
    std::string vias = platform::Trim(TextoDado(PWINFO_RCPTPRN));
    if (vias.empty())
        vias = "3";
    const std::string completo = TextoDado(PWINFO_RCPTFULL);
    const std::string viaLoja = TextoDado(PWINFO_RCPTMERCH);
    const bool querCliente = vias == "1" || vias == "3";
    // A store-specific receipt text is printed even when the host asked for the customer copy
    // only.
    const bool querLoja = vias == "2" || vias == "3" || !viaLoja.empty();
    if (querLoja)
        fpImagemComprovante2aVia = platform::SplitLines(viaLoja.empty() ? completo : viaLoja);
    if (querCliente) {
        const std::string reduzida = TextoDado(PWINFO_RCPTCHSHORT);
        const std::string integral = TextoDado(PWINFO_RCPTCHOLDER);
        // The preferred form comes first, then the other form, and finally the full receipt; for
        // example with ViaClienteReduzida set and no short text, the full cardholder text is used.
        std::string via = ViaClienteReduzida ? reduzida : integral;
        if (via.empty())
            via = ViaClienteReduzida ? integral : reduzida;
        if (via.empty())
            via = completo;
        fpImagemComprovante1aVia = platform::SplitLines(via);
    }
    // The count is that of the longer copy.
    QtdLinhasComprovante =
        static_cast<std::int32_t>(std::max(fpImagemComprovante1aVia.size(), fpImagemComprovante2aVia.size()));
}

void TOvraTEFRespPayGoWeb::MontarParcelas() {
    fpParcelas.Clear();
    // Zero, negative or more than MaximoParcelas instalments, or an implausible total, leave the
    // list empty.
    QtdParcelas = fpConteudo.LeInformacao(PWINFO_INSTALLMENTS, 0).AsInteger();
    // A damaged file must not make a billion instalments, nor amounts past what fixed point holds.
    constexpr std::int32_t MaximoParcelas = 999;
    constexpr double MaiorValor = 1e12;
    auto plausivel = [](double v) { return std::isfinite(v) && std::fabs(v) < MaiorValor; };
    if (QtdParcelas > 0 && QtdParcelas <= MaximoParcelas && plausivel(ValorTotal)) {
        TDateTime vencimento = fpConteudo.LeInformacao(PWINFO_INSTALLMDATE, 0).AsDate();
        // Without a due date the first instalment falls 30 days after the whole day of the
        // transaction.
        if (vencimento.Vazio())
            vencimento = TDateTime(std::floor(DataHoraTransacaoLocal.dias) + 30);
        double regular = fpConteudo.LeInformacao(PWINFO_INSTALLMAMNT, 0).AsFloat();
        if (regular == 0.0)
            regular = platform::RoundTo(ValorTotal / QtdParcelas, 2); // ties to even, as ABNT NBR 5891
        double primeira = fpConteudo.LeInformacao(PWINFO_INSTALLM1AMT, 0).AsFloat();
        if (primeira == 0.0)
            primeira = regular;
        if (!plausivel(regular) || !plausivel(primeira))
            regular = primeira = 0.0;
        // The last instalment takes what is left, counted in fixed point so no cent is lost.
        platform::Currency restante = platform::Currency::FromDouble(ValorTotal);
        for (std::int32_t n = 0; n < QtdParcelas; ++n) {
            platform::Currency valor;
            if (n == QtdParcelas - 1)
                valor = restante;
            else
                valor = platform::Currency::FromDouble(n == 0 ? primeira : regular);
            restante -= valor;
            auto& parcela = fpParcelas.Add();
            // Due dates are 30 days apart: the first date, then +30, then +60 and so on.
            parcela.Vencimento = TDateTime(vencimento.dias + 30.0 * n);
            parcela.Valor = valor.ToDouble();
            // Every instalment carries the transaction's NSU.
            parcela.NSUParcela = NSU;
        }
    }
}

void TOvraTEFRespPayGoWeb::DefinirResultado() {
    // A response without a result code was never approved: an absent key would read as 0.
    Sucesso = platform::ParseInt32(platform::Trim(fpConteudo.LeInformacao(PWINFO_RET, 0).AsString())) == 0;

    std::string mensagem = TextoDado(PWINFO_RESULTMSG);
    if (!Sucesso) {
        // On failure the cancellation display message, when given, takes the place of the result
        // message.
        const std::string cancelamento = TextoDado(PWINFO_CNCDSPMSG);
        if (!cancelamento.empty())
            mensagem = cancelamento;
    }
    // With no usable message a fixed text is shown; otherwise one leading CR, if present, is
    // dropped.
    if (Vazio(mensagem))
        mensagem = "TRANSACAO FINALIZADA";
    else if (mensagem.front() == '\r')
        mensagem.erase(0, 1);
    TextoEspecialOperador = mensagem;
}
