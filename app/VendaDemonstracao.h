#pragma once

// The demonstration sale of the operation page: its status and what each status enables, the
// operation button, the amounts, the payments and their grid, the end of the sale with its receipt,
// the administrative operation, and the page switch that activates and releases what it needs.

#include "Interacao.h"
#include "TelaPrincipal.h"
#include "uVendaClass.h"

#include "tef/OvraTEFAPI.h"

#include <memory>
#include <string>

class TQuendoApp;

// What each sale status shows and enables, by status.
const TEstadoTelaVenda& EstadoTelaVenda(TStatusVenda status);
// "stsLivre", "stsEmPagamento", ...
const char* NomeStatusVenda(TStatusVenda status);

// The amount boxes of the operation page.
enum class TCampoValor { ValorInicial, Desconto, Acrescimo };

class TVendaDemonstracao {
public:
    TVendaDemonstracao(TQuendoApp& app, TInteracao& interacao, TTelaPrincipal& tela,
                       std::string arquivoVenda);
    ~TVendaDemonstracao();
    TVendaDemonstracao(const TVendaDemonstracao&) = delete;
    TVendaDemonstracao& operator=(const TVendaDemonstracao&) = delete;

    TVenda& Venda() { return *FVenda; }
    // "Simular Erro Docto Fiscal".
    bool SimularErroDoctoFiscal = false;

    // -- status and the operation button
    TStatusVenda StatusVenda() const { return fStatus; }
    void SetStatusVenda(TStatusVenda status);
    TTipoBotaoOperacao TipoBotaoOperacao() const { return fTipoBotao; }
    // The operation button's click (also Esc while it shows).
    void ClicarBotaoOperacao();

    // -- the page switch's halves; the window shows the page once these return
    // Saves the configuration, activates the printer (an error is only logged) and the TEF API.
    void IrParaOperacaoTEF();
    void IrParaConfiguracao();

    // -- the operator's clicks and typing
    // A box's text typed by the operator: what the box shows now ("1,23" after "123").
    std::string DigitarValor(TCampoValor campo, const std::string& texto);
    // "Pagamentos": the sale goes to payment and the add-payment dialog opens.
    void ClicarPagamentos();
    // "Incluir": the add-payment dialog; "Gravar" adds the payment.
    void ClicarIncluir();
    // "Excluir" on grid row `linhaGrade` (0 is the header row).
    void ClicarExcluir(int linhaGrade);
    void ClicarAdministrativo() { OperacaoAdministrativa(); }

    // -- payments and operations
    // A payment of the type `Indice` ("01".."99"); "02" to "05" go through the TEF API. In "venda"
    // mode the step only sets the action's success; otherwise an approved payment joins the sale,
    // which ends once it is paid.
    void AdicionarPagamento(const std::string& Indice, double AValor);
    void ExcluirPagamento(int i);
    void CancelarVenda();
    // The administrative operation, as the "Administrativo" button runs it.
    void OperacaoAdministrativa();
    // EfetuarPagamento or EfetuarAdministrativa ran in this process: UltimaRespostaTEF is this run's.
    bool RespostaDestaExecucao() const { return fRespostaDestaExecucao; }
    // The sale back to an empty till.
    void AtualizarCaixaLivreNaInterface();

private:
    void Ativar();
    void Desativar();
    void IniciarOperacao();
    void FinalizarVenda();
    void SetTipoBotaoOperacao(TTipoBotaoOperacao tipo);
    // The stored TEF response of payment `i`, or null.
    TOvraTEFResp* AcharRespostaDoPagamento(int i);
    void AtualizarVendaNaInterface();
    void AtualizarPagamentosVendaNaInterface();
    void AtualizarTotaisVendaNaInterface();
    // The next operation number: the sale file's, plus one (after the largest, 1), saved at once so
    // that every run uses its own transaction identifier.
    std::string NovoIdentificadorTransacao();
    // The payment recorded in the sale from this run's response.
    void RegistrarPagamento(const std::string& Indice, double AValor, bool tef);

    TQuendoApp& fApp;
    TInteracao& fInteracao;
    TTelaPrincipal& fTela;
    std::unique_ptr<TVenda> FVenda;
    TStatusVenda fStatus = stsFinalizada;
    // Hidden at start, so that the first TEF wait shows the button and Esc can cancel that wait too.
    TTipoBotaoOperacao fTipoBotao = bopNaoExibir;
    bool fRespostaDestaExecucao = false;
};
