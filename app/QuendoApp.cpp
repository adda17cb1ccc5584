/*
 * Drives one run of the program. It reads the configuration, sets up the TEF component and the
 * receipt printer, carries out the action the command line chose, and writes the caller's result
 * file and log copy. The constructor wires every TEF event through Guardado, so a failing handler
 * is logged and its prompt answers as cancelled instead of throwing into the library. Prompts
 * reach the operator through the interaction interface; in unattended runs, messages go to
 * standard error and the log instead. In "venda", a request file records the amount and
 * transaction of a payment in progress, so a rerun after a crash settles it instead of charging
 * twice. In the action modes, the result file is stored before the host is told to confirm.
 */
#include "QuendoApp.h"

#include "Campo.h"
#include "Vinculados.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/Text.h"
#include "tef/paygoweb/OvraTEFAPIPayGoWeb.h"

#include <cmath>
#include <cstdio>
#include <typeinfo>
#include <utility>

#if __has_include(<cxxabi.h>)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace {

// A line for the caller on standard error, at once: the run may end right after it.
void DizerNoErroPadrao(const std::string& texto) {
    std::fputs(("quendo: " + texto + "\n").c_str(), stderr);
    std::fflush(stderr);
}

// The error's class as the code names it.
std::string NomeDaClasse(const std::exception& e) {
#if __has_include(<cxxabi.h>)
    // __cxa_demangle returns a malloc'd readable name, which is copied and then freed; a failed
    // demangle falls back to the raw typeid name.
    int estado = 0;
    char* nome = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &estado);
    if (estado == 0 && nome != nullptr) {
        std::string r = nome;
        std::free(nome);
        return r;
    }
#endif
    return typeid(e).name();
}

const char* NomeOperacaoAPI(TOvraTEFAPIOperacaoAPI op) {
    static constexpr const char* nomes[] = {
        "opapiFluxoAPI",        "opapiAguardaUsuario", "opapiPinPad",       "opapiPinPadLerCartao",
        "opapiPinPadDigitacao", "opapiRemoveCartao",   "opapiLeituraQRCode"};
    // A value outside the seven names shows as "?" instead of indexing past the table.
    const int i = static_cast<int>(op);
    return i >= 0 && i < static_cast<int>(std::size(nomes)) ? nomes[i] : "?";
}

} // namespace

TQuendoApp::TQuendoApp(TInteracao& interacao, TTelaPrincipal& tela, TArgumentos argumentos,
                       std::string arquivoConfiguracao, std::string arquivoVenda,
                       platform::MainThreadHandOff* despacho)
    : fInteracao(interacao), fTela(tela), fArgumentos(std::move(argumentos)),
      fArquivoConfiguracao(std::move(arquivoConfiguracao)), fDespacho(despacho),
      FVenda(std::make_unique<TVenda>(std::move(arquivoVenda))) {
    // Self-service stays off until ConfigurarTEF applies the configured value.
    OvraTEFAPI1.DadosAutomacao().AutoAtendimento = false;
    // Every event goes through the guard: an error in a handler is logged, never thrown back into
    // the running TEF operation. A prompt whose handler failed answers as cancelled.
    OvraTEFAPI1.QuandoGravarLog = [this](const std::string& l, bool& t) {
        Guardado([&] { OvraTEFAPI1QuandoGravarLog(l, t); });
    };
    OvraTEFAPI1.QuandoFinalizarOperacao = [this](TOvraTEFResp& r) {
        Guardado([&] { OvraTEFAPI1QuandoFinalizarOperacao(r); });
    };
    OvraTEFAPI1.QuandoFinalizarTransacao = [this](TOvraTEFResp& r, TOvraTEFStatusTransacao s) {
        Guardado([&] { OvraTEFAPI1QuandoFinalizarTransacao(r, s); });
    };
    OvraTEFAPI1.QuandoDetectarTransacaoPendente = [this](TOvraTEFResp& r, const std::string& m) {
        Guardado([&] { OvraTEFAPI1QuandoDetectarTransacaoPendente(r, m); });
    };
    OvraTEFAPI1.QuandoEsperarOperacao = [this](TOvraTEFAPIOperacaoAPI o, bool& c) {
        Guardado([&] { OvraTEFAPI1QuandoEsperarOperacao(o, c); });
    };
    OvraTEFAPI1.QuandoExibirMensagem = [this](const std::string& m, TOvraTEFAPITela t, std::int32_t ms) {
        Guardado([&] { OvraTEFAPI1QuandoExibirMensagem(m, t, ms); });
    };
    OvraTEFAPI1.QuandoPerguntarMenu = [this](const std::string& t, const std::vector<std::string>& o,
                                             std::int32_t& i) {
        // The incoming selection is saved and `i` is preset to -1, the value this program's menu
        // handler uses for Cancel. If the guarded handler throws, the library therefore reads a
        // cancelled menu.
        const std::int32_t entrada = i;
        i = -1;
        Guardado([&] {
            std::int32_t item = entrada;
            OvraTEFAPI1QuandoPerguntarMenu(t, o, item);
            i = item;
        });
    };
    OvraTEFAPI1.QuandoPerguntarCampo = [this](const TOvraTEFAPIDefinicaoCampo& d, std::string& r, bool& v,
                                              bool& c) {
        // Not validated and cancelled are set first. The handler works on copies, which are
        // written back only when it finishes, so a throw leaves a cancelled field with `r`
        // untouched.
        v = false;
        c = true;
        Guardado([&] {
            std::string resposta = r;
            bool validado = false, cancelado = true;
            OvraTEFAPI1QuandoPerguntarCampo(d, resposta, validado, cancelado);
            r = resposta;
            v = validado;
            c = cancelado;
        });
    };
    OvraTEFAPI1.QuandoExibirQRCode = [this](const std::string& q) {
        Guardado([&] { OvraTEFAPI1QuandoExibirQRCode(q); });
    };
    // The preview is drawn from the very bytes the device is handed, whatever tags, code page and
    // model made them; the event leaves them unhandled, so they still go to the printer.
    if (ModoConfig())
        OvraPosPrinter1.OnEnviarStringDevice = [this](const std::string& bytes, bool& /*Tratado*/) {
            // Only "config" installs this hook, so the action modes build no preview.
            Guardado([&] { AcrescentarAoPreview(bytes); });
        };

    auto& barras = OvraPosPrinter1.ConfigBarras;
    barras.MostrarCodigo = false;
    barras.LarguraLinha = 0;
    barras.Altura = 0;
    barras.Margem = 0;
    auto& qr = OvraPosPrinter1.ConfigQRCode;
    qr.SetTipo(2);
    qr.SetLarguraModulo(4);
    qr.SetErrorLevel(0);
    // LerConfiguracao copies the component's lines between receipts into Config before the file is
    // read, so this 0 is the starting value the file may replace.
    OvraPosPrinter1.SetLinhasEntreCupons(0);

    // The configuration first: its key decides whether this first trace is a box. An error here must
    // not end the program: the action modes then fail without running on settings half read, and
    // "config" opens so that the operator can mend them.
    try {
        LerConfiguracao();
    } catch (const std::exception& e) {
        // The message is kept: ExecutarAcaoDoModo refuses the action modes while it is set, and
        // AvisarErroInicio shows it in "config".
        fErroInicio = e.what();
        TratarExcecao(e);
    }
    // The amount is traced with a comma as decimal separator.
    if (fArgumentos.ComValor)
        ExibirRastro("Valor lido: " + platform::FormatGeneral(fArgumentos.ValorPagamento, ','));
    // Both panels start with a single space, because ExibirMensagemTEF ignores an empty text.
    LimparMensagensTEF();
}

TQuendoApp::~TQuendoApp() = default;

// The three modes that run one task and close; any other mode, "config" included, stays
// interactive.
bool TQuendoApp::ModoAcao() const {
    const std::string& m = ModoExecucao();
    return m == "ativar" || m == "admin" || m == "venda";
}

// ---------------------------------------------------------------------------------------------
// Services

void TQuendoApp::ExibirRastro(const std::string& texto) {
    // RastroAtivo decides from Config, so traces shown before the configuration is read follow
    // Config's initial values.
    if (RastroAtivo(Config)) {
        fInteracao.ExibirRastro(texto);
        return;
    }
    // Unattended runs: the trace goes to standard error, and the log area keeps only what it keeps
    // with the boxes on.
    DizerNoErroPadrao(texto);
}

void TQuendoApp::Avisar(const std::string& texto, bool erro) {
    // Attended runs show a modal box and wait for the operator.
    if (!ExecucaoDesassistida(Config)) {
        if (erro)
            fInteracao.ExibirErro(texto);
        else
            fInteracao.ExibirInformacao(texto);
        return;
    }
    // No one at the screen: the text goes where the caller and the log copy read it, and the run
    // goes on as if OK had been pressed.
    AdicionarLinhaLog(texto);
    // CR becomes a space and LF a slash, so a text of several lines stays one line on standard
    // error. Example: "A\r\nB" becomes "A /B".
    std::string linha;
    for (const char c : texto)
        linha += c == '\r' ? ' ' : c == '\n' ? '/' : c;
    DizerNoErroPadrao(linha);
}

void TQuendoApp::AdicionarLinhaLog(const std::string& linha) {
    // The log copy keeps what the log area shows, one line per line of text.
    std::string atual;
    // The text is split at LF and CR is dropped, so "a\r\nb" stores "a" and "b". A trailing LF
    // stores an empty last line, and an empty text stores one empty line.
    for (const char c : linha) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            fLinhasLog.push_back(std::move(atual));
            atual.clear();
        } else {
            atual += c;
        }
    }
    fLinhasLog.push_back(std::move(atual));
    // The screen receives the text as given; only the copy is split into lines.
    fTela.AdicionarLinhaLog(linha);
}

std::string TQuendoApp::TextoLog() const {
    std::string t;
    // Lines are joined with CRLF and no trailing break; this is the text GravarCopiaLog writes as
    // the .log file.
    for (std::size_t i = 0; i < fLinhasLog.size(); ++i) {
        if (i > 0)
            t += "\r\n";
        t += fLinhasLog[i];
    }
    return t;
}

void TQuendoApp::TratarExcecao(const std::exception& e) {
    // In the log area: a blank line, a banner with the class name, the message, and another blank
    // line.
    AdicionarLinhaLog("");
    AdicionarLinhaLog("***************" + NomeDaClasse(e) + "***************");
    AdicionarLinhaLog(e.what());
    AdicionarLinhaLog("");
}

// The exception is rethrown to recover its type; one not derived from std::exception is reported
// as a generic runtime error.
void TQuendoApp::TratarExcecao(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& erro) {
        TratarExcecao(erro);
    } catch (...) {
        TratarExcecao(std::runtime_error("erro desconhecido"));
    }
}

// Declared noexcept: errors from `f`, and from reporting them, stop here. TEF callbacks and
// cleanup paths can call it without anything escaping.
void TQuendoApp::Guardado(const std::function<void()>& f) noexcept {
    try {
        f();
    } catch (...) {
        try {
            TratarExcecao(std::current_exception());
        } catch (...) {
            // The error handler itself failed (the log area is gone): nothing left to tell.
        }
    }
}

// A wait that keeps the screen alive: window events are processed and the thread sleeps 10 ticks
// per round until the clock passes the deadline. The wait may therefore overrun by one sleep plus
// the time the events take.
void TQuendoApp::Aguardar(std::uint32_t milissegundos) {
    platform::Clock& relogio = platform::CurrentClock();
    const std::uint64_t fim = relogio.Ticks() + milissegundos;
    while (relogio.Ticks() < fim) {
        fTela.ProcessarMensagens();
        relogio.Dormir(10);
    }
}

// ---------------------------------------------------------------------------------------------
// Configuration

void TQuendoApp::LerConfiguracao() {
    AdicionarLinhaLog("- LerConfiguracao");
    // The printer component's current port, spacing and lines between receipts are placed in
    // Config before the file is read.
    Config.PosPrinterPorta = OvraPosPrinter1.Porta();
    Config.EspacoLinhas = OvraPosPrinter1.EspacoEntreLinhas();
    Config.LinhasEntreCupons = OvraPosPrinter1.LinhasEntreCupons();
    ::LerConfiguracao(fArquivoConfiguracao, Config);
    try {
        // The device parameters are applied right after reading, so a bad value fails at start and
        // not at the first print.
        OvraPosPrinter1.Device().SetParamsString(Config.ParamsString);
    } catch (const std::exception& e) {
        // The device's message names the value only: the reader must know where it came from.
        throw EQuendoConfiguracao("[PosPrinter] ParamsString=" + Config.ParamsString + " inválido em " +
                                  fArquivoConfiguracao + ": " + e.what());
    }
}

void TQuendoApp::GravarConfiguracao() {
    AdicionarLinhaLog("- GravarConfiguracao");
    // The device's current parameters replace Config's before saving, so the stored string is the
    // one the device holds.
    Config.ParamsString = OvraPosPrinter1.Device().ParamsString();
    ::GravarConfiguracao(fArquivoConfiguracao, Config);
}

void TQuendoApp::ConfigurarTEF() {
    AdicionarLinhaLog("- ConfigurarTEF");
    // A GP outside the known TEF types falls back to no TEF model instead of casting an unknown
    // value into the enum.
    const int gp = Config.GP >= 0 && Config.GP < kQuantidadeTiposTEF ? Config.GP : tefApiNenhum;
    OvraTEFAPI1.SetModelo(static_cast<TOvraTEFAPITipo>(gp));
    // The PayGo Web library's idle call must run on the main thread.
    if (auto* paygo = dynamic_cast<TOvraTEFAPIClassPayGoWeb*>(&OvraTEFAPI1.TEF()))
        paygo->TEFPayGoAPI().SetDespacho(fDespacho);
    OvraTEFAPI1.SetArqLOG(Config.Log);
    // A negative setting leaves the component's own pending-transaction handling untouched; the
    // same holds for the initialization setting below.
    if (Config.TransacaoPendente >= 0)
        OvraTEFAPI1.SetTratamentoTransacaoPendente(
            static_cast<TOvraTEFTratamentoTransacaoPendente>(Config.TransacaoPendente));
    if (Config.TransacaoPendenteInicializacao >= 0)
        OvraTEFAPI1.SetTratamentoTransacaoInicializacao(
            static_cast<TOvraTEFTratamentoTransacaoInicializacao>(Config.TransacaoPendenteInicializacao));
    auto& automacao = OvraTEFAPI1.DadosAutomacao();
    automacao.AutoAtendimento = Config.AutoAtendimento;
    automacao.ImprimeViaClienteReduzida = Config.ImprimirViaReduzida;
    // In the action modes the caller's result file is stored before the host hears the confirmation
    // (GerarVinculados sends it): a run that dies in between leaves a pending transaction, settled at
    // the next start, never a charge the caller was not told of.
    OvraTEFAPI1.ConfirmarTransacaoAutomaticamente = !ModoAcao();
    automacao.SuportaDesconto = Config.SuportaDesconto;
    automacao.SuportaSaque = Config.SuportaSaque;
    automacao.SetNomeSoftwareHouse(Config.SwHouseRazaoSocial);
    automacao.CNPJSoftwareHouse = Config.SwHouseCNPJ;
    automacao.SetNomeAplicacao(Config.AplicacaoNome);
    automacao.SetVersaoAplicacao(Config.AplicacaoVersao);
    OvraTEFAPI1.DadosEstabelecimento().SetRazaoSocial(Config.EstabelecimentoRazaoSocial);
    OvraTEFAPI1.DadosEstabelecimento().CNPJ = Config.EstabelecimentoCNPJ;
    // QRCode 0 turns display off, 2 shows the code on the PIN pad, and 3 or kQRCodeImprimir show
    // it in the application, where the QR event prints it in the latter case. Any other value lets
    // the library choose.
    switch (Config.QRCode) {
    case 0:
        OvraTEFAPI1.ExibicaoQRCode = qrapiNaoSuportado;
        break;
    case 2:
        OvraTEFAPI1.ExibicaoQRCode = qrapiExibirPinPad;
        break;
    case 3:
    case kQRCodeImprimir:
        OvraTEFAPI1.ExibicaoQRCode = qrapiExibirAplicacao;
        break;
    default:
        OvraTEFAPI1.ExibicaoQRCode = qrapiAuto;
    }
}

void TQuendoApp::AtivarTEF() {
    AdicionarLinhaLog("- AtivarTEF");
    ConfigurarTEF();
    // EmChamada marks, through fChamadasTEF, that a TEF call is running until this scope ends.
    EmChamada emChamada(fChamadasTEF);
    OvraTEFAPI1.Inicializar();
}

void TQuendoApp::ConfigurarPosPrinter() {
    AdicionarLinhaLog("- ConfigurarPosPrinter");
    // The printer is deactivated first, so the model, code page and port below take effect at its
    // next activation.
    OvraPosPrinter1.Desativar();
    // A negative model or code page keeps the component's current one.
    if (Config.PosPrinterModelo >= 0)
        OvraPosPrinter1.SetModelo(static_cast<TOvraPosPrinterModelo>(Config.PosPrinterModelo));
    if (Config.PaginaDeCodigo >= 0)
        OvraPosPrinter1.SetPaginaDeCodigo(static_cast<TOvraPosPaginaCodigo>(Config.PaginaDeCodigo));
    OvraPosPrinter1.SetPorta(Config.PosPrinterPorta);
    OvraPosPrinter1.SetColunasFonteNormal(Config.Colunas);
    OvraPosPrinter1.SetLinhasEntreCupons(Config.LinhasEntreCupons);
    OvraPosPrinter1.SetEspacoEntreLinhas(Config.EspacoLinhas);
}

// ---------------------------------------------------------------------------------------------
// Mode actions

void TQuendoApp::AvisarErroInicio() {
    // Only "config" shows the start error in a box; the action modes report it through
    // RecusarAcao.
    if (ModoConfig() && !fErroInicio.empty())
        fInteracao.ExibirErro("Erro na configuração:\n" + fErroInicio);
}

void TQuendoApp::ExecutarAcaoDoModo() {
    const std::string& m = ModoExecucao();
    // A start error refuses every action mode. Any other mode returns here without closing the
    // window.
    if (ModoAcao() && !fErroInicio.empty())
        RecusarAcao();
    else if (m == "ativar")
        AcaoAtivar();
    else if (m == "admin")
        AcaoAdmin();
    else if (m == "venda")
        AcaoVenda();
    else
        return;
    // Reached after each action or refusal: closing the window ends the event loop, and the run
    // exits with CodigoSaida.
    fTela.Fechar();
}

void TQuendoApp::RecusarAcao() {
    // Nothing of the mode runs on settings half read: no TEF call, no printer.
    CodigoSaida = kSaidaFalha;
    DizerNoErroPadrao(fErroInicio);
    // Activation writes no result file, so a refused activation only sets the exit code and prints
    // the error.
    if (ModoExecucao() == "ativar")
        return;
    // The caller's answer, with the log copy that holds the error.
    Guardado([this] {
        // Old results go first, so the caller finds only this refusal's line. A failure while
        // writing it is logged by Guardado.
        RemoverResultadosAntigos();
        GravarArquivosResultado(nullptr);
    });
}

void TQuendoApp::AcaoAtivar() {
    try {
        ExibirRastro("=> 0 na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... vai AtivarTEF;...");
        AtivarTEF();
        ExibirRastro(
            "=> 1a na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... deu ok na AtivarTEF;...");
        SucessoOperacao = true;
        CodigoSaida = kSaidaSucesso;
    } catch (const std::exception& e) {
        // A caller must never read a failed activation as success.
        CodigoSaida = kSaidaFalha;
        TratarExcecao(e);
        ExibirRastro(
            "=> 1b na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... deu except na AtivarTEF;...");
        // A failed activation pauses for 1500 ticks with the screen still live before the window
        // closes.
        Aguardar(1500);
    }
    ExibirRastro(
        "=> 1 na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... retornou da AtivarTEF... vai "
        "fechar...");
}

void TQuendoApp::AcaoVenda() {
    // Until the outcome is known a caller must read a failure.
    CodigoSaida = kSaidaFalha;
    try {
        RemoverResultadosAntigos();
        const std::string& codigo = fArgumentos.CodigoFormaPagamento;
        const double valor = fArgumentos.ValorPagamento;
        // An unknown payment code, or an amount outside 0.01 to the maximum, writes a no-response
        // result without contacting TEF. The exit code stays a failure.
        if (!FormaPagamentoTEF(codigo) || !ValorPagamentoValido(valor)) {
            // Nothing for the TEF library to do: the answer is a failure that no earlier response
            // can be mistaken for.
            AdicionarLinhaLog(
                (FormaPagamentoTEF(codigo)
                     ? "Valor " + platform::FormatGeneral(valor, ',') + " fora da faixa de 0,01 a " +
                           platform::FormatGeneral(static_cast<double>(kCentavosMaximos) / 100.0, ',')
                     : "Forma de pagamento \"" + codigo + "\" sem TEF") +
                ": nada enviado ao TEF");
            SucessoOperacao = false;
            GravarArquivosResultado(nullptr);
        } else {
            // Writes a test file before TEF is touched: if the result file could not be stored,
            // the run fails here, before any charge.
            VerificarResultadoGravavel();
            const std::optional<TPedidoEmCurso> anterior = LerPedidoEmCurso();
            // The amount is rounded to cents to compare with the request file: 19.99 gives 1999. A
            // rerun for the same code and identifier with a different amount is refused.
            const long long centavos = std::llround(valor * 100.0);
            if (anterior && anterior->Centavos != centavos)
                throw std::runtime_error(
                    "O pedido " + fArgumentos.IdentificadorChamada + " da forma " + codigo +
                    " tem um pagamento de " +
                    platform::FormatGeneral(static_cast<double>(anterior->Centavos) / 100.0, ',') +
                    " de uma execução interrompida: outro valor (" + platform::FormatGeneral(valor, ',') +
                    ") recusado");
            ExibirRastro("tef_ccr_cdb2 vai frmTefConfig.AtivarTEF...");
            AtivarTEF();
            // Only after AtivarTEF are the stored responses searched for the earlier request's
            // payment; with no request file the payment is made afresh.
            TOvraTEFResp* cobrado = anterior ? PagamentoDoPedido(*anterior) : nullptr;
            if (cobrado != nullptr) {
                // The same request again after a run that died: its payment is settled and answered,
                // never made a second time.
                AdicionarLinhaLog("Pedido já pago numa execução interrompida: Rede " + cobrado->Rede +
                                  ", NSU " + cobrado->NSU);
                SucessoOperacao = true;
                GerarVinculados(cobrado);
            } else {
                ExibirRastro("tef_ccr_cdb3 vai frmTefConfig.AdicionarPagamento...");
                AdicionarPagamento(codigo, valor);
                // The last response is reported only if this run made a TEF call; otherwise the
                // result says there was no response.
                GerarVinculados(fRespostaDestaExecucao ? &OvraTEFAPI1.UltimaRespostaTEF() : nullptr);
            }
            // Success only once its answer is on disk; then the request is over.
            CodigoSaida = SucessoOperacao ? kSaidaSucesso : kSaidaFalha;
            // The request file goes only after the answer is stored and the exit code set.
            LiberarPedido();
        }
    } catch (const std::exception& e) {
        FalhaDaAcao(e);
        // A request this run made whose payment is not charged is over; any other stays for the
        // caller's retry to settle.
        Guardado([this] {
            // Only the transaction matters to the search, so the amount is passed as 0. If this
            // run's request has no charged payment, the request file is dropped; otherwise it
            // stays for the retry.
            if (!fPedidoDestaExecucao.empty() && PagamentoDoPedido({0, fPedidoDestaExecucao}) == nullptr)
                LiberarPedido();
        });
        ExibirRastro("=> 1b except na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... deu except na "
                     "AdicionarPagamento;...");
        Aguardar(1500);
    }
    ExibirRastro("=> 1 na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... retornou da "
                 "AdicionarPagamento... vai fechar...");
}

void TQuendoApp::RemoverResultadosAntigos() {
    const std::string pasta = platform::CurrentDirectory();
    // The result line and the log copy for this code and identifier are both deleted; only a file
    // that was actually removed is logged.
    for (const char* extensao : {".txt", ".log"}) {
        const std::string nome = NomeArquivoResultado(pasta, fArgumentos.CodigoFormaPagamento,
                                                      fArgumentos.IdentificadorChamada, extensao);
        if (platform::DeleteFile(nome))
            AdicionarLinhaLog("Resultado anterior removido: " + nome);
    }
}

// Reads the stored sale, advances its operation number and saves it before returning it as text.
// Each "venda" run thus uses a new number even if the run then dies.
std::string TQuendoApp::NovoIdentificadorTransacao() {
    FVenda->Ler();
    FVenda->NumOperacao = ProximoNumOperacao(FVenda->NumOperacao);
    FVenda->Gravar();
    return std::to_string(FVenda->NumOperacao);
}

void TQuendoApp::AcaoAdmin() {
    CodigoSaida = kSaidaFalha;
    try {
        RemoverResultadosAntigos();
        VerificarResultadoGravavel();
        ExibirRastro("tef_admin vai AtivarTEF;");
        AtivarTEF();
        ExibirRastro("tef_admin vai frmTefConfig.btAdministrativo.Enabled := true");
        ExibirRastro("tef_admin vai frmTefConfig.btAdministrativo.Click");
        OperacaoAdministrativa();
        ExibirRastro("tef_admin retornou da frmTefConfig.btAdministrativo.Click");
        // SucessoOperacao is set to true after OperacaoAdministrativa has set it from the
        // response. GerarVinculados may therefore confirm a still-pending response of this run,
        // while the result line uses the response's own Sucesso.
        SucessoOperacao = true;
        GerarVinculados(&OvraTEFAPI1.UltimaRespostaTEF());
        // The exit code follows the same outcome as the result line's first field.
        CodigoSaida = OvraTEFAPI1.UltimaRespostaTEF().Sucesso ? kSaidaSucesso : kSaidaFalha;
    } catch (const std::exception& e) {
        FalhaDaAcao(e);
        ExibirRastro(
            "=> 1b na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... deu except na AtivarTEF;...");
        Aguardar(1500);
    }
    ExibirRastro("=> 1 na TfrmTefConfig.tmrParaExecutarOpcaoDaDllAposShowTimer... retornou da AtivarTEF... "
                 "vai fechar...");
}

void TQuendoApp::OperacaoAdministrativa() {
    ExibirRastro("0 na TfrmTefConfig.btAdministrativoClick vai IniciarOperacao;");
    AdicionarLinhaLog("- btAdministrativoClick");
    IniciarOperacao();
    // Saved at once, so that every run uses its own transaction identifier.
    FVenda->Gravar();
    SetStatusVenda(stsOperacaoTEF);
    try {
        ExibirRastro("0 na TfrmTefConfig.btAdministrativoClick vai "
                     "OvraTEFAPI1.EfetuarAdministrativa(tefopAdministrativo)");
        EmChamada emChamada(fChamadasTEF);
        // Set before the call, so a call that throws still counts as this run's response.
        fRespostaDestaExecucao = true;
        OvraTEFAPI1.EfetuarAdministrativa(tefopAdministrativo, "");
        ExibirRastro("0 na TfrmTefConfig.btAdministrativoClick retornou da "
                     "OvraTEFAPI1.EfetuarAdministrativa(tefopAdministrativo)");
    } catch (...) {
        // Status and outcome are set on the throwing path too; the rethrow lets AcaoAdmin write
        // the failure.
        SetStatusVenda(stsFinalizada);
        SucessoOperacao = OvraTEFAPI1.UltimaRespostaTEF().Sucesso;
        throw;
    }
    SetStatusVenda(stsFinalizada);
    SucessoOperacao = OvraTEFAPI1.UltimaRespostaTEF().Sucesso;
}

void TQuendoApp::PedirFechamento() {
    // Outside a TEF call, a close request changes nothing. Inside one, it sets a flag that the
    // next wait event turns into a cancel.
    if (!EmOperacaoTEF())
        return;
    AdicionarLinhaLog("  Fechamento pedido durante operação TEF: cancelando a espera");
    fCanceladoPeloOperador = true;
}

// ---------------------------------------------------------------------------------------------
// Status and the operation button

// SetStatusVenda, SetTipoBotaoOperacao and ClicarBotaoOperacao live with the sale, in QuendoVenda.cpp.

// ---------------------------------------------------------------------------------------------
// Message panels

void TQuendoApp::ExibirMensagemTEF(const std::string& operador, const std::string& cliente) {
    // An empty text keeps the panel's previous message; callers pass a single space to blank a
    // panel.
    if (!operador.empty())
        fMsgOperador = operador;
    if (!cliente.empty())
        fMsgCliente = cliente;
    fTela.ExibirMensagens(fMsgOperador, fMsgCliente);
    // Events are processed at once, so the panels repaint even while a TEF call holds the thread.
    fTela.ProcessarMensagens();
}

void TQuendoApp::LimparMensagensTEF() {
    ExibirMensagemTEF(" ", " ");
}

// ---------------------------------------------------------------------------------------------
// TEF events

void TQuendoApp::OvraTEFAPI1QuandoGravarLog(const std::string& ALogLine, bool& Tratado) {
    AdicionarLinhaLog(ALogLine);
    Tratado = false;
}

void TQuendoApp::OvraTEFAPI1QuandoExibirMensagem(const std::string& Mensagem, TOvraTEFAPITela Terminal,
                                                 std::int32_t MilissegundosExibicao) {
    // An empty text or a negative duration updates the panels instead of opening a window. An
    // empty text becomes a space, so the panel is blanked rather than left as it was.
    if (Mensagem.empty() || MilissegundosExibicao < 0) {
        const std::string texto = Mensagem.empty() ? " " : Mensagem;
        switch (Terminal) {
        case telaOperador:
            ExibirMensagemTEF(texto, "");
            break;
        case telaCliente:
            ExibirMensagemTEF("", texto);
            break;
        // Any screen other than operator or customer updates both panels.
        default:
            ExibirMensagemTEF(texto, texto);
        }
        return;
    }
    if (ExecucaoDesassistida(Config)) {
        // A message that holds the flow holds no one's attention here: on it goes.
        Avisar(Mensagem, false);
        return;
    }
    // Attended: a window that closes after the given time, or waits for OK below 1 ms.
    fInteracao.ExibirMensagemTemporizada(Mensagem, MilissegundosExibicao);
}

void TQuendoApp::OvraTEFAPI1QuandoEsperarOperacao(TOvraTEFAPIOperacaoAPI OperacaoAPI, bool& Cancelar) {
    AdicionarLinhaLog(std::string("QuandoEsperarOperacao: ") + NomeOperacaoAPI(OperacaoAPI));
    // A pending close request is used once: this wait is cancelled, and fEsperaCancelada lets the
    // end-of-operation message say so. Otherwise, the first wait of a call switches the status and
    // clears both flags.
    if (fCanceladoPeloOperador) {
        fCanceladoPeloOperador = false;
        Cancelar = true;
        fEsperaCancelada = true;
    } else if (fStatus != stsAguardandoTEF) {
        SetStatusVenda(stsAguardandoTEF);
        fCanceladoPeloOperador = false;
        fEsperaCancelada = false;
    }
    fTela.ProcessarMensagens();
}

void TQuendoApp::OvraTEFAPI1QuandoExibirQRCode(const std::string& DadosQRCode) {
    if (fStatus != stsAguardandoTEF && fStatus != stsOperacaoTEF)
        SetStatusVenda(stsAguardandoTEF);
    // Printing mode: the data is printed as a centred QR code and nothing is drawn on screen;
    // empty data prints nothing.
    if (Config.QRCode == kQRCodeImprimir) {
        if (!DadosQRCode.empty())
            ImprimirVia("</ce><qrcode_largura>8</qrcode_largura><qrcode>" + DadosQRCode + "</qrcode></lf>");
        return;
    }
    // Non-empty data draws the symbol. Empty data hides the symbol only when one is showing.
    if (!DadosQRCode.empty()) {
        fQRCodeVisivel = true;
        fTela.ExibirQRCode(GerarMatrizQRCode(DadosQRCode));
    } else if (fQRCodeVisivel) {
        fQRCodeVisivel = false;
        fTela.OcultarQRCode();
    }
}

void TQuendoApp::OvraTEFAPI1QuandoDetectarTransacaoPendente(TOvraTEFResp& RespostaTEF, const std::string&) {
    TPedidoMenu pedido;
    pedido.Titulo = "Transação Pendente";
    for (const auto& o : kOpcoesPendente)
        pedido.Opcoes.emplace_back(o.Texto);
    pedido.UsaTeclasDeAtalho = true;
    pedido.ExibirVoltar = false;
    std::int32_t item = 0;
    // A non-OK answer or an index outside the options leaves the transaction unresolved.
    if (fInteracao.PerguntarMenu(pedido, item) != TResultadoDialogo::OK || item < 0 ||
        item >= static_cast<std::int32_t>(std::size(kOpcoesPendente)))
        return; // nothing resolved, nothing printed: the next start asks again
    const TOvraTEFStatusTransacao status = kOpcoesPendente[item].Status;
    OvraTEFAPI1.ResolverTransacaoPendente(status);
    if (status != tefstsSucessoManual)
        return;
    // The stored copy of the transaction is preferred for the receipts; the event's own response
    // is used when no stored copy matches.
    auto& respostas = OvraTEFAPI1.RespostasTEF();
    const int i = respostas.AcharTransacao(RespostaTEF.Rede, RespostaTEF.NSU, RespostaTEF.Finalizacao);
    ImprimirComprovantes(i >= 0 ? respostas.Items(i) : RespostaTEF);
}

void TQuendoApp::OvraTEFAPI1QuandoFinalizarOperacao(TOvraTEFResp& RespostaTEF) {
    TOvraTEFResp& r = RespostaTEF;
    std::string resultado = r.TextoEspecialOperador;
    // The flag is read and reset together, so a cancel is reported for this operation only.
    const bool cancelada = std::exchange(fEsperaCancelada, false);
    AdicionarLinhaLog("");
    AdicionarLinhaLog("");
    AdicionarLinhaLog("------ Fim da Operação ------");
    AdicionarLinhaLog(std::string("Sucesso: ") + (r.Sucesso ? "SIM" : "NÃO"));
    AdicionarLinhaLog("Resultado: " + resultado);
    // Card details are logged only for responses with a positive total.
    if (r.ValorTotal > 0) {
        AdicionarLinhaLog("");
        AdicionarLinhaLog("- Rede: " + r.Rede);
        AdicionarLinhaLog("- NSU: " + r.NSU);
        AdicionarLinhaLog("- Parcelas: " + std::to_string(r.QtdParcelas) +
                          ", parcelado por: " + NomeParcelamento(r.ParceladoPor));
        AdicionarLinhaLog(std::string("- Tipo Cartão: ") + (r.Debito    ? "Debito"
                                                            : r.Credito ? "Crédito"
                                                                        : ""));
        AdicionarLinhaLog(" - Valor: " +
                          ValorLog(r.ValorTotal, platform::UserLocaleFormats().separadorDecimal));
    }
    if (OvraTEFAPI1.Modelo() == tefApiPayGoWeb)
        AdicionarLinhaLog("- PWINFO_REQNUM: " + r.LeInformacao(50, 0).AsString());
    if (!r.Sucesso) {
        const auto resolvida = OvraTEFAPI1.PendenteResolvida();
        if (resolvida && OvraTEFAPI1.TratamentoTransacaoPendente() != tefpenPerguntar) {
            // The driver settled it already: say what was done, which for a transaction without a
            // local record is an undo whatever the setting.
            resultado += OvraStatusConfirma(*resolvida) ? "\nTransação pendente CONFIRMADA"
                                                        : "\nTransação pendente ESTORNADA";
        } else if (platform::UpperAscii(resultado).find("PENDENTE") != std::string::npos) {
            // A result that mentions a pending transaction, in any letter case, tells the operator
            // what the setting will do. With tefpenPerguntar the text is dropped, and no box is
            // shown unless the wait was cancelled.
            switch (OvraTEFAPI1.TratamentoTransacaoPendente()) {
            case tefpenConfirmar:
                resultado += "\nTransação será CONFIRMADA";
                break;
            case tefpenEstornar:
                resultado += "\nTransação será ESTORNADA";
                break;
            case tefpenPerguntar:
                resultado.clear();
                break;
            }
        }
        // The library may call the end of a cancelled wait anything ("TRANSACAO FINALIZADA"): the
        // operator reads first that it was the cancel asked for, then what the library said.
        if (cancelada)
            resultado = resultado.empty() ? std::string(kOperacaoCanceladaPeloOperador)
                                          : kOperacaoCanceladaPeloOperador + ("\n" + resultado);
        if (!resultado.empty()) {
            // Counts the error ends that were actually shown.
            ++fFinsComErroExibidos;
            Avisar(resultado, true);
        }
    } else if (r.Header() != "CRT" && !ModoAcao()) {
        // In the action modes GerarVinculados prints the receipts, once.
        ImprimirTodosComprovantes();
    }
}

void TQuendoApp::OvraTEFAPI1QuandoFinalizarTransacao(TOvraTEFResp& RespostaTEF,
                                                     TOvraTEFStatusTransacao AStatus) {
    TOvraTEFResp& r = RespostaTEF;
    // Manual and automatic success both count as confirmed.
    const bool ok = AStatus == tefstsSucessoAutomatico || AStatus == tefstsSucessoManual;
    auto& pagamentos = FVenda->Pagamentos;
    // CRT confirms or cancels the payment, found by network, NSU and total. CNC cancels the
    // payment whose NSU it cancelled. ADM cancels only when it names a cancelled NSU and carries a
    // first-copy receipt.
    if (r.Header() == "CRT") {
        if (ok)
            pagamentos.ConfirmarPagamento(r.Rede, r.NSU, r.ValorTotal);
        else
            pagamentos.CancelarPagamento(r.Rede, r.NSU, r.ValorTotal);
    } else if (r.Header() == "CNC" && ok) {
        pagamentos.CancelarPagamento(r.Rede, r.NSUTransacaoCancelada, r.ValorTotal);
    } else if (r.Header() == "ADM" && ok && !r.NSUTransacaoCancelada.empty() &&
               !r.ImagemComprovante1aVia().empty()) {
        pagamentos.CancelarPagamento(r.Rede, r.NSU, r.ValorTotal);
    }
}

void TQuendoApp::OvraTEFAPI1QuandoPerguntarMenu(const std::string& Titulo,
                                                const std::vector<std::string>& Opcoes,
                                                std::int32_t& ItemSelecionado) {
    std::string linha = "QuandoPerguntarMenu: " + Titulo;
    for (const auto& o : Opcoes)
        linha += "\n" + o;
    AdicionarLinhaLog(linha);
    // An empty menu answers -1 without opening a window.
    if (Opcoes.empty()) {
        ItemSelecionado = -1;
        return;
    }
    TPedidoMenu pedido;
    pedido.Titulo = Titulo;
    pedido.Opcoes = Opcoes;
    // Shortcut keys are used only when the first option starts with "1 - ".
    pedido.UsaTeclasDeAtalho = Opcoes.front().rfind("1 - ", 0) == 0;
    std::int32_t item = ItemSelecionado;
    // OK gives the chosen index, Back gives -2 and Cancel gives -1.
    switch (fInteracao.PerguntarMenu(pedido, item)) {
    case TResultadoDialogo::OK:
        ItemSelecionado = item;
        break;
    case TResultadoDialogo::Voltar:
        ItemSelecionado = -2;
        break;
    case TResultadoDialogo::Cancelar:
        ItemSelecionado = -1;
        break;
    }
}

void TQuendoApp::OvraTEFAPI1QuandoPerguntarCampo(const TOvraTEFAPIDefinicaoCampo& DefinicaoCampo,
                                                 std::string& Resposta, bool& Validado, bool& Cancelado) {
    AdicionarLinhaLog("QuandoPerguntarCampo: " + DefinicaoCampo.TituloPergunta);
    TPedidoCampo pedido = PedidoCampoTEF(DefinicaoCampo);
    // The driver hands the entering answer in Resposta when it has one.
    if (!Resposta.empty() && pedido.ValorInicial.empty())
        pedido.ValorInicial = Resposta;
    std::string resposta;
    // Anything but OK counts as cancelled, Back included. The answer is never marked as validated,
    // and the typed text is returned either way.
    Cancelado = fInteracao.PerguntarCampo(pedido, resposta) != TResultadoDialogo::OK;
    Validado = false;
    Resposta = resposta;
}

// ---------------------------------------------------------------------------------------------
// Payments

namespace {

struct TFormaTEF {
    int Codigo;
    TOvraTEFModalidadePagamento Modalidade;
    TOvraTEFTiposCartao Cartoes;
};

// Payment codes that go through TEF, each with its modality and card types; any other code has no
// entry here.
const TFormaTEF kFormasTEF[] = {
    {2, tefmpCheque, {}},
    {3, tefmpCartao, {teftcCredito}},
    {4, tefmpCartao, {teftcDebito}},
    {5, tefmpCarteiraVirtual, {}},
};

const char* Verdade(bool b) {
    return b ? "TRUE " : "FALSE ";
}

} // namespace

void TQuendoApp::AdicionarPagamento(const std::string& Indice, double AValor) {
    bool Ok = false;
    // A non-numeric code parses as 0 and matches no entry.
    const int n = platform::ParseInt32(Indice).value_or(0);
    const TFormaTEF* forma = nullptr;
    for (const auto& f : kFormasTEF)
        if (f.Codigo == n)
            forma = &f;
    try {
        if (forma != nullptr) {
            ExibirRastro("=>0 na AdicionarPagamento vai OvraTEFAPI1.EfetuarPagamento");
            const bool venda = ModoExecucao() == "venda";
            // In "venda" each run is an operation of its own; in the demonstration sale every
            // payment shares the sale's number, so the sale's earlier responses stay.
            const std::string identificador =
                venda ? NovoIdentificadorTransacao() : std::to_string(FVenda->NumOperacao);
            // Responses stored by earlier runs are not this payment's (pending ones stay).
            if (venda) {
                OvraTEFAPI1.LimparRespostasTEF();
                // The request file is written after the number is drawn and before the charge, so
                // a run that dies during the payment leaves it for the retry.
                GravarPedidoEmCurso(identificador);
            }
            try {
                EmChamada emChamada(fChamadasTEF);
                fRespostaDestaExecucao = true;
                Ok = OvraTEFAPI1.EfetuarPagamento(identificador, platform::Currency::FromDouble(AValor),
                                                  forma->Modalidade, forma->Cartoes, tefmfNaoDefinido, 0, {});
            } catch (const std::exception& e) {
                TratarExcecao(e);
                ExibirRastro("=>1 deu except na AdicionarPagamento apos OvraTEFAPI1.EfetuarPagamento");
                Ok = false;
            }
            const TOvraTEFResp& r = OvraTEFAPI1.UltimaRespostaTEF();
            ExibirRastro(std::string("=>2 na AdicionarPagamento OvraTEFAPI1.UltimaRespostaTEF.Sucesso = ") +
                         Verdade(r.Sucesso));
            ExibirRastro(
                std::string("=>3 na AdicionarPagamento OvraTEFAPI1.UltimaRespostaTEF.TransacaoAprovada = ") +
                Verdade(r.TransacaoAprovada()));
            // Approval needs all three: the call's return value, the response's Sucesso and
            // TransacaoAprovada.
            Ok = Ok && r.Sucesso && r.TransacaoAprovada();
            ExibirRastro(std::string("=>5 na AdicionarPagamento Ok = ") + Verdade(Ok));
        } else {
            // A code with no TEF entry counts as paid, without any TEF call.
            Ok = true;
        }
    } catch (...) {
        // The status and traces run on both the throwing and the normal path, as a finally block
        // would.
        ExibirRastro("=>5a na finally da AdicionarPagamento");
        if (ModoExecucao() != "venda")
            SetStatusVenda(stsEmPagamento);
        ExibirRastro("=>5b na finally da AdicionarPagamento");
        throw;
    }
    ExibirRastro("=>5a na finally da AdicionarPagamento");
    if (ModoExecucao() != "venda")
        SetStatusVenda(stsEmPagamento);
    ExibirRastro("=>5b na finally da AdicionarPagamento");
    ExibirRastro("=>5c vai preparar para retornar ...");
    // In "venda" the outcome goes only to SucessoOperacao, and nothing is registered in the sale.
    if (ModoExecucao() == "venda") {
        ExibirRastro("=>6 vai gerar comprovantes apos OvraTEFAPI1.EfetuarPagamento");
        SucessoOperacao = Ok;
        ExibirRastro(Ok ? "=>7 AdicionarPagamento OK " : "=>8 AdicionarPagamento FALHOU ");
        return;
    }
    if (Ok)
        RegistrarPagamento(Indice, AValor, forma != nullptr);
}

// ---------------------------------------------------------------------------------------------
// Receipts and the caller's result

void TQuendoApp::EnviarParaImpressao(const std::string& texto) {
    fTela.ExibirImpressao(texto);
    // The screen always shows the text; the printer gets it only when active.
    if (OvraPosPrinter1.Ativo())
        OvraPosPrinter1.Imprimir(texto);
}

void TQuendoApp::LimparImpressao() {
    fBytesPreview.clear();
    fTela.LimparImpressao();
}

void TQuendoApp::AcrescentarAoPreview(const std::string& bytes) {
    // A long session of tests would keep a paper without end: past this the paper starts again.
    constexpr std::size_t kMaximoBytesPreview = 1 << 20;
    // When the total would pass 1 MiB (1,048,576 bytes), the preview starts over with the new
    // bytes; a single chunk larger than that is still kept whole.
    if (fBytesPreview.size() + bytes.size() > kMaximoBytesPreview)
        fBytesPreview.clear();
    fBytesPreview += bytes;
    fTela.ExibirPreview(preview::RenderizarEscPos(
        fBytesPreview,
        preview::TOvraPreviewOpcoes{preview::LarguraDoPapel(OvraPosPrinter1.ColunasFonteNormal()),
                                    preview::DialetoDoModelo(OvraPosPrinter1.Modelo())}));
}

// Turns file images off for the guard's lifetime. The destructor restores the earlier setting,
// also when printing throws.
SemImagensDeArquivo::SemImagensDeArquivo(TOvraPosPrinter& impressora)
    : fImpressora(impressora), fAntes(impressora.ImagensDeArquivo()) {
    fImpressora.SetImagensDeArquivo(false);
}

SemImagensDeArquivo::~SemImagensDeArquivo() {
    fImpressora.SetImagensDeArquivo(fAntes);
}

void TQuendoApp::ImprimirVia(const std::string& texto) {
    // The copies (and a QR code to print) are the TEF library's text.
    SemImagensDeArquivo textoDeFora(OvraPosPrinter1);
    // Each copy is framed by reset, line feed and full-cut tags.
    EnviarParaImpressao("</zera>" + texto + "</lf></corte_total>");
}

bool TQuendoApp::ImprimirViaCliente() {
    // 0 prints the customer copy, 1 asks the operator, and any other value skips it.
    switch (Config.ImpressaoViaCliente) {
    case 0:
        return true;
    case 1:
        return fInteracao.Perguntar("Impressão de TEF\r\nImprimir Via do Cliente ?");
    default:
        return false;
    }
}

void TQuendoApp::ImprimirComprovantes(TOvraTEFResp& resposta) {
    // The second copy prints without asking; the first depends on ImprimirViaCliente.
    if (!resposta.ImagemComprovante2aVia().empty()) {
        ExibirRastro("2 vai imprimir ImagemComprovante2aVia ");
        ImprimirVia(TextoComprovante(resposta.ImagemComprovante2aVia()));
    }
    if (resposta.ImagemComprovante1aVia().empty())
        return;
    if (ImprimirViaCliente()) {
        ExibirRastro("2 vai imprimir ImagemComprovante1aVia ");
        ImprimirVia(TextoComprovante(resposta.ImagemComprovante1aVia()));
    } else {
        ExibirRastro("2 NAO imprimiu ImagemComprovante1aVia porque ImprimirViaCliente =FALSE ");
    }
}

void TQuendoApp::ImprimirTodosComprovantes() {
    auto& respostas = OvraTEFAPI1.RespostasTEF();
    const int n = respostas.Count();
    // Bounded by both the starting count and the live count, so a list that shrinks during
    // printing is never read past its end.
    for (int i = 0; i < n && i < respostas.Count(); ++i)
        ImprimirComprovantes(respostas.Items(i));
}

void TQuendoApp::AtivarPosPrinter() {
    ExibirRastro("1 vai ativar impressora escpos na porta " + OvraPosPrinter1.Porta());
    AdicionarLinhaLog("- AtivarPosPrinter");
    ConfigurarPosPrinter();
    // An empty port is refused after configuring and before activation.
    if (OvraPosPrinter1.Porta().empty())
        throw EPosPrinterException("Porta não definida");
    ExibirRastro("1 vai ativar impressora escpos na porta " + OvraPosPrinter1.Porta());
    OvraPosPrinter1.Ativar();
}

void TQuendoApp::GravarArquivosResultado(TOvraTEFResp* r) {
    const std::string pasta = platform::CurrentDirectory();
    // A missing folder must not lose an approved payment's answer.
    platform::CreateDirectories(platform::IncludeTrailingPathDelimiter(pasta) + "tmp");
    const std::string& codigo = fArgumentos.CodigoFormaPagamento;
    const std::string& id = fArgumentos.IdentificadorChamada;
    std::string conteudo;
    if (r == nullptr) {
        // No response: the fixed no-response line and empty receipts.
        conteudo = ConteudoArquivoResultado(kLinhaResultadoSemResposta, "", "");
    } else {
        // In "venda" the first field and the exit code come from the same outcome.
        const bool sucesso = ModoExecucao() == "venda" ? SucessoOperacao : r->Sucesso;
        conteudo = ConteudoArquivoResultado(LinhaResultado(*r, sucesso, fArgumentos.ValorPagamento,
                                                           platform::UserLocaleFormats().separadorDecimal),
                                            TextoComprovante(r->ImagemComprovante1aVia()),
                                            TextoComprovante(r->ImagemComprovante2aVia()));
    }
    // The content is converted from UTF-8 to the ANSI code page and written durably. Only then is
    // the result marked as stored and the log copy written.
    platform::WriteFileDurable(NomeArquivoResultado(pasta, codigo, id, ".txt"),
                               platform::Utf8ToAnsi(conteudo));
    fResultadoGravado = true;
    GravarCopiaLog();
}

void TQuendoApp::VerificarResultadoGravavel() {
    const std::string pasta = platform::CurrentDirectory();
    platform::CreateDirectories(platform::IncludeTrailingPathDelimiter(pasta) + "tmp");
    const std::string teste = NomeArquivoResultado(pasta, fArgumentos.CodigoFormaPagamento,
                                                   fArgumentos.IdentificadorChamada, ".verificacao");
    // An empty probe file is written and deleted in the result folder; any failure throws to the
    // caller.
    platform::WriteFileDurable(teste, "");
    platform::DeleteFile(teste);
}

TOvraTEFResp* TQuendoApp::PendenteDestaExecucao(const TOvraTEFResp* r) {
    if (r == nullptr)
        return nullptr;
    auto& respostas = OvraTEFAPI1.RespostasTEF();
    const int i = respostas.AcharTransacao(r->Rede, r->NSU, r->Finalizacao);
    // Returns only a stored response that still has to be confirmed and has no confirmation sent
    // yet.
    if (i < 0 || !respostas.Items(i).Confirmar || respostas.Items(i).CNFEnviado())
        return nullptr;
    return &respostas.Items(i);
}

std::string TQuendoApp::ArquivoPedido() const {
    return NomeArquivoResultado(platform::CurrentDirectory(), fArgumentos.CodigoFormaPagamento,
                                fArgumentos.IdentificadorChamada, ".pedido");
}

std::optional<TQuendoApp::TPedidoEmCurso> TQuendoApp::LerPedidoEmCurso() const {
    const std::string arquivo = ArquivoPedido();
    if (!platform::FileExists(arquivo))
        return std::nullopt;
    TPedidoEmCurso pedido;
    // Lines without '=' are skipped. An unreadable Valor becomes -1, which no rounded valid amount
    // equals, so a damaged file refuses any amount.
    for (const std::string& linha : platform::SplitLines(platform::AnsiToUtf8(platform::ReadFile(arquivo)))) {
        const auto igual = linha.find('=');
        if (igual == std::string::npos)
            continue;
        const std::string nome = linha.substr(0, igual), valor = linha.substr(igual + 1);
        if (nome == "Valor")
            pedido.Centavos = platform::ParseInt64(valor).value_or(-1);
        else if (nome == "Transacao")
            pedido.Transacao = valor;
    }
    return pedido;
}

void TQuendoApp::GravarPedidoEmCurso(const std::string& transacao) {
    const long long centavos = std::llround(fArgumentos.ValorPagamento * 100.0);
    // Example: 19.99 stores "Valor=1999" and the transaction, each line ending in CRLF.
    platform::WriteFileDurable(ArquivoPedido(), platform::Utf8ToAnsi("Valor=" + std::to_string(centavos) +
                                                                     "\r\nTransacao=" + transacao + "\r\n"));
    fPedidoDestaExecucao = transacao;
}

void TQuendoApp::LiberarPedido() {
    try {
        platform::DeleteFile(ArquivoPedido());
    } catch (const std::exception& e) {
        // Its payment is settled and answered: the retry would only find that again.
        AdicionarLinhaLog("Pedido não liberado: " + std::string(e.what()));
    }
}

TOvraTEFResp* TQuendoApp::PagamentoDoPedido(const TPedidoEmCurso& pedido) {
    auto& respostas = OvraTEFAPI1.RespostasTEF();
    for (int i = 0; i < respostas.Count(); ++i) {
        TOvraTEFResp& r = respostas.Items(i);
        // A successful CRT whose linked document is this request's transaction counts as paid,
        // unless a confirmation was sent and it is marked reversed.
        if (r.Header() != "CRT" || r.DocumentoVinculado != pedido.Transacao || !r.Sucesso)
            continue;
        const bool desfeita = r.CNFEnviado() && r.Estornada();
        if (!desfeita)
            return &r;
    }
    return nullptr;
}

void TQuendoApp::FalhaDaAcao(const std::exception& e) {
    TratarExcecao(e);
    DizerNoErroPadrao(std::string(e.what()));
    // Activation writes no result, and a result already stored is not replaced by a no-response
    // line.
    if (ModoExecucao() != "ativar" && !fResultadoGravado)
        Guardado([this] { GravarArquivosResultado(nullptr); });
}

void TQuendoApp::GravarCopiaLog() {
    platform::WriteFileDurable(NomeArquivoResultado(platform::CurrentDirectory(),
                                                    fArgumentos.CodigoFormaPagamento,
                                                    fArgumentos.IdentificadorChamada, ".log"),
                               platform::Utf8ToAnsi(TextoLog()));
}

void TQuendoApp::ComprovantesNaoImpressos(const std::exception& e) {
    try {
        // The printer is closed before the report, so the next activation starts from a closed
        // port.
        OvraPosPrinter1.Desativar();
    } catch (const std::exception&) {
        // The port that failed may fail to close as well; the first reason is the one to tell.
    }
    // Printing stops at the first fault, but the payment stands as it is: the caller has both copies
    // in the result file, and is told why they are not on paper.
    OvraTEFAPI1.GravarLog(std::string("Comprovantes não impressos: ") + e.what());
    DizerNoErroPadrao("os comprovantes não foram impressos: " + std::string(e.what()));
    // The log copy was written before printing: again, with the reason.
    GravarCopiaLog();
}

void TQuendoApp::GerarVinculados(TOvraTEFResp* r) {
    ExibirRastro(std::string("0 vai gerar vinculados ") + (r != nullptr ? "SIM" : "NÃO"));
    try {
        GravarArquivosResultado(r);
    } catch (const std::exception&) {
        // Without its answer the caller never hears of the payment: it is undone, never confirmed.
        fResultadoGravado = false;
        SucessoOperacao = false;
        // If storing fails, a still-pending response of this run is finalized with an error
        // status, and then the failure is rethrown.
        if (const TOvraTEFResp* pendente = PendenteDestaExecucao(r)) {
            const std::string rede = pendente->Rede, nsu = pendente->NSU, finalizacao = pendente->Finalizacao;
            EmChamada emChamada(fChamadasTEF);
            OvraTEFAPI1.FinalizarTransacao(rede, nsu, finalizacao, tefstsErroDiverso);
        }
        throw;
    }
    const int via = Config.ImpressaoViaCliente;
    // With ImpressaoViaCliente 2 nothing is printed at all. Otherwise a print failure is reported
    // and logged, and the payment's outcome stays as it was.
    if (via != 2) {
        try {
            AtivarPosPrinter();
            ExibirRastro("1 vai imprimir comprovantes ");
            ImprimirTodosComprovantes();
            OvraPosPrinter1.Desativar();
        } catch (const std::exception& e) {
            ComprovantesNaoImpressos(e);
        }
    }
    // Only a stored response of this run that is still pending: the host must not hear it twice, nor
    // of a transaction it never asked to have confirmed (a report).
    if (const TOvraTEFResp* pendente = SucessoOperacao ? PendenteDestaExecucao(r) : nullptr) {
        const std::string rede = pendente->Rede, nsu = pendente->NSU, finalizacao = pendente->Finalizacao;
        EmChamada emChamada(fChamadasTEF);
        OvraTEFAPI1.FinalizarTransacao(rede, nsu, finalizacao, tefstsSucessoAutomatico);
    }
    ExibirRastro("retornando da gerar vinculado");
}
