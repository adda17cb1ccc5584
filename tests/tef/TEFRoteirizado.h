/*
 * Test doubles for the TEF API component: TOvraTEFAPITeste swaps in TEFRoteirizado whenever the
 * PayGo Web model is chosen, and that driver's responses are TRespTeste objects. Each payment,
 * administrative operation or cancellation goes through Executar, which takes the front of the
 * script into fpAtual. InterpretarDadosDaTransacao then writes that answer as numbered rows into
 * the component's last response, maps them into fields through TRespTeste::ConteudoToProperty, and
 * empties fpAtual. An operation must therefore come before each interpretation; otherwise the
 * response only reports failure.
 */
#pragma once
// A driver for tests: each operation plays the next scripted answer, and every finalisation the
// "library" is asked for is written down (in memory and, when a ledger file is named, on disk, so
// that a test can count what a process did before it was killed).

#include "platform/FileSystem.h"
#include "tef/OvraTEFAPI.h"

#include <csignal>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A response whose fields come from a handful of keys, as a real driver's mapping would.
class TRespTeste : public TOvraTEFResp {
public:
    // Keys 1 to 10 mirror the rows that InterpretarDadosDaTransacao writes. Any other key goes to
    // ProcessarTipoInterno, so rows the base class knows are still handled.
    void ConteudoToProperty() override {
        for (int i = 0; i < Conteudo().Count(); ++i) {
            TOvraTEFLinha& linha = Conteudo().Linha(i);
            const TOvraInformacao& info = linha.Informacao();
            switch (linha.Identificacao()) {
            case 1:
                Rede = info.AsString();
                break;
            case 2:
                NSU = info.AsString();
                break;
            case 3:
                Finalizacao = info.AsString();
                break;
            case 4:
                Confirmar = info.AsBoolean();
                break;
            case 5:
                Sucesso = info.AsBoolean();
                break;
            case 6:
                ValorTotal = info.AsFloat();
                break;
            case 7:
                CodigoAutorizacaoTransacao = info.AsString();
                break;
            case 8:
                // Each key-8 row appends one line. The rows written with indices 1..n therefore
                // build the first receipt copy in order.
                ImagemComprovante1aVia().push_back(info.AsString());
                break;
            case 9:
                TextoEspecialOperador = info.AsString();
                break;
            case 10:
                DataHoraTransacaoLocal = info.AsTimeStampSQL();
                break;
            default:
                ProcessarTipoInterno(linha);
                break;
            }
        }
    }
};

// The defaults script one approved, successful sale of 19.99 on REDE that asks to be confirmed.
// Setting lancar makes Executar raise after it has consumed the entry.
struct RespostaRoteirizada {
    bool resultado = true;
    bool sucesso = true;
    std::string rede = "REDE";
    std::string nsu = "000123";
    std::string finalizacao = "F1";
    std::string autorizacao = "A1";
    bool confirmar = true;
    double valor = 19.99;
    std::vector<std::string> via1;
    std::string textoOperador;
    bool lancar = false;
};

class TEFRoteirizado : public TOvraTEFAPIClass {
public:
    explicit TEFRoteirizado(TOvraTEFAPI* owner) : TOvraTEFAPIClass(owner) {
        // Responses are created as TRespTeste, so the last response gets the key mapping above.
        TEFRespClass = &OvraCriarTEFResp<TRespTeste>;
    }

    std::string ClassName() const override { return "TEFRoteirizado"; }

    std::deque<RespostaRoteirizada> roteiro;
    std::vector<std::string> chamadas; // "Finalizar REDE 000123 F1 tefstsSucessoAutomatico", ...
    std::string arquivoLivro;          // ledger kept on disk too, when named
    bool morrerAoFinalizar = false;    // SIGKILL before the library would confirm
    bool falharAoIniciarOperacao = false;
    bool mensagemAoIniciar = false; // the library talks while it starts
    TOvraTEFAPIExibicaoQRCode qrVistoAoIniciar = qrapiNaoSuportado;
    bool emTransacaoDuranteOperacao = false;

    void Inicializar() override {
        // This captures the QR code setting as the driver sees it at start, before the base
        // initialisation runs.
        qrVistoAoIniciar = OvraTEFAPI().ExibicaoQRCode;
        if (mensagemAoIniciar)
            OvraTEFAPI().ExibirMensagem("Iniciando", telaOperador, -1);
        TOvraTEFAPIClass::Inicializar();
    }

    void IniciarMetodoOperacao(TOvraTEFAPIMetodo metodo) override {
        // DoException runs before the base starts the method, so a test can make the start of an
        // operation fail.
        if (falharAoIniciarOperacao)
            fpOvraTEFAPI->DoException("falha ao iniciar");
        TOvraTEFAPIClass::IniciarMetodoOperacao(metodo);
    }

    bool EfetuarPagamento(platform::Currency, TOvraTEFModalidadePagamento, TOvraTEFTiposCartao,
                          TOvraTEFModalidadeFinanciamento, std::uint8_t, platform::TDateTime) override {
        // Only payments check the sale identifier; the administrative overloads go straight to the
        // script.
        VerificarIdentificadorVendaInformado();
        return Executar();
    }
    bool EfetuarAdministrativa(TOvraTEFOperacao) override { return Executar(); }
    bool EfetuarAdministrativa(const std::string&) override { return Executar(); }
    bool CancelarTransacao(const std::string& nsu, const std::string& autorizacao, platform::TDateTime,
                           double valor, const std::string& finalizacao, const std::string& rede) override {
        Anotar("Cancelar " + rede + " " + nsu + " " + finalizacao + " " + autorizacao + " " +
               OvraFormatarValorLog(valor));
        return Executar();
    }

    // Clearing first keeps fields from an earlier answer out of this one. With no consumed entry,
    // the response stays cleared except that Sucesso is false.
    void InterpretarDadosDaTransacao() override {
        TOvraTEFResp& u = fpOvraTEFAPI->UltimaRespostaTEF();
        u.Clear();
        if (!fpAtual) {
            u.Sucesso = false;
            return;
        }
        const RespostaRoteirizada& r = *fpAtual;
        TOvraTEFArquivo& c = u.Conteudo();
        c.GravaInformacao(1, 0, r.rede);
        c.GravaInformacao(2, 0, r.nsu);
        c.GravaInformacao(3, 0, r.finalizacao);
        c.GravaInformacao(4, 0, r.confirmar ? "1" : "0");
        c.GravaInformacao(5, 0, r.sucesso ? "1" : "0");
        TOvraInformacao valor;
        valor.SetAsFloat(r.valor);
        c.GravaInformacao(6, 0, valor);
        c.GravaInformacao(7, 0, r.autorizacao);
        for (std::size_t i = 0; i < r.via1.size(); ++i)
            c.GravaInformacao(8, static_cast<int>(i + 1), r.via1[i]);
        c.GravaInformacao(9, 0, r.textoOperador);
        // The local date and time row is always the same fixed timestamp.
        c.GravaInformacao(10, 0, "20261210180415");
        u.ConteudoToProperty();
        // After the reset, interpreting again without a new operation reports failure.
        fpAtual.reset();
    }

    void FinalizarTransacao(const std::string& rede, const std::string& nsu, const std::string& finalizacao,
                            TOvraTEFStatusTransacao status) override {
        // The process dies before Anotar, so neither memory nor the ledger file records this
        // finalisation.
        if (morrerAoFinalizar) {
#ifdef SIGKILL
            std::raise(SIGKILL);
#else
            std::_Exit(9); // as a power cut leaves it: nothing flushed, nothing cleaned
#endif
        }
        Anotar("Finalizar " + rede + " " + nsu + " " + finalizacao + " " + OvraNome(status));
    }

    void ResolverTransacaoPendente(TOvraTEFStatusTransacao status) override {
        // The ledger line comes from the last stored response, whatever
        // InterpretarDadosDaTransacao left there.
        const TOvraTEFResp& u = fpOvraTEFAPI->UltimaRespostaTEF();
        Anotar("Resolver " + u.Rede + " " + u.NSU + " " + u.Finalizacao + " " + OvraNome(status));
    }

    void AbortarTransacaoEmAndamento() override {
        Anotar("Abortar");
    }

    std::uint8_t VerificarPresencaPinPad() override {
        return 1;
    }
    std::string ObterDadoPinPad(TOvraTEFAPIDadoPinPad, std::int16_t) override {
        return "12345678909";
    }
    void ExibirMensagemPinPad(const std::string& msg) override {
        Anotar("PinPad " + msg);
    }

private:
    bool Executar() {
        // This records whether the component considered itself in a transaction when the operation
        // reached the driver, even when the script is empty.
        emTransacaoDuranteOperacao = fpOvraTEFAPI->EmTransacao();
        if (roteiro.empty())
            return false;
        fpAtual = roteiro.front();
        roteiro.pop_front();
        // fpAtual is already set before the raise, so a later interpretation still sees this
        // entry.
        if (fpAtual->lancar)
            fpOvraTEFAPI->DoException("falha roteirizada");
        return fpAtual->resultado;
    }

    void Anotar(const std::string& linha) {
        chamadas.push_back(linha);
        // Each line goes to disk as it is noted, so a test can count what happened before a kill.
        if (!arquivoLivro.empty())
            platform::AppendFile(arquivoLivro, linha + "\n");
    }

    std::optional<RespostaRoteirizada> fpAtual;
};

// The component with the scripted driver behind the PayGo Web model, which the product would
// give its real driver.
class TOvraTEFAPITeste : public TOvraTEFAPI {
public:
    TEFRoteirizado* roteirizado = nullptr;
    std::function<void(TEFRoteirizado&)> aoCriar;

protected:
    // Every other model goes to the base factory. roteirizado is a non-owning pointer; the
    // returned unique_ptr owns the driver. aoCriar lets a test configure it before the component
    // receives it.
    std::unique_ptr<TOvraTEFAPIComumClass> CriarTEF(TOvraTEFAPITipo modelo) override {
        if (modelo != tefApiPayGoWeb)
            return TOvraTEFAPI::CriarTEF(modelo);
        auto tef = std::make_unique<TEFRoteirizado>(this);
        roteirizado = tef.get();
        if (aoCriar)
            aoCriar(*tef);
        return tef;
    }
};
