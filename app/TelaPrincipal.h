#pragma once

// What the program's logic shows in the main window without a modal box: the log area, the
// message panels, the QR panel, the operation button; and the message pump that keeps the window
// alive while a TEF call blocks.

#include "QRCodeTela.h"

#include <string>

// The role of the operation button (Esc clicks it when it shows).
enum TTipoBotaoOperacao : int { bopNaoExibir, bopCancelarVenda, bopLiberarCaixa, bopCancelarEsperaTEF };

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
};
