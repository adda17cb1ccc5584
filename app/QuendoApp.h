#pragma once

// The main window's logic without the window. TQuendoApp owns the configuration and the two
// components, with the services every part shares: the log area, the trace and notice boxes, the
// guard that keeps errors from crossing the toolkit, and the set-up of the TEF API. Each job is a
// part of its own, composed here:
// - TAcoesModo: the mode actions, the caller's result files and retry key;
// - TEventosTEF: the TEF component's events, the message panels and the operator's cancel;
// - TImpressao: the print-out area, the printer and the TEF receipts;
// - TVendaDemonstracao: the demonstration sale of the operation page;
// - TBotoesTeste: the test buttons.
// It reaches a person only through TInteracao and shows things only through TTelaPrincipal.

#include "AcoesModo.h"
#include "BotoesTeste.h"
#include "EventosTEF.h"
#include "Impressao.h"
#include "Interacao.h"
#include "LinhaDeComando.h"
#include "QuendoConfiguracao.h"
#include "TelaPrincipal.h"
#include "VendaDemonstracao.h"

#include "platform/IdleTimer.h"
#include "posprinter/OvraPosPrinter.h"
#include "tef/OvraTEFAPI.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

// Counts the TEF calls running, so that closing the window waits for them.
class EmChamada {
public:
    explicit EmChamada(int& contador) : fContador(contador) { ++fContador; }
    ~EmChamada() { --fContador; }
    EmChamada(const EmChamada&) = delete;
    EmChamada& operator=(const EmChamada&) = delete;

private:
    int& fContador;
};

class TQuendoApp {
public:
    // `arquivoConfiguracao`: "Quendo.ini" in the current folder; `arquivoVenda`: "Venda.ini" beside
    // the program. The hand-off (may be null) takes the PayGo Web library's idle call to the main
    // thread; it must outlive this object.
    TQuendoApp(TInteracao& interacao, TTelaPrincipal& tela, TArgumentos argumentos,
               std::string arquivoConfiguracao, std::string arquivoVenda,
               platform::MainThreadHandOff* despacho = nullptr);
    ~TQuendoApp();
    TQuendoApp(const TQuendoApp&) = delete;
    TQuendoApp& operator=(const TQuendoApp&) = delete;

    const TArgumentos& Argumentos() const { return fArgumentos; }
    const std::string& ModoExecucao() const { return fArgumentos.ModoExecucao; }
    bool ModoConfig() const { return ModoExecucao() == "config"; }
    // "ativar", "admin" or "venda": the window runs the mode's action 300 ms after it shows.
    bool ModoAcao() const;

    TQuendoConfiguracao Config;
    const std::string& NomeArquivoConfiguracao() const { return fArquivoConfiguracao; }
    // Why the configuration could not be used at start; empty when it could.
    const std::string& ErroInicio() const { return fErroInicio; }
    TOvraTEFAPI OvraTEFAPI1;
    TOvraPosPrinter OvraPosPrinter1;

    // -- the parts
    TAcoesModo& Acoes() { return fAcoes; }
    TEventosTEF& Eventos() { return fEventos; }
    TImpressao& Impressao() { return fImpressao; }
    TVendaDemonstracao& Demonstracao() { return fDemonstracao; }
    TBotoesTeste& Testes() { return fTestes; }

    // -- services of the parts and the window
    // A modal OK box, or standard error when trace boxes are off.
    void ExibirRastro(const std::string& texto);
    void AdicionarLinhaLog(const std::string& linha);
    // A box that only informs (an error, `erro`, or a notice): shown and waited for, or, with no one
    // at the screen, written to standard error and the log area.
    void Avisar(const std::string& texto, bool erro);
    // Four lines in the log area: blank, the error's class between stars, the message, blank.
    void TratarExcecao(const std::exception& e);
    void TratarExcecao(const std::exception_ptr& e);
    // Runs `f`; whatever it raises goes to TratarExcecao. Every slot, timer and event of the window
    // goes through here, so no error crosses the toolkit.
    void Guardado(const std::function<void()>& f) noexcept;
    // Waits while the window stays responsive.
    void Aguardar(std::uint32_t milissegundos);
    // The log area's text, lines separated by CR LF.
    std::string TextoLog() const;

    // -- configuration and set-up
    void LerConfiguracao();
    void GravarConfiguracao();
    void ConfigurarTEF();
    void AtivarTEF();

    // -- TEF calls
    // Counts a TEF call while it lives.
    [[nodiscard]] EmChamada ChamadaTEF() { return EmChamada(fChamadasTEF); }
    // A TEF call is running: closing the window must not end the program now.
    bool EmOperacaoTEF() const { return fChamadasTEF > 0; }
    // The operator asked to close during a TEF call: a cancel request for the running wait.
    void PedirFechamento();

private:
    TInteracao& fInteracao;
    TTelaPrincipal& fTela;
    TArgumentos fArgumentos;
    std::string fArquivoConfiguracao;
    platform::MainThreadHandOff* fDespacho;
    int fChamadasTEF = 0;
    std::string fErroInicio;
    std::vector<std::string> fLinhasLog;
    // The parts come last: they are made once all the above is.
    TImpressao fImpressao;
    TEventosTEF fEventos;
    TVendaDemonstracao fDemonstracao;
    TAcoesModo fAcoes;
    TBotoesTeste fTestes;
};
