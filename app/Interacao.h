#pragma once

// The one way the program's logic reaches a person: every modal box and dialog goes through here.
// The program answers with its windows; tests and the scripted twin answer from a script.

#include <cstdint>
#include <string>
#include <vector>

// The kind of answer a field window takes.
enum TTipoCampo : int { tcoString, tcoNumeric, tcoCurrency, tcoAlfa, tcoAlfaNum, tcoDecimal };

struct TPedidoMenu {
    std::string Titulo;
    std::vector<std::string> Opcoes;
    bool UsaTeclasDeAtalho = false;
    bool ExibirVoltar = true;
};

struct TPedidoCampo {
    std::string Titulo;
    std::string Mascara; // as the library sends it ("@" for each position to fill)
    TTipoCampo Tipo = tcoString;
    bool Ocultar = false;
    bool SomenteLeitura = false;
    std::int32_t TamanhoMinimo = 0;
    std::int32_t TamanhoMaximo = 0;
    std::string ValorInicial;
    bool ExibirVoltar = false;
};

// The answer of a box with Yes, No and Ignore.
enum class TRespostaSimNaoIgnorar { Sim, Nao, Ignorar };

// The add-payment dialog's answer.
struct TPagamentoIncluido {
    std::string Codigo; // a code of TabelaFormasPagamento
    double Valor = 0;
};

// What a menu or a field window ended with.
enum class TResultadoDialogo { OK, Voltar, Cancelar };

class TInteracao {
public:
    virtual ~TInteracao() = default;
    // A modal box with the text and a single OK button.
    virtual void ExibirRastro(const std::string& texto) = 0;
    virtual void ExibirErro(const std::string& texto) = 0;
    virtual void ExibirInformacao(const std::string& texto) = 0;
    // Yes or no.
    virtual bool Perguntar(const std::string& texto) = 0;
    // Closing the box answers No.
    virtual TRespostaSimNaoIgnorar PerguntarSimNaoIgnorar(const std::string& texto) = 0;
    // The add-payment dialog, opened with the amount `sugerido` shown (its digits read as cents);
    // false when the operator cancelled.
    virtual bool IncluirPagamento(const std::string& sugerido, TPagamentoIncluido& pagamento) = 0;
    // `item` in: ignored (the window selects its first option); out: the selected option on OK.
    virtual TResultadoDialogo PerguntarMenu(const TPedidoMenu& pedido, std::int32_t& item) = 0;
    // `resposta` out: the answer as the field window reads it, also when not OK.
    virtual TResultadoDialogo PerguntarCampo(const TPedidoCampo& pedido, std::string& resposta) = 0;
    // The timed message window; below 1 ms it waits for OK.
    virtual void ExibirMensagemTemporizada(const std::string& texto, std::int32_t milissegundos) = 0;
};
