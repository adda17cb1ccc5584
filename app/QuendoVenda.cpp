// The demonstration sale of the operation page: its status and what each status enables, the
// amounts, the payments and their grid, the end of the sale with its receipt, and the test buttons.

#include "QuendoApp.h"

#include "ComprovanteVenda.h"
#include "MensagemErro.h"

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

#include <stdexcept>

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

// Indexed by the status ordinal, like kEstadosTelaVenda. Livre and OperacaoTEF show no button;
// Iniciada and EmPagamento cancel the sale; Cancelada and Finalizada free the till; AguardandoTEF
// cancels the TEF wait.
constexpr TTipoBotaoOperacao kBotaoPorStatus[] = {bopNaoExibir,    bopCancelarVenda,     bopCancelarVenda,
                                                  bopLiberarCaixa, bopCancelarEsperaTEF, bopNaoExibir,
                                                  bopLiberarCaixa};

// Log names in the same order. Ordinal bounds the lookups into all three tables by
// kEstadosTelaVenda's size, so the three tables must keep the same length.
constexpr const char* kNomesStatus[] = {"stsLivre",     "stsIniciada",      "stsEmPagamento",
                                        "stsCancelada", "stsAguardandoTEF", "stsOperacaoTEF",
                                        "stsFinalizada"};

// Guards every table lookup: a status cast from an out-of-range integer throws std::out_of_range
// instead of reading past the arrays.
int Ordinal(TStatusVenda status) {
    const int i = static_cast<int>(status);
    if (i < 0 || i >= static_cast<int>(std::size(kEstadosTelaVenda)))
        throw std::out_of_range("Status de venda inválido: " + std::to_string(i));
    return i;
}

// Eighty characters, with a '+' at each fifth column and the tens digit at each tenth.
constexpr const char* kRegua =
    "....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8";

// Cuts the ruler to the font's width. For example, 48 columns gives the ruler through the "4" mark
// followed by "....+...". Zero or a negative width gives an empty line.
std::string Regua(int colunas) {
    return platform::CutUtf8(kRegua, colunas > 0 ? static_cast<std::size_t>(colunas) : 0);
}

} // namespace

const TEstadoTelaVenda& EstadoTelaVenda(TStatusVenda status) {
    return kEstadosTelaVenda[Ordinal(status)];
}

const char* NomeStatusVenda(TStatusVenda status) {
    return kNomesStatus[Ordinal(status)];
}

// ---------------------------------------------------------------------------------------------
// Status and the operation button

void TQuendoApp::SetStatusVenda(TStatusVenda status) {
    // An unchanged status returns here, without logging, refocusing or saving again. While the
    // screen updates below run, fStatus still holds the old status.
    if (status == fStatus)
        return;
    const TEstadoTelaVenda& estado = EstadoTelaVenda(status);
    AdicionarLinhaLog(std::string("- StatusOperacao: ") + NomeStatusVenda(status));
    fTela.ExibirStatusVenda(estado);
    SetTipoBotaoOperacao(kBotaoPorStatus[Ordinal(status)]);
    switch (status) {
    // Freeing the till clears the TEF messages, the print-out and the sale record, then repaints
    // the empty sale and focuses the initial amount box.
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
    // The sale record takes the status too, and every status except Livre is saved. A freed till
    // is cleared in memory here but not written to the sale file.
    fStatus = status;
    FVenda->Status = status;
    if (status != stsLivre)
        FVenda->Gravar();
}

// The button is repainted only when its type really changes.
void TQuendoApp::SetTipoBotaoOperacao(TTipoBotaoOperacao tipo) {
    if (tipo == fTipoBotao)
        return;
    fTipoBotao = tipo;
    fTela.AtualizarBotaoOperacao(tipo);
}

void TQuendoApp::ClicarBotaoOperacao() {
    AdicionarLinhaLog("- btOperacaoClick");
    switch (fTipoBotao) {
    case bopCancelarVenda:
        CancelarVenda();
        break;
    case bopCancelarEsperaTEF:
        AdicionarLinhaLog(std::string("  ") + kOperacaoCanceladaPeloOperador);
        // This only sets the flag; nothing here stops the TEF call itself. IniciarOperacao and
        // freeing the till reset the flag.
        fCanceladoPeloOperador = true;
        break;
    case bopLiberarCaixa:
        // Freeing the till also drops the stored TEF responses, so the next sale's payment lookups
        // start from none.
        SetStatusVenda(stsLivre);
        OvraTEFAPI1.LimparRespostasTEF();
        break;
    case bopNaoExibir:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The page switch

void TQuendoApp::Ativar() {
    AdicionarLinhaLog("- Ativar");
    // The order is save, printer, then TEF. A printer failure is reported and swallowed, but an
    // exception from AtivarTEF goes on to the caller.
    GravarConfiguracao();
    try {
        AtivarPosPrinter();
    } catch (const std::exception& e) {
        // The sale runs without a printer: what would be printed is still shown.
        TratarExcecao(e);
    }
    AtivarTEF();
}

void TQuendoApp::Desativar() {
    AdicionarLinhaLog("- Desativar");
    OvraPosPrinter1.Desativar();
    OvraTEFAPI1.DesInicializar();
}

void TQuendoApp::IrParaOperacaoTEF() {
    AdicionarLinhaLog("- IrParaOperacaoTEF");
    Ativar();
}

void TQuendoApp::IrParaConfiguracao() {
    AdicionarLinhaLog("- IrParaConfiguracao");
    Desativar();
}

// ---------------------------------------------------------------------------------------------
// The sale on the screen

void TQuendoApp::IniciarOperacao() {
    // The stored sale is read only for its operation number. The record is then cleared and
    // renumbered from that number by ProximoNumOperacao, so the numbering carries on across runs
    // through the sale file.
    FVenda->Ler();
    const std::int32_t numero = FVenda->NumOperacao;
    FVenda->Clear();
    FVenda->NumOperacao = ProximoNumOperacao(numero);
    FVenda->DHInicio = platform::Now();
    // Responses and a cancel flag left from the previous sale are dropped, so payment lookups see
    // only the transactions made after this point.
    OvraTEFAPI1.LimparRespostasTEF();
    fCanceladoPeloOperador = false;
}

void TQuendoApp::AtualizarCaixaLivreNaInterface() {
    AdicionarLinhaLog("- AtualizarCaixaLivreNaInterface");
    LimparMensagensTEF();
    LimparImpressao();
    FVenda->Clear();
    AtualizarVendaNaInterface();
    fCanceladoPeloOperador = false;
}

void TQuendoApp::AtualizarVendaNaInterface() {
    // The number is zero-padded to six digits: operation 42 shows as "000042".
    fTela.ExibirCabecalhoVenda(platform::ZeroPad(std::to_string(FVenda->NumOperacao), 6),
                               FormatarValor(FVenda->ValorInicial));
    AtualizarPagamentosVendaNaInterface();
}

void TQuendoApp::AtualizarPagamentosVendaNaInterface() {
    std::vector<TLinhaPagamento> linhas;
    auto& pagamentos = FVenda->Pagamentos;
    // Each payment that is not cancelled takes its Confirmada from whether its stored TEF response
    // has sent the confirmation. Payments with no matching response keep the value they had.
    for (std::size_t i = 0; i < pagamentos.Count(); ++i) {
        TPagamento& p = pagamentos.Objects(i);
        if (!p.Cancelada)
            if (const TOvraTEFResp* r = AcharRespostaDoPagamento(static_cast<int>(i)))
                p.Confirmada = r->CNFEnviado();
        // Grid row numbers are 1-based and three digits wide ("001"), which is why ClicarExcluir
        // subtracts one.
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

void TQuendoApp::AtualizarTotaisVendaNaInterface() {
    const TVenda& v = *FVenda;
    // The change shown is never negative: while payments fall short, a Troco below zero shows as
    // zero.
    fTela.ExibirTotaisVenda({FormatarValor(v.TotalDesconto), FormatarValor(v.TotalAcrescimo),
                             FormatarValor(v.TotalVenda()), FormatarValor(v.TotalPago()),
                             FormatarValor(v.Troco() > Currency() ? v.Troco() : Currency())});
}

TOvraTEFResp* TQuendoApp::AcharRespostaDoPagamento(int i) {
    auto& pagamentos = FVenda->Pagamentos;
    if (i < 0 || static_cast<std::size_t>(i) >= pagamentos.Count())
        return nullptr;
    const TPagamento& p = pagamentos.Objects(static_cast<std::size_t>(i));
    auto& respostas = OvraTEFAPI1.RespostasTEF();
    // Finds the payment's transaction among the TEF responses by its network and NSU. A -1 index
    // comes back as null.
    const int j = respostas.AcharTransacao(p.Rede, p.NSU, "");
    return j >= 0 ? &respostas.Items(j) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Amounts and payments

std::string TQuendoApp::DigitarValor(TCampoValor campo, const std::string& texto) {
    Currency valor = ValorDigitado(texto);
    switch (campo) {
    case TCampoValor::ValorInicial:
        // A zero amount, or any amount while a sale is running, only updates the totals. Only a
        // non-zero amount typed on a free till starts a new operation and moves it to EM VENDA.
        if (valor == Currency() || fStatus != stsLivre) {
            FVenda->ValorInicial = valor;
            AtualizarTotaisVendaNaInterface();
        } else {
            // IniciarOperacao clears the record, so the amount is set after it and before the
            // status change, which saves the sale.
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
    case TCampoValor::Acrescimo:
        FVenda->TotalAcrescimo = valor;
        AtualizarTotaisVendaNaInterface();
        break;
    }
    // Returns the value actually kept, so the box shows a clamped discount instead of what was
    // typed.
    return FormatarValor(valor);
}

void TQuendoApp::ClicarPagamentos() {
    SetStatusVenda(stsEmPagamento);
    ClicarIncluir();
}

void TQuendoApp::ClicarIncluir() {
    const Currency troco = FVenda->Troco();
    TPagamentoIncluido pagamento;
    // The change's digits read as cents: while the sale is not paid, the amount still due.
    if (fInteracao.IncluirPagamento(FormatarValor(troco), pagamento))
        AdicionarPagamento(pagamento.Codigo, pagamento.Valor);
}

void TQuendoApp::ClicarExcluir(int linhaGrade) {
    // Grid rows are 1-based. If ExcluirPagamento throws, the status is not changed.
    ExcluirPagamento(linhaGrade - 1);
    SetStatusVenda(stsEmPagamento);
}

void TQuendoApp::RegistrarPagamento(const std::string& Indice, double AValor, bool tef) {
    TPagamento& p = FVenda->Pagamentos.New();
    p.TipoPagamento = Indice;
    p.ValorPago = Currency::FromDouble(AValor);
    if (tef) {
        const TOvraTEFResp& r = OvraTEFAPI1.UltimaRespostaTEF();
        p.NSU = r.NSU;
        p.Rede = r.Rede;
        p.RedeCNPJ = r.NFCeSAT().CNPJCredenciadora;
        // The difference between what the host charged and what was asked, rounded to cents. A
        // positive value is a surcharge and a negative one a reduction: asked 100.00 and charged
        // 105.00 gives 5.00, which goes into the sale's surcharge total when there is no
        // withdrawal.
        const double diferenca = platform::RoundTo(r.ValorTotal - p.ValorPago.ToDouble(), 2);
        p.Saque = r.Saque;
        // A withdrawal is added to the amount paid, and the difference is then not counted as a
        // surcharge. Asked 100.00 with a 20.00 withdrawal gives a paid amount of 120.00.
        if (p.Saque > 0)
            p.ValorPago += Currency::FromDouble(p.Saque);
        else if (diferenca > 0)
            FVenda->TotalAcrescimo += Currency::FromDouble(diferenca);
        p.Desconto = r.Desconto;
        // A host discount lowers the amount paid and raises the sale's discount total by the same
        // value: asked 100.00 with a 10.00 discount gives 90.00 paid. Without a discount, a
        // negative difference only lowers the amount paid.
        if (p.Desconto > 0) {
            p.ValorPago -= Currency::FromDouble(p.Desconto);
            FVenda->TotalDesconto += Currency::FromDouble(p.Desconto);
        } else if (diferenca < 0) {
            p.ValorPago += Currency::FromDouble(diferenca);
        }
    } else {
        // Non-TEF payments are confirmed at once. TEF payments take Confirmada from the grid
        // refresh, once their confirmation has been sent.
        p.Confirmada = true;
    }
    AtualizarPagamentosVendaNaInterface();
    // The sale file holds every payment the host has seen, not only after the next status change.
    FVenda->Gravar();
    // Reaching or passing the sale's total ends the sale right away, so an overpayment in cash
    // finishes it with change.
    if (FVenda->TotalPago() >= FVenda->TotalVenda())
        FinalizarVenda();
}

void TQuendoApp::ExcluirPagamento(int i) {
    auto& pagamentos = FVenda->Pagamentos;
    if (i < 0 || static_cast<std::size_t>(i) >= pagamentos.Count())
        throw std::runtime_error("Indice de pagamento [" + std::to_string(i) + "] inválido");
    TPagamento& p = pagamentos.Objects(static_cast<std::size_t>(i));
    if (p.Cancelada)
        throw std::runtime_error("Pagamento [" + std::to_string(i) + "] já foi Cancelado");
    // A confirmed TEF payment cannot be removed on its own. An unconfirmed one is ended at the
    // host with tefstsErroDiverso before it is marked cancelled.
    if (TOvraTEFResp* r = AcharRespostaDoPagamento(i)) {
        if (r->CNFEnviado())
            throw std::runtime_error(
                "Pagamento TEF [" + r->NSU +
                "] já foi Confirmado.\r\nPara cancelar o mesmo, cancele Toda a Operação");
        // Copies: undoing the transaction rewrites the stored response.
        const std::string rede = r->Rede, nsu = r->NSU, finalizacao = r->Finalizacao;
        // Counted as a TEF call, so closing the window waits while the host is being reached.
        EmChamada emChamada(fChamadasTEF);
        OvraTEFAPI1.FinalizarTransacao(rede, nsu, finalizacao, tefstsErroDiverso);
    } else if (!p.NSU.empty()) {
        throw std::runtime_error("Transação TEF [" + p.NSU + "] não foi Localizada.");
    }
    // Reached directly for non-TEF payments, and for TEF payments only after FinalizarTransacao
    // returns. If that call throws, the payment stays active.
    p.Cancelada = true;
    FVenda->Gravar();
    AtualizarPagamentosVendaNaInterface();
}

void TQuendoApp::CancelarVenda() {
    AdicionarLinhaLog("- CancelarVenda");
    // The payments whose transaction the working folder holds: undoing the operation removes each
    // one it undid or cancelled at the host, whether or not the host asked to confirm that.
    auto& pagamentos = FVenda->Pagamentos;
    // Snapshot taken before the undo. Afterwards, a payment counts as undone when it had a
    // response then and has none now.
    std::vector<bool> guardado(pagamentos.Count());
    for (std::size_t i = 0; i < pagamentos.Count(); ++i)
        guardado[i] =
            !pagamentos.Objects(i).Cancelada && AcharRespostaDoPagamento(static_cast<int>(i)) != nullptr;
    // Also when the undo stops half-way: what it did undo shows, and the sale file keeps it.
    auto marcarDesfeitos = [&] {
        // The loop stops at the shorter of the snapshot and the current payment list.
        for (std::size_t i = 0; i < guardado.size() && i < pagamentos.Count(); ++i)
            if (guardado[i] && AcharRespostaDoPagamento(static_cast<int>(i)) == nullptr)
                pagamentos.Objects(i).Cancelada = true;
        FVenda->Gravar();
        AtualizarPagamentosVendaNaInterface();
    };
    try {
        EmChamada emChamada(fChamadasTEF);
        OvraTEFAPI1.CancelarOuEstornarTransacoesDiretorioTrabalho();
    } catch (...) {
        // On failure, the partial result is still marked and saved, then the error goes on to the
        // caller and the status stays as it was.
        marcarDesfeitos();
        throw;
    }
    marcarDesfeitos();
    SetStatusVenda(stsCancelada);
}

void TQuendoApp::FinalizarVenda() {
    // The numbered trace points mark progress: each is a modal OK box, or goes to standard error
    // when trace boxes are off.
    ExibirRastro("=> 1 na finalizarvenda");
    // SimularErroDoctoFiscal forces the fiscal-document failure path. Each pass reads the flag
    // again, and inside this loop only Ignorar clears it and its check box.
    bool documentoOk = !SimularErroDoctoFiscal;
    try {
        for (;;) {
            if (documentoOk) {
                ExibirRastro("=> 2 na finalizarvenda");
                const std::string comprovante = ComprovanteVenda(*FVenda, OvraPosPrinter1.Colunas());
                ExibirRastro("=> 3 na finalizarvenda");
                EnviarParaImpressao(comprovante);
                ExibirRastro("=> 4 na finalizarvenda");
                ExibirRastro("=> 5 na finalizarvenda");
                SetStatusVenda(stsFinalizada);
                ExibirRastro("=> 7 na finalizarvenda");
                break;
            }
            // Sim loops with the flag unchanged, so the question comes back while the simulation
            // is on. Nao throws into the handler below.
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
        TratarExcecao(e);
        ExibirRastro("=> 9 caiu na except na finalizarvenda...vai cancelar...");
        CancelarVenda();
        ExibirRastro("=> 9a retornou da cancelar na except na finalizarvenda...");
    }
    ExibirRastro("=> 10 retornando da finalizarvenda");
}

// ---------------------------------------------------------------------------------------------
// Test buttons

void TQuendoApp::TestarTEF() {
    GravarConfiguracao();
    // A GP outside the three TEF types, such as -1 from an unreadable index, is named as
    // tefApiNenhum.
    const int gp = Config.GP >= 0 && Config.GP < kQuantidadeTiposTEF ? Config.GP : tefApiNenhum;
    const std::string nome = OvraNome(static_cast<TOvraTEFAPITipo>(gp));
    AdicionarLinhaLog("- btTestarTEFClick: " + nome);
    // The test borrows the TEF API: whatever it started is released again, so the settings can
    // still be changed afterwards (a started API refuses a new library).
    const bool jaInicializado = OvraTEFAPI1.Inicializado();
    // Counts the failures already shown, so the operator's special text is shown only when the end
    // of the operation showed none.
    const int errosAntes = fFinsComErroExibidos;
    try {
        AtivarTEF();
        {
            EmChamada emChamada(fChamadasTEF);
            OvraTEFAPI1.EfetuarAdministrativa(tefopTesteComunicacao, "");
        }
        const TOvraTEFResp& r = OvraTEFAPI1.UltimaRespostaTEF();
        if (r.Sucesso)
            fInteracao.ExibirInformacao("TEF " + nome + " ATIVO");
        else if (!r.TextoEspecialOperador.empty() && fFinsComErroExibidos == errosAntes)
            // Once: the end of the operation may already have shown the operator why it failed.
            fInteracao.ExibirErro(r.TextoEspecialOperador);
    } catch (const std::exception& e) {
        fInteracao.ExibirErro("Falha ao ativar TEF " + nome + "\r\n" + MensagemParaOperador(e));
    }
    // Only an API this test started is shut down; one that was already running stays as it was.
    if (!jaInicializado && OvraTEFAPI1.Inicializado()) {
        try {
            OvraTEFAPI1.DesInicializar();
        } catch (const std::exception& e) {
            TratarExcecao(e);
        }
    }
    // The till goes back to free after the test, whatever the outcome.
    SetStatusVenda(stsLivre);
}

void TQuendoApp::TestarPosPrinter() {
    AdicionarLinhaLog("- btTestarPosPrinterClick");
    try {
        AtivarPosPrinter();
        const int normal = OvraPosPrinter1.ColunasFonteNormal();
        const int expandida = OvraPosPrinter1.ColunasFonteExpandida();
        const int condensada = OvraPosPrinter1.ColunasFonteCondensada();
        const std::string linhas[] = {
            "</zera>",
            "</linha_dupla>",
            "FONTE NORMAL: " + std::to_string(normal) + " Colunas",
            Regua(normal),
            "<e>EXPANDIDO: " + std::to_string(expandida) + " Colunas",
            Regua(expandida),
            "</e><c>CONDENSADO: " + std::to_string(condensada) + " Colunas",
            Regua(condensada),
            "</c><n>FONTE NEGRITO</N>",
            "<in>FONTE INVERTIDA</in>",
            "<S>FONTE SUBLINHADA</s>",
            "<i>FONTE ITALICO</i>",
            "FONTE NORMAL",
            "",
            "TESTE DE ACENTOS. ÁÉÍÓÚáéíóú",
            "",
            "</corte_total>",
        };
        // Every line, the last one included, ends with CR LF.
        std::string pagina;
        for (const auto& l : linhas)
            pagina += l + "\r\n";
        fTela.ExibirEnviarImpressora(true);
        EnviarParaImpressao(pagina);
        // The page has reached the printer only once its port closes cleanly; and a port kept open
        // would answer the next test, made perhaps on another port, with this one's failure.
        OvraPosPrinter1.Desativar();
    } catch (const std::exception& e) {
        try {
            // The port is closed on the failure path as well, so a port left open does not answer
            // the next test.
            OvraPosPrinter1.Desativar();
        } catch (const std::exception&) {
            // Already reported below: it is the same port's failure.
        }
        fInteracao.ExibirErro("Falha ao ativar a Impressora\r\n" + MensagemParaOperador(e));
    }
}

std::vector<TOvraPortaImpressora> TQuendoApp::AcharPortasImpressora() {
    // The ports found on the device come first, followed by three fixed examples: a network
    // printer, a shared printer named after this machine, and a file.
    std::vector<TOvraPortaImpressora> portas = ProcurarPortasImpressora(OvraPosPrinter1.Device(), 64);
    // The machine name comes from COMPUTERNAME, then HOSTNAME, then "localhost".
    std::string maquina = platform::GetEnv("COMPUTERNAME").value_or("");
    if (maquina.empty())
        maquina = platform::GetEnv("HOSTNAME").value_or("localhost");
    portas.push_back({"TCP:192.168.0.31:9100", dtTCP, {}});
    portas.push_back({"\\\\" + maquina + "\\Epson", dtRawPrinter, {}});
    portas.push_back({"c:\\temp\\ecf.txt", dtFile, {}});
    return portas;
}

void TQuendoApp::MensagemPinPad() {
    EmChamada emChamada(fChamadasTEF);
    // The current date and time make each message different from the one before.
    OvraTEFAPI1.ExibirMensagemPinPad("PROJETO OVRA|" +
                                     platform::FormatDateTime("dd/mm hh:nn:ss", platform::Now()));
}

void TQuendoApp::SolicitarCPF() {
    std::string cpf;
    {
        EmChamada emChamada(fChamadasTEF);
        // The counter covers only the PIN pad wait. An empty result is reported as a failure to
        // obtain the CPF.
        cpf = OvraTEFAPI1.ObterDadoPinPad(dpCPF, 30000);
    }
    if (!cpf.empty())
        fInteracao.ExibirInformacao("CPF digitado: " + cpf);
    else
        fInteracao.ExibirInformacao("Falha ao Obter CPF no PinPad");
}

std::string TQuendoApp::CaminhoArquivoLog(const std::string& texto) const {
    // "/" counts as a folder too, so a POSIX path is taken as written.
    if (texto.find_first_of("\\/") != std::string::npos)
        return texto;
    return platform::IncludeTrailingPathDelimiter(platform::ApplicationDataDirectory()) + texto;
}

void TQuendoApp::ImprimirSaida(const std::string& texto) {
    // The print-out area holds the TEF library's copies too.
    SemImagensDeArquivo textoDeFora(OvraPosPrinter1);
    // The buffer is cleared first, so only this text is printed, with each of its lines as one
    // buffer line.
    OvraPosPrinter1.LimparBuffer();
    for (const auto& linha : platform::SplitLines(texto))
        OvraPosPrinter1.AdicionarLinhaBuffer(linha);
    OvraPosPrinter1.Imprimir("");
}
