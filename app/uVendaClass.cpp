/*
 * Keeps a sale and its payments in memory and moves them to and from an INI sale file. TVenda
 * holds the amounts and owns a TListaPagamentos, which checks indexes and null payments before
 * passing them to its object list. Payments are found, confirmed or cancelled by network, NSU and
 * amount. Gravar writes the sale's sections, then one section per payment named by SecaoPagamento
 * in list order. Ler reads those sections back from index 0 until the first one missing, so the
 * numbering must have no gaps.
 */
#include "uVendaClass.h"

#include "ArquivoIni.h"

#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

#include <limits>
#include <stdexcept>

using platform::IniFile;

// Codes match only exactly: "3" gives an empty description, because the table holds "03".
std::string DescricaoFormaPagamento(std::string_view codigo) {
    for (const auto& f : TabelaFormasPagamento)
        if (codigo == f.Codigo)
            return f.Descricao;
    return {};
}

void TPagamento::Clear() {
    // A cleared payment is of type "01", the table's Dinheiro, while Ler gives a payment with no
    // stored type "99".
    TipoPagamento = "01";
    ValorPago = {};
    Hora = {};
    NSU.clear();
    Rede.clear();
    RedeCNPJ.clear();
    Acrescimo = 0;
    Desconto = 0;
    Saque = 0;
    Confirmada = false;
    Cancelada = false;
}

int TListaPagamentos::Posicao(std::size_t indice, const char* operacao) const {
    // Any index below Count fits in int, since Count comes from the list's int count, so the cast
    // below cannot overflow.
    if (indice >= Count())
        throw std::out_of_range(std::string("TListaPagamentos.") + operacao + ": índice fora da lista");
    return static_cast<int>(indice);
}

TPagamento& TListaPagamentos::New() {
    TPagamento& p = fItens.Add();
    p.Hora = platform::Now();
    return p;
}

std::size_t TListaPagamentos::Add(std::unique_ptr<TPagamento> pagamento) {
    if (!pagamento)
        throw std::invalid_argument("TListaPagamentos.Add: pagamento nulo");
    fItens.Add(std::move(pagamento));
    // The new payment's index, because Add puts it at the end.
    return Count() - 1;
}

void TListaPagamentos::Insert(std::size_t indice, std::unique_ptr<TPagamento> pagamento) {
    if (!pagamento)
        throw std::invalid_argument("TListaPagamentos.Insert: pagamento nulo");
    // Count itself is allowed and appends: with 3 payments, index 3 goes last and index 4 throws.
    if (indice > Count())
        throw std::out_of_range("TListaPagamentos.Insert: índice fora da lista");
    fItens.Insert(static_cast<int>(indice), std::move(pagamento));
}

void TListaPagamentos::Delete(std::size_t indice) {
    fItens.Delete(Posicao(indice, "Delete"));
}

void TListaPagamentos::SetObjects(std::size_t indice, std::unique_ptr<TPagamento> pagamento) {
    if (!pagamento)
        throw std::invalid_argument("TListaPagamentos.Objects: pagamento nulo");
    fItens.Replace(Posicao(indice, "Objects"), std::move(pagamento));
}

double TListaPagamentos::TotalPago() const {
    // Amounts are summed as doubles; the final rounding removes drift such as 10.10 + 20.20 not
    // landing exactly on 30.30.
    double total = 0;
    for (const auto& p : fItens)
        if (!p->Cancelada)
            total += p->ValorPago.ToDouble();
    return platform::RoundTo(total, 2);
}

TPagamento* TListaPagamentos::AcharPagamento(std::string_view ARede, std::string_view ANSU, double AValor) {
    // The amount is converted once so each payment is compared as a Currency, the type ValorPago
    // holds.
    const Currency valor = Currency::FromDouble(AValor);
    for (const auto& p : fItens)
        if (p->Rede == ARede && p->NSU == ANSU && p->ValorPago == valor)
            return p.get();
    return nullptr;
}

bool TListaPagamentos::ConfirmarPagamento(std::string_view ARede, std::string_view ANSU, double AValor) {
    TPagamento* p = AcharPagamento(ARede, ANSU, AValor);
    // Only the first match is marked; a later payment with the same network, NSU and amount keeps
    // its flags.
    if (p)
        p->Confirmada = true;
    return p != nullptr;
}

bool TListaPagamentos::CancelarPagamento(std::string_view ARede, std::string_view ANSU, double AValor) {
    TPagamento* p = AcharPagamento(ARede, ANSU, AValor);
    if (p)
        p->Cancelada = true;
    return p != nullptr;
}

std::int32_t ProximoNumOperacao(std::int32_t atual) {
    // For example, 41 gives 42, while 0, -3 and 2147483647 all give 1.
    return atual >= 1 && atual < std::numeric_limits<std::int32_t>::max() ? atual + 1 : 1;
}

std::string SecaoPagamento(std::size_t indice) {
    // For example, index 7 gives "Pagto007".
    return "Pagto" + platform::ZeroPad(std::to_string(indice), 3);
}

TVenda::TVenda(std::string ArqVenda) : fArqVenda(std::move(ArqVenda)) {
    Clear();
}

void TVenda::Clear() {
    NumOperacao = 0;
    Status = stsLivre;
    DHInicio = {};
    ValorInicial = {};
    TotalAcrescimo = {};
    TotalDesconto = {};
    Pagamentos.Clear();
}

void TVenda::Gravar() const {
    IniFile ini(fArqVenda, IniFile::Substituir{});
    IniFile::Lote lote(ini);
    ini.WriteInteger("Venda", "NumOperacao", NumOperacao);
    ini.WriteDateTime("Venda", "DHInicio", DHInicio);
    ini.WriteInteger("Venda", "Status", Status);
    ini.WriteFloat("Valores", "ValorInicial", ValorInicial.ToDouble());
    ini.WriteFloat("Valores", "TotalAcrescimo", TotalAcrescimo.ToDouble());
    ini.WriteFloat("Valores", "TotalDesconto", TotalDesconto.ToDouble());
    std::size_t i = 0;
    // Cancelled payments get a section too, so the sections run from Pagto000 with no gap, as Ler
    // needs.
    for (const auto& p : Pagamentos) {
        const std::string s = SecaoPagamento(i++);
        ini.WriteString(s, "TipoPagamento", p->TipoPagamento);
        ini.WriteFloat(s, "Valor", p->ValorPago.ToDouble());
        ini.WriteDateTime(s, "Hora", p->Hora);
        ini.WriteString(s, "NSU", p->NSU);
        ini.WriteString(s, "Rede", p->Rede);
        ini.WriteString(s, "RedeCNPJ", p->RedeCNPJ);
        // These three fields are plain doubles, written as they are rather than through Currency
        // like ValorPago.
        ini.WriteFloat(s, "Acrescimo", p->Acrescimo);
        ini.WriteFloat(s, "Desconto", p->Desconto);
        ini.WriteFloat(s, "Saque", p->Saque);
        ini.WriteBool(s, "Confirmada", p->Confirmada);
        ini.WriteBool(s, "Cancelada", p->Cancelada);
    }
    // The batch is completed only after every section is written; a throw from any write skips
    // this step.
    lote.Concluir();
}

void TVenda::Ler() {
    Clear();
    const IniFile ini = AbrirIni(fArqVenda, "da venda");
    NumOperacao = ini.ReadInteger("Venda", "NumOperacao", 0);
    // A sale with no stored start time reads as starting now.
    DHInicio = ini.ReadDateTime("Venda", "DHInicio", platform::Now());
    const std::int32_t status = ini.ReadInteger("Venda", "Status", 0);
    // An ordinal this program never writes reads as a free sale rather than an unnamed state.
    Status = (status >= stsLivre && status <= stsFinalizada) ? static_cast<TStatusVenda>(status) : stsLivre;
    ValorInicial = Currency::FromDouble(ini.ReadFloat("Valores", "ValorInicial", 0));
    TotalAcrescimo = Currency::FromDouble(ini.ReadFloat("Valores", "TotalAcrescimo", 0));
    TotalDesconto = Currency::FromDouble(ini.ReadFloat("Valores", "TotalDesconto", 0));
    for (std::size_t i = 0;; ++i) {
        const std::string s = SecaoPagamento(i);
        // The first missing section ends the read: if Pagto001 is absent, Pagto002 and later
        // sections are ignored.
        if (!ini.SectionExists(s))
            break;
        auto p = std::make_unique<TPagamento>();
        p->TipoPagamento = ini.ReadString(s, "TipoPagamento", "99");
        p->ValorPago = Currency::FromDouble(ini.ReadFloat(s, "Valor", 0));
        // A payment with no stored time gets a default TDateTime, not the current time used for
        // DHInicio.
        p->Hora = ini.ReadDateTime(s, "Hora", TDateTime());
        p->NSU = ini.ReadString(s, "NSU", "");
        p->Rede = ini.ReadString(s, "Rede", "");
        p->RedeCNPJ = ini.ReadString(s, "RedeCNPJ", "");
        p->Acrescimo = ini.ReadFloat(s, "Acrescimo", 0);
        p->Desconto = ini.ReadFloat(s, "Desconto", 0);
        p->Saque = ini.ReadFloat(s, "Saque", 0);
        p->Confirmada = ini.ReadBool(s, "Confirmada", false);
        p->Cancelada = ini.ReadBool(s, "Cancelada", false);
        // The payment is never null here, so Add's null check cannot throw.
        Pagamentos.Add(std::move(p));
    }
}
