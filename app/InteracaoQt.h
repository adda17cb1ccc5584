#pragma once

// The program's answer to TInteracao: Qt message boxes and the program's own dialogs. The only code
// that opens a modal box.

#include "Interacao.h"

class QWidget;

class TInteracaoQt : public TInteracao {
public:
    // The dialogs centre on `janela` (which may be set later, once the main window exists).
    explicit TInteracaoQt(QWidget* janela = nullptr) : fJanela(janela) {}
    void SetJanela(QWidget* janela) { fJanela = janela; }

    void ExibirRastro(const std::string& texto) override;
    void ExibirErro(const std::string& texto) override;
    void ExibirInformacao(const std::string& texto) override;
    bool Perguntar(const std::string& texto) override;
    TRespostaSimNaoIgnorar PerguntarSimNaoIgnorar(const std::string& texto) override;
    bool IncluirPagamento(const std::string& sugerido, TPagamentoIncluido& pagamento) override;
    TResultadoDialogo PerguntarMenu(const TPedidoMenu& pedido, std::int32_t& item) override;
    TResultadoDialogo PerguntarCampo(const TPedidoCampo& pedido, std::string& resposta) override;
    void ExibirMensagemTemporizada(const std::string& texto, std::int32_t milissegundos) override;

private:
    QWidget* fJanela;
};
