#pragma once

// A person at the screen, played from a script: every modal call is recorded, and answered by the
// next step of the script, which must be of the same kind. An unexpected prompt (another kind, or
// none left) goes to AoInesperado and is answered as a cancel. Each instance has its own script,
// so tests running side by side share nothing. Also a main window that records what it is shown.

#include "app/Interacao.h"
#include "app/TelaPrincipal.h"
#include "platform/Text.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct PassoRoteiro {
    std::string Tipo;     // "rastro", "erro", "info", "pergunta", "tentar", "pagamento", "menu", "campo",
                          // "mensagem"
    std::string Resposta; // menu: the index, "voltar" or "cancelar"; campo: "ok TEXT", "voltar" or
                          // "cancelar"; pergunta: "sim" or "nao"
};

class InteracaoRoteirizada : public TInteracao {
public:
    std::deque<PassoRoteiro> Roteiro;
    // "tipo: texto" per call, in order (fields also add " = resposta").
    std::vector<std::string> Chamadas;
    std::vector<TPedidoMenu> Menus;
    std::vector<TPedidoCampo> Campos;
    std::function<void(const std::string& chamada)> AoInesperado;
    // Trace boxes answered without a step (for scripts that do not count them).
    bool RastrosLivres = false;

    void Passo(std::string tipo, std::string resposta = "") {
        Roteiro.push_back({std::move(tipo), std::move(resposta)});
    }

    void ExibirRastro(const std::string& texto) override {
        if (RastrosLivres) {
            Chamadas.push_back("rastro: " + texto);
            return;
        }
        Proximo("rastro", texto);
    }
    void ExibirErro(const std::string& texto) override { Proximo("erro", texto); }
    void ExibirInformacao(const std::string& texto) override { Proximo("info", texto); }
    bool Perguntar(const std::string& texto) override { return Proximo("pergunta", texto) == "sim"; }
    // "sim", "nao" or "ignorar".
    TRespostaSimNaoIgnorar PerguntarSimNaoIgnorar(const std::string& texto) override {
        const std::string r = Proximo("tentar", texto);
        return r == "sim"       ? TRespostaSimNaoIgnorar::Sim
               : r == "ignorar" ? TRespostaSimNaoIgnorar::Ignorar
                                : TRespostaSimNaoIgnorar::Nao;
    }
    // "CODE AMOUNT" (the amount with "." for decimals, "03 50.00") or "cancelar".
    bool IncluirPagamento(const std::string& sugerido, TPagamentoIncluido& pagamento) override {
        const std::string r = Proximo("pagamento", sugerido);
        const auto espaco = r.find(' ');
        if (espaco == std::string::npos)
            return false;
        pagamento.Codigo = r.substr(0, espaco);
        pagamento.Valor = platform::ParseDecimal(r.substr(espaco + 1), '.').value_or(0);
        return true;
    }
    TResultadoDialogo PerguntarMenu(const TPedidoMenu& pedido, std::int32_t& item) override {
        Menus.push_back(pedido);
        const std::string r = Proximo("menu", pedido.Titulo);
        if (r == "voltar")
            return TResultadoDialogo::Voltar;
        if (r.empty() || r == "cancelar")
            return TResultadoDialogo::Cancelar;
        item = std::stoi(r);
        return TResultadoDialogo::OK;
    }
    TResultadoDialogo PerguntarCampo(const TPedidoCampo& pedido, std::string& resposta) override {
        Campos.push_back(pedido);
        const std::string r = Proximo("campo", pedido.Titulo);
        if (r.rfind("ok ", 0) == 0 || r == "ok") {
            resposta = r.size() > 3 ? r.substr(3) : "";
            return TResultadoDialogo::OK;
        }
        resposta = pedido.ValorInicial;
        return r == "voltar" ? TResultadoDialogo::Voltar : TResultadoDialogo::Cancelar;
    }
    void ExibirMensagemTemporizada(const std::string& texto, std::int32_t milissegundos) override {
        Proximo("mensagem", texto + " (" + std::to_string(milissegundos) + " ms)");
    }

private:
    std::string Proximo(const std::string& tipo, const std::string& texto) {
        const std::string chamada = tipo + ": " + texto;
        Chamadas.push_back(chamada);
        if (Roteiro.empty() || Roteiro.front().Tipo != tipo) {
            if (AoInesperado)
                AoInesperado(chamada + (Roteiro.empty() ? " (roteiro acabou)"
                                                        : " (esperava " + Roteiro.front().Tipo + ")"));
            return "";
        }
        std::string r = Roteiro.front().Resposta;
        Roteiro.pop_front();
        return r;
    }
};

class TelaRegistrada : public TTelaPrincipal {
public:
    std::vector<std::string> Log;
    std::string Operador, Cliente;
    int QRCodesExibidos = 0, QRCodesOcultados = 0;
    TMatrizQRCode UltimoQRCode;
    TTipoBotaoOperacao Botao = bopNaoExibir;
    int Fechamentos = 0;
    // Runs at each pump: what the operator does while the program waits.
    std::function<void()> AoProcessar;

    // Runs at each log line: a look at the program while it is inside a call.
    std::function<void(const std::string&)> AoAdicionarLinha;

    void AdicionarLinhaLog(const std::string& linha) override {
        Log.push_back(linha);
        if (AoAdicionarLinha)
            AoAdicionarLinha(linha);
    }
    void ExibirMensagens(const std::string& operador, const std::string& cliente) override {
        Operador = operador;
        Cliente = cliente;
    }
    void ExibirQRCode(const TMatrizQRCode& matriz) override {
        ++QRCodesExibidos;
        UltimoQRCode = matriz;
    }
    void OcultarQRCode() override { ++QRCodesOcultados; }
    std::string Impressao;
    void ExibirImpressao(const std::string& texto) override { Impressao += texto; }
    void LimparImpressao() override { Impressao.clear(); }
    TEstadoTelaVenda Estado{};
    std::string NumOperacao, ValorInicial;
    TTotaisTelaVenda Totais;
    std::vector<TLinhaPagamento> Pagamentos;
    bool SimularErroDoctoFiscal = false;
    void ExibirStatusVenda(const TEstadoTelaVenda& e) override { Estado = e; }
    void ExibirCabecalhoVenda(const std::string& numero, const std::string& valorInicial) override {
        NumOperacao = numero;
        ValorInicial = valorInicial;
    }
    void ExibirTotaisVenda(const TTotaisTelaVenda& t) override { Totais = t; }
    void ExibirPagamentos(const std::vector<TLinhaPagamento>& linhas) override { Pagamentos = linhas; }
    void ExibirSimularErroDoctoFiscal(bool marcado) override { SimularErroDoctoFiscal = marcado; }
    void AtualizarBotaoOperacao(TTipoBotaoOperacao tipo) override { Botao = tipo; }
    void ProcessarMensagens() override {
        if (AoProcessar)
            AoProcessar();
    }
    void Fechar() override { ++Fechamentos; }
};

} // namespace testsupport
