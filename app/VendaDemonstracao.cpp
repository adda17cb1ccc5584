/*
 * Drives the demonstration sale shown on the operation page. Each sale status maps, through
 * parallel tables in status order, to what the page shows and to the role of the operation button.
 * SetStatusVenda is the single path for changing status: it logs, redraws, sets the button and
 * saves the sale file. Typed amounts, payments added through a TEF call or directly, payment
 * removal, finishing (printing the receipt) and cancelling (undoing the working folder's TEF
 * transactions) all update the shared TVenda and then redraw it. In "venda" mode, each TEF run
 * gets a freshly saved transaction number, and its outcome goes to the app's actions instead of
 * the sale.
 */
#include "QuendoApp.h"

#include "ComprovanteVenda.h"
#include "Vinculados.h"

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

#include <stdexcept>
#include <utility>

namespace {

// In the order of TStatusVenda.
const TEstadoTelaVenda kEstadosTelaVenda[] = {
    // status            banner           valores pagtos admin  esquerda btPagtos numero
    {stsLivre, "CAIXA LIVRE", true, false, true, true, false, false},
    {stsIniciada, "EM VENDA", true, false, false, false, true, true},
    {stsEmPagamento, "EM PAGAMENTO", false, true, false, false, false, true},
    {stsCancelada, "CANCELADA", false, false, false, true, false, true},
    {stsAguardandoTEF, "TRANSACAO TEF", false, false, false, false, false, true},
    {stsOperacaoTEF, "OPERAÇÃO TEF", false, false, false, false, false, true},
    {stsFinalizada, "FINALIZADA", false, false, false, true, false, true},
};

// Indexed by the status ordinal, like kEstadosTelaVenda, so stsAguardandoTEF (4) gives
// bopCancelarEsperaTEF and stsOperacaoTEF (5) hides the button. Ordinal checks only against
// kEstadosTelaVenda's size, so all three tables must keep the same seven entries.
constexpr TTipoBotaoOperacao kBotaoPorStatus[] = {bopNaoExibir,    bopCancelarVenda,     bopCancelarVenda,
                                                  bopLiberarCaixa, bopCancelarEsperaTEF, bopNaoExibir,
                                                  bopLiberarCaixa};

constexpr const char* kNomesStatus[] = {"stsLivre",     "stsIniciada",      "stsEmPagamento",
                                        "stsCancelada", "stsAguardandoTEF", "stsOperacaoTEF",
                                        "stsFinalizada"};

// Turns a status into a table index and throws out_of_range for a value outside the tables, so
// neither lookup below can read past an array.
int Ordinal(TStatusVenda status) {
    const int i = static_cast<int>(status);
    if (i < 0 || i >= static_cast<int>(std::size(kEstadosTelaVenda)))
        throw std::out_of_range("Status de venda inválido: " + std::to_string(i));
    return i;
}

} // namespace

const TEstadoTelaVenda& EstadoTelaVenda(TStatusVenda status) {
    return kEstadosTelaVenda[Ordinal(status)];
}

const char* NomeStatusVenda(TStatusVenda status) {
    return kNomesStatus[Ordinal(status)];
}

TVendaDemonstracao::TVendaDemonstracao(TQuendoApp& app, TInteracao& interacao, TTelaPrincipal& tela,
                                       std::string arquivoVenda)
    : fApp(app), fInteracao(interacao), fTela(tela),
      FVenda(std::make_unique<TVenda>(std::move(arquivoVenda))) {}

TVendaDemonstracao::~TVendaDemonstracao() = default;

// ---------------------------------------------------------------------------------------------
// Status and the operation button

void TVendaDemonstracao::SetStatusVenda(TStatusVenda status) {
    // Setting the status it already has does nothing: no log, no redraw, no button change and no
    // save.
    if (status == fStatus)
        return;
    const TEstadoTelaVenda& estado = EstadoTelaVenda(status);
    fApp.AdicionarLinhaLog(std::string("- StatusOperacao: ") + NomeStatusVenda(status));
    fTela.ExibirStatusVenda(estado);
    SetTipoBotaoOperacao(kBotaoPorStatus[Ordinal(status)]);
    // For stsLivre, the sale is cleared and redrawn before the focus moves. stsIniciada and
    // stsOperacaoTEF redraw the header and grid. stsEmPagamento only moves the focus.
    switch (status) {
    case stsLivre:
        AtualizarCaixaLivreNaInterface();
        fTela.FocarValorInicial();
        break;
    case stsIniciada:
    case stsOperacaoTEF:
        AtualizarVendaNaInterface();
        break;
    case stsEmPagamento:
        fTela.FocarPagamentos();
        break;
    default:
        break;
    }
    // These are stored after the screen steps, so the sale cleared for stsLivre still receives the
    // new status.
    fStatus = status;
    FVenda->Status = status;
    // The cleared sale of a free till is not written, so the file keeps the previous sale and the
    // NumOperacao that IniciarOperacao reads back.
    if (status != stsLivre)
        FVenda->Gravar();
}

// The window is told only when the role actually changes.
void TVendaDemonstracao::SetTipoBotaoOperacao(TTipoBotaoOperacao tipo) {
    if (tipo == fTipoBotao)
        return;
    fTipoBotao = tipo;
    fTela.AtualizarBotaoOperacao(tipo);
}

// The click acts on the button's current role, not on fStatus.
void TVendaDemonstracao::ClicarBotaoOperacao() {
    fApp.AdicionarLinhaLog("- btOperacaoClick");
    switch (fTipoBotao) {
    case bopCancelarVenda:
        CancelarVenda();
        break;
    case bopCancelarEsperaTEF:
        fApp.AdicionarLinhaLog(std::string("  ") + kOperacaoCanceladaPeloOperador);
        // Only asks the event handler to cancel. The TEF call still blocked is not ended here.
        fApp.Eventos().PedirCancelamento();
        break;
    case bopLiberarCaixa:
        // Frees the till first, then drops the stored TEF responses so that the next sale's grid
        // finds none of them.
        SetStatusVenda(stsLivre);
        fApp.OvraTEFAPI1.LimparRespostasTEF();
        break;
    case bopNaoExibir:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The page switch

void TVendaDemonstracao::Ativar() {
    // The configuration is saved before anything is activated. A printer failure is reported and
    // TEF is still activated, but an exception from AtivarTEF reaches the caller.
    fApp.AdicionarLinhaLog("- Ativar");
    fApp.GravarConfiguracao();
    try {
        fApp.Impressao().AtivarPosPrinter();
    } catch (const std::exception& e) {
        // The sale runs without a printer: what would be printed is still shown.
        fApp.TratarExcecao(e);
    }
    fApp.AtivarTEF();
}

void TVendaDemonstracao::Desativar() {
    fApp.AdicionarLinhaLog("- Desativar");
    fApp.OvraPosPrinter1.Desativar();
    fApp.OvraTEFAPI1.DesInicializar();
}

void TVendaDemonstracao::IrParaOperacaoTEF() {
    fApp.AdicionarLinhaLog("- IrParaOperacaoTEF");
    Ativar();
}

void TVendaDemonstracao::IrParaConfiguracao() {
    fApp.AdicionarLinhaLog("- IrParaConfiguracao");
    Desativar();
}

// ---------------------------------------------------------------------------------------------
// The sale on the screen

void TVendaDemonstracao::IniciarOperacao() {
    // The last number is read from the sale file before Clear, so the new number follows the saved
    // one. Nothing is written here: SetStatusVenda or the caller saves.
    FVenda->Ler();
    const std::int32_t numero = FVenda->NumOperacao;
    FVenda->Clear();
    FVenda->NumOperacao = ProximoNumOperacao(numero);
    FVenda->DHInicio = platform::Now();
    // Old responses and any earlier cancel request are dropped so they cannot affect the new
    // operation.
    fApp.OvraTEFAPI1.LimparRespostasTEF();
    fApp.Eventos().EsquecerCancelamento();
}

// Empties the TEF messages, the print-out and the sale, then redraws the page with the empty sale.
void TVendaDemonstracao::AtualizarCaixaLivreNaInterface() {
    fApp.AdicionarLinhaLog("- AtualizarCaixaLivreNaInterface");
    fApp.Eventos().LimparMensagensTEF();
    fApp.Impressao().LimparImpressao();
    FVenda->Clear();
    AtualizarVendaNaInterface();
    fApp.Eventos().EsquecerCancelamento();
}

void TVendaDemonstracao::AtualizarVendaNaInterface() {
    // The number is padded to six digits, so 42 shows as "000042".
    fTela.ExibirCabecalhoVenda(platform::ZeroPad(std::to_string(FVenda->NumOperacao), 6),
                               FormatarValor(FVenda->ValorInicial));
    AtualizarPagamentosVendaNaInterface();
}

void TVendaDemonstracao::AtualizarPagamentosVendaNaInterface() {
    std::vector<TLinhaPagamento> linhas;
    auto& pagamentos = FVenda->Pagamentos;
    // Each payment that is not cancelled and has a stored TEF response takes Confirmada from
    // whether its confirmation was sent. Payments without a response keep their own flag. Rows are
    // numbered from "001", and Cancelada wins over Confirmada.
    for (std::size_t i = 0; i < pagamentos.Count(); ++i) {
        TPagamento& p = pagamentos.Objects(i);
        if (!p.Cancelada)
            if (const TOvraTEFResp* r = AcharRespostaDoPagamento(static_cast<int>(i)))
                p.Confirmada = r->CNFEnviado();
        linhas.push_back({platform::ZeroPad(std::to_string(i + 1), 3),
                          p.TipoPagamento + " - " + DescricaoFormaPagamento(p.TipoPagamento),
                          FormatarValor(p.ValorPago), p.NSU, p.Rede,
                          p.Cancelada    ? "Cancelada"
                          : p.Confirmada ? "Confirmada"
                                         : "Pendente",
                          p.RedeCNPJ});
    }
    fTela.ExibirPagamentos(linhas);
    AtualizarTotaisVendaNaInterface();
}

void TVendaDemonstracao::AtualizarTotaisVendaNaInterface() {
    const TVenda& v = *FVenda;
    // The change box shows zero whenever Troco() is zero or negative.
    fTela.ExibirTotaisVenda({FormatarValor(v.TotalDesconto), FormatarValor(v.TotalAcrescimo),
                             FormatarValor(v.TotalVenda()), FormatarValor(v.TotalPago()),
                             FormatarValor(v.Troco() > Currency() ? v.Troco() : Currency())});
}

// Looks the payment up by network and NSU among the stored responses. Returns null for an index
// out of range or when no response matches. The pointer refers to an item inside RespostasTEF.
TOvraTEFResp* TVendaDemonstracao::AcharRespostaDoPagamento(int i) {
    auto& pagamentos = FVenda->Pagamentos;
    if (i < 0 || static_cast<std::size_t>(i) >= pagamentos.Count())
        return nullptr;
    const TPagamento& p = pagamentos.Objects(static_cast<std::size_t>(i));
    auto& respostas = fApp.OvraTEFAPI1.RespostasTEF();
    const int j = respostas.AcharTransacao(p.Rede, p.NSU, "");
    return j >= 0 ? &respostas.Items(j) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Amounts and payments

std::string TVendaDemonstracao::DigitarValor(TCampoValor campo, const std::string& texto) {
    // ValorInicial: a non-zero amount typed while the till is free starts a new operation. Typing
    // 10,00 then gives a new number, and stsIniciada redraws and saves. Zero, or any amount during
    // a sale, only changes the field and the totals.
    Currency valor = ValorDigitado(texto);
    switch (campo) {
    case TCampoValor::ValorInicial:
        if (valor == Currency() || fStatus != stsLivre) {
            FVenda->ValorInicial = valor;
            AtualizarTotaisVendaNaInterface();
        } else {
            IniciarOperacao();
            FVenda->ValorInicial = valor;
            SetStatusVenda(stsIniciada);
        }
        break;
    case TCampoValor::Desconto:
        // Never more than the sale's initial amount, which its box always shows.
        if (valor > FVenda->ValorInicial)
            valor = FVenda->ValorInicial;
        FVenda->TotalDesconto = valor;
        AtualizarTotaisVendaNaInterface();
        break;
    // Unlike the discount, the surcharge has no upper limit.
    case TCampoValor::Acrescimo:
        FVenda->TotalAcrescimo = valor;
        AtualizarTotaisVendaNaInterface();
        break;
    }
    // Returns the amount actually stored. With an initial amount of 50 and a typed discount of 80,
    // it returns 50 formatted, for the box to show.
    return FormatarValor(valor);
}

void TVendaDemonstracao::ClicarPagamentos() {
    // The page switches to payment mode, with its focus, before the inclusion dialog opens.
    SetStatusVenda(stsEmPagamento);
    ClicarIncluir();
}

void TVendaDemonstracao::ClicarIncluir() {
    const Currency troco = FVenda->Troco();
    TPagamentoIncluido pagamento;
    // The change's digits read as cents: while the sale is not paid, the amount still due.
    if (fInteracao.IncluirPagamento(FormatarValor(troco), pagamento))
        AdicionarPagamento(pagamento.Codigo, pagamento.Valor);
}

// Grid rows count from 1, so row 1 is payment 0. If the removal throws, the status step is
// skipped. Otherwise a finished or cancelled sale goes back to stsEmPagamento.
void TVendaDemonstracao::ClicarExcluir(int linhaGrade) {
    ExcluirPagamento(linhaGrade - 1);
    SetStatusVenda(stsEmPagamento);
}

// A TEF payment is adjusted to the response. Paid 100 with ValorTotal 110: cash back of 20 makes
// ValorPago 120; without it, the 10 goes to TotalAcrescimo. ValorTotal 95 with Desconto 5 makes
// ValorPago 95 and adds 5 to TotalDesconto; with no Desconto, the -5 difference makes ValorPago
// 95.
void TVendaDemonstracao::RegistrarPagamento(const std::string& Indice, double AValor, bool tef) {
    TPagamento& p = FVenda->Pagamentos.New();
    p.TipoPagamento = Indice;
    p.ValorPago = Currency::FromDouble(AValor);
    if (tef) {
        const TOvraTEFResp& r = fApp.OvraTEFAPI1.UltimaRespostaTEF();
        p.NSU = r.NSU;
        p.Rede = r.Rede;
        p.RedeCNPJ = r.NFCeSAT().CNPJCredenciadora;
        // Rounded to cents so the double subtraction leaves no residue that would count as a
        // difference.
        const double diferenca = platform::RoundTo(r.ValorTotal - p.ValorPago.ToDouble(), 2);
        p.Saque = r.Saque;
        if (p.Saque > 0)
            p.ValorPago += Currency::FromDouble(p.Saque);
        else if (diferenca > 0)
            FVenda->TotalAcrescimo += Currency::FromDouble(diferenca);
        p.Desconto = r.Desconto;
        if (p.Desconto > 0) {
            p.ValorPago -= Currency::FromDouble(p.Desconto);
            FVenda->TotalDesconto += Currency::FromDouble(p.Desconto);
        } else if (diferenca < 0) {
            p.ValorPago += Currency::FromDouble(diferenca);
        }
    } else {
        // A payment made without TEF needs no host confirmation, so it counts as confirmed at
        // once.
        p.Confirmada = true;
    }
    AtualizarPagamentosVendaNaInterface();
    // The sale file holds every payment the host has seen, not only after the next status change.
    FVenda->Gravar();
    // Paying the total or more finishes the sale, after the payment has been saved.
    if (FVenda->TotalPago() >= FVenda->TotalVenda())
        FinalizarVenda();
}

// Rejects an invalid index, an already cancelled payment and a TEF payment already confirmed. An
// unconfirmed TEF payment is undone at the host with tefstsErroDiverso. A payment with an NSU but
// no stored response throws. A payment without TEF is simply marked.
void TVendaDemonstracao::ExcluirPagamento(int i) {
    auto& pagamentos = FVenda->Pagamentos;
    if (i < 0 || static_cast<std::size_t>(i) >= pagamentos.Count())
        throw std::runtime_error("Indice de pagamento [" + std::to_string(i) + "] inválido");
    TPagamento& p = pagamentos.Objects(static_cast<std::size_t>(i));
    if (p.Cancelada)
        throw std::runtime_error("Pagamento [" + std::to_string(i) + "] já foi Cancelado");
    if (TOvraTEFResp* r = AcharRespostaDoPagamento(i)) {
        if (r->CNFEnviado())
            throw std::runtime_error(
                "Pagamento TEF [" + r->NSU +
                "] já foi Confirmado.\r\nPara cancelar o mesmo, cancele Toda a Operação");
        // Copies: undoing the transaction rewrites the stored response.
        const std::string rede = r->Rede, nsu = r->NSU, finalizacao = r->Finalizacao;
        // The value from ChamadaTEF lives until the end of this block, spanning the TEF call.
        const auto emChamada = fApp.ChamadaTEF();
        fApp.OvraTEFAPI1.FinalizarTransacao(rede, nsu, finalizacao, tefstsErroDiverso);
    } else if (!p.NSU.empty()) {
        throw std::runtime_error("Transação TEF [" + p.NSU + "] não foi Localizada.");
    }
    // The payment stays in the list, only marked, and only once the undo has returned without an
    // exception.
    p.Cancelada = true;
    FVenda->Gravar();
    AtualizarPagamentosVendaNaInterface();
}

void TVendaDemonstracao::CancelarVenda() {
    fApp.AdicionarLinhaLog("- CancelarVenda");
    // The payments whose transaction the working folder holds: undoing the operation removes each
    // one it undid or cancelled at the host, whether or not the host asked to confirm that.
    auto& pagamentos = FVenda->Pagamentos;
    // Marks which payments had a stored response before the undo. With a TEF payment and a cash
    // one, guardado is {true, false}: only the first can be marked, and only if its response is
    // gone afterwards.
    std::vector<bool> guardado(pagamentos.Count());
    for (std::size_t i = 0; i < pagamentos.Count(); ++i)
        guardado[i] =
            !pagamentos.Objects(i).Cancelada && AcharRespostaDoPagamento(static_cast<int>(i)) != nullptr;
    // Also when the undo stops half-way: what it did undo shows, and the sale file keeps it.
    auto marcarDesfeitos = [&] {
        // Bounded by both sizes in case the payment list changes in between.
        for (std::size_t i = 0; i < guardado.size() && i < pagamentos.Count(); ++i)
            if (guardado[i] && AcharRespostaDoPagamento(static_cast<int>(i)) == nullptr)
                pagamentos.Objects(i).Cancelada = true;
        FVenda->Gravar();
        AtualizarPagamentosVendaNaInterface();
    };
    try {
        const auto emChamada = fApp.ChamadaTEF();
        fApp.OvraTEFAPI1.CancelarOuEstornarTransacoesDiretorioTrabalho();
    } catch (...) {
        marcarDesfeitos();
        throw;
    }
    marcarDesfeitos();
    SetStatusVenda(stsCancelada);
}

// While SimularErroDoctoFiscal is set, the operator is asked what to do. Ignorar clears the flag
// and the next pass prints. Sim retries with the flag still set, so the question comes again. Nao
// throws. Any exception, printing included, is reported and cancels the sale. An exception from
// CancelarVenda leaves this method.
void TVendaDemonstracao::FinalizarVenda() {
    fApp.ExibirRastro("=> 1 na finalizarvenda");
    bool documentoOk = !SimularErroDoctoFiscal;
    try {
        for (;;) {
            if (documentoOk) {
                fApp.ExibirRastro("=> 2 na finalizarvenda");
                // The receipt is laid out to the printer's column count.
                const std::string comprovante = ComprovanteVenda(*FVenda, fApp.OvraPosPrinter1.Colunas());
                fApp.ExibirRastro("=> 3 na finalizarvenda");
                fApp.Impressao().EnviarParaImpressao(comprovante);
                fApp.ExibirRastro("=> 4 na finalizarvenda");
                fApp.ExibirRastro("=> 5 na finalizarvenda");
                SetStatusVenda(stsFinalizada);
                fApp.ExibirRastro("=> 7 na finalizarvenda");
                break;
            }
            switch (fInteracao.PerguntarSimNaoIgnorar("Falha no Documento Fiscal\r\nTentar Novamente ?")) {
            case TRespostaSimNaoIgnorar::Ignorar:
                SimularErroDoctoFiscal = false;
                fTela.ExibirSimularErroDoctoFiscal(false);
                break;
            case TRespostaSimNaoIgnorar::Sim:
                break;
            case TRespostaSimNaoIgnorar::Nao:
                throw std::runtime_error("Erro no Documento Fiscal");
            }
            documentoOk = !SimularErroDoctoFiscal;
        }
    } catch (const std::exception& e) {
        fApp.TratarExcecao(e);
        fApp.ExibirRastro("=> 9 caiu na except na finalizarvenda...vai cancelar...");
        CancelarVenda();
        fApp.ExibirRastro("=> 9a retornou da cancelar na except na finalizarvenda...");
    }
    fApp.ExibirRastro("=> 10 retornando da finalizarvenda");
}

// The incremented number is written at once, so each call gives a different identifier even if the
// sale is never saved again.
std::string TVendaDemonstracao::NovoIdentificadorTransacao() {
    FVenda->Ler();
    FVenda->NumOperacao = ProximoNumOperacao(FVenda->NumOperacao);
    FVenda->Gravar();
    return std::to_string(FVenda->NumOperacao);
}

// Always ends in stsFinalizada, with the last response's Sucesso recorded in the actions, whether
// or not the administrative call throws.
void TVendaDemonstracao::OperacaoAdministrativa() {
    fApp.ExibirRastro("0 na TfrmTefConfig.btAdministrativoClick vai IniciarOperacao;");
    fApp.AdicionarLinhaLog("- btAdministrativoClick");
    IniciarOperacao();
    // Saved at once, so that every run uses its own transaction identifier.
    FVenda->Gravar();
    SetStatusVenda(stsOperacaoTEF);
    try {
        fApp.ExibirRastro("0 na TfrmTefConfig.btAdministrativoClick vai "
                          "OvraTEFAPI1.EfetuarAdministrativa(tefopAdministrativo)");
        const auto emChamada = fApp.ChamadaTEF();
        // Set before the call, so it already holds if the call throws.
        fRespostaDestaExecucao = true;
        fApp.OvraTEFAPI1.EfetuarAdministrativa(tefopAdministrativo, "");
        fApp.ExibirRastro("0 na TfrmTefConfig.btAdministrativoClick retornou da "
                          "OvraTEFAPI1.EfetuarAdministrativa(tefopAdministrativo)");
    } catch (...) {
        SetStatusVenda(stsFinalizada);
        fApp.Acoes().SucessoOperacao = fApp.OvraTEFAPI1.UltimaRespostaTEF().Sucesso;
        throw;
    }
    SetStatusVenda(stsFinalizada);
    fApp.Acoes().SucessoOperacao = fApp.OvraTEFAPI1.UltimaRespostaTEF().Sucesso;
}

// ---------------------------------------------------------------------------------------------
// Payments

namespace {

// Payment codes that go through TEF. A code not listed here, or a non-numeric one (read as 0), is
// recorded directly without a TEF call.
struct TFormaTEF {
    int Codigo;
    TOvraTEFModalidadePagamento Modalidade;
    TOvraTEFTiposCartao Cartoes;
};

const TFormaTEF kFormasTEF[] = {
    {2, tefmpCheque, {}},
    {3, tefmpCartao, {teftcCredito}},
    {4, tefmpCartao, {teftcDebito}},
    {5, tefmpCarteiraVirtual, {}},
};

// Log text only. The trailing space separates it from whatever is appended next.
const char* Verdade(bool b) {
    return b ? "TRUE " : "FALSE ";
}

} // namespace

void TVendaDemonstracao::AdicionarPagamento(const std::string& Indice, double AValor) {
    bool Ok = false;
    const int n = platform::ParseInt32(Indice).value_or(0);
    const TFormaTEF* forma = nullptr;
    for (const auto& f : kFormasTEF)
        if (f.Codigo == n)
            forma = &f;
    try {
        if (forma != nullptr) {
            fApp.ExibirRastro("=>0 na AdicionarPagamento vai OvraTEFAPI1.EfetuarPagamento");
            const bool venda = fApp.ModoExecucao() == "venda";
            // In "venda" each run is an operation of its own; in the demonstration sale every
            // payment shares the sale's number, so the sale's earlier responses stay.
            const std::string identificador =
                venda ? NovoIdentificadorTransacao() : std::to_string(FVenda->NumOperacao);
            // Responses stored by earlier runs are not this payment's (pending ones stay).
            if (venda) {
                fApp.OvraTEFAPI1.LimparRespostasTEF();
                fApp.Acoes().GravarPedidoEmCurso(identificador);
            }
            try {
                const auto emChamada = fApp.ChamadaTEF();
                fRespostaDestaExecucao = true;
                Ok = fApp.OvraTEFAPI1.EfetuarPagamento(identificador, platform::Currency::FromDouble(AValor),
                                                       forma->Modalidade, forma->Cartoes, tefmfNaoDefinido, 0,
                                                       {});
            } catch (const std::exception& e) {
                fApp.TratarExcecao(e);
                fApp.ExibirRastro("=>1 deu except na AdicionarPagamento apos OvraTEFAPI1.EfetuarPagamento");
                Ok = false;
            }
            const TOvraTEFResp& r = fApp.OvraTEFAPI1.UltimaRespostaTEF();
            fApp.ExibirRastro(
                std::string("=>2 na AdicionarPagamento OvraTEFAPI1.UltimaRespostaTEF.Sucesso = ") +
                Verdade(r.Sucesso));
            fApp.ExibirRastro(
                std::string("=>3 na AdicionarPagamento OvraTEFAPI1.UltimaRespostaTEF.TransacaoAprovada = ") +
                Verdade(r.TransacaoAprovada()));
            // Success needs all three: the call's own result, the response's Sucesso and an
            // approved transaction.
            Ok = Ok && r.Sucesso && r.TransacaoAprovada();
            fApp.ExibirRastro(std::string("=>5 na AdicionarPagamento Ok = ") + Verdade(Ok));
        } else {
            Ok = true;
        }
    } catch (...) {
        // Repeats the normal path's status step, so it runs whether or not an exception leaves the
        // block.
        fApp.ExibirRastro("=>5a na finally da AdicionarPagamento");
        if (fApp.ModoExecucao() != "venda")
            SetStatusVenda(stsEmPagamento);
        fApp.ExibirRastro("=>5b na finally da AdicionarPagamento");
        throw;
    }
    fApp.ExibirRastro("=>5a na finally da AdicionarPagamento");
    // In the demonstration sale, the status goes back to payment even after a failure. This
    // happens before RegistrarPagamento, so a stsFinalizada set by FinalizarVenda comes last.
    if (fApp.ModoExecucao() != "venda")
        SetStatusVenda(stsEmPagamento);
    fApp.ExibirRastro("=>5b na finally da AdicionarPagamento");
    fApp.ExibirRastro("=>5c vai preparar para retornar ...");
    // In "venda" mode the outcome is only reported to the actions: no payment is added to the sale
    // and its status is unchanged.
    if (fApp.ModoExecucao() == "venda") {
        fApp.ExibirRastro("=>6 vai gerar comprovantes apos OvraTEFAPI1.EfetuarPagamento");
        fApp.Acoes().SucessoOperacao = Ok;
        fApp.ExibirRastro(Ok ? "=>7 AdicionarPagamento OK " : "=>8 AdicionarPagamento FALHOU ");
        return;
    }
    if (Ok)
        RegistrarPagamento(Indice, AValor, forma != nullptr);
}
