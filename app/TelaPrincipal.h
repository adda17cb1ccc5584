#pragma once

// What the program's logic shows in the main window without a modal box: the log area, the
// message panels, the QR panel, the operation button; and the message pump that keeps the window
// alive while a TEF call blocks.

#include "QRCodeTela.h"
#include "uVendaClass.h"

#include <array>
#include <string>
#include <vector>

// The role of the operation button (Esc clicks it when it shows).
enum TTipoBotaoOperacao : int { bopNaoExibir, bopCancelarVenda, bopLiberarCaixa, bopCancelarEsperaTEF };

// What a sale status shows and enables on the operation page.
struct TEstadoTelaVenda {
    TStatusVenda Status;
    const char* Banner;
    bool Valores;         // group "Valores da Operação"
    bool Pagamentos;      // group "Pagamentos"
    bool Administrativo;  // "Administrativo" and "Solicita CPF"
    bool ColunaEsquerda;  // the configuration side of the window
    bool BotaoPagamentos; // the "Pagamentos" button
    bool NumeroOperacao;  // the operation number beside the banner
};

// The sale's amounts as the operation page shows them.
struct TTotaisTelaVenda {
    std::string Desconto, Acrescimo, TotalOperacao, TotalPago, Troco;
};

// One row of the payments grid: item, type, amount, NSU, network, status, acquirer's CNPJ.
using TLinhaPagamento = std::array<std::string, 7>;

class TTelaPrincipal {
public:
    virtual ~TTelaPrincipal() = default;
    virtual void AdicionarLinhaLog(const std::string& linha) = 0;
    // The texts of the two panels (a blank text hides its panel).
    virtual void ExibirMensagens(const std::string& operador, const std::string& cliente) = 0;
    virtual void ExibirQRCode(const TMatrizQRCode& matriz) = 0;
    virtual void OcultarQRCode() = 0;
    virtual void AtualizarBotaoOperacao(TTipoBotaoOperacao tipo) = 0;
    // Appends a text sent to the printer to the print-out area (the first one hides the log area).
    virtual void ExibirImpressao(const std::string& texto) = 0;
    // Handles pending window events and returns.
    virtual void ProcessarMensagens() = 0;
    // Closes the window, which ends the program.
    virtual void Fechar() = 0;

    // The operation page; a window without one ignores these.
    virtual void ExibirStatusVenda(const TEstadoTelaVenda&) {}
    virtual void ExibirCabecalhoVenda(const std::string& /*numOperacao*/,
                                      const std::string& /*valorInicial*/) {}
    virtual void ExibirTotaisVenda(const TTotaisTelaVenda&) {}
    virtual void ExibirPagamentos(const std::vector<TLinhaPagamento>&) {}
    virtual void LimparImpressao() {}
    // Focus moves only while the operation page is the one showing.
    virtual void FocarValorInicial() {}
    virtual void FocarPagamentos() {}
    virtual void ExibirSimularErroDoctoFiscal(bool /*marcado*/) {}
    virtual void ExibirEnviarImpressora(bool /*marcado*/) {}
};
