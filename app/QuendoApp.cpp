#include "QuendoApp.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "tef/paygoweb/OvraTEFAPIPayGoWeb.h"

#include <typeinfo>
#include <utility>

#if __has_include(<cxxabi.h>)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace {

// The error's class as the code names it.
std::string NomeDaClasse(const std::exception& e) {
#if __has_include(<cxxabi.h>)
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

} // namespace

TQuendoApp::TQuendoApp(TInteracao& interacao, TTelaPrincipal& tela, TArgumentos argumentos,
                       std::string arquivoConfiguracao, std::string arquivoVenda,
                       platform::MainThreadHandOff* despacho)
    : fInteracao(interacao), fTela(tela), fArgumentos(std::move(argumentos)),
      fArquivoConfiguracao(std::move(arquivoConfiguracao)), fDespacho(despacho),
      fImpressao(*this, interacao, tela), fEventos(*this, interacao, tela),
      fDemonstracao(*this, interacao, tela, std::move(arquivoVenda)), fAcoes(*this, interacao, tela),
      fTestes(*this, interacao, tela) {
    OvraTEFAPI1.DadosAutomacao().AutoAtendimento = false;

    // The configuration first: its key decides whether this first trace is a box. An error here must
    // not end the program: the action modes then fail without running on settings half read, and
    // "config" opens so that the operator can mend them.
    try {
        LerConfiguracao();
    } catch (const std::exception& e) {
        fErroInicio = e.what();
        TratarExcecao(e);
    }
    if (fArgumentos.ComValor)
        ExibirRastro("Valor lido: " + platform::FormatGeneral(fArgumentos.ValorPagamento, ','));
    fEventos.LimparMensagensTEF();
}

TQuendoApp::~TQuendoApp() = default;

bool TQuendoApp::ModoAcao() const {
    const std::string& m = ModoExecucao();
    return m == "ativar" || m == "admin" || m == "venda";
}

// ---------------------------------------------------------------------------------------------
// Services

void TQuendoApp::ExibirRastro(const std::string& texto) {
    if (RastroAtivo(Config)) {
        fInteracao.ExibirRastro(texto);
        return;
    }
    // Unattended runs: the trace goes to standard error, and the log area keeps only what it keeps
    // with the boxes on.
    DizerNoErroPadrao(texto);
}

void TQuendoApp::Avisar(const std::string& texto, bool erro) {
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
    std::string linha;
    for (const char c : texto)
        linha += c == '\r' ? ' ' : c == '\n' ? '/' : c;
    DizerNoErroPadrao(linha);
}

void TQuendoApp::AdicionarLinhaLog(const std::string& linha) {
    // The log copy keeps what the log area shows, one line per line of text.
    std::string atual;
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
    fTela.AdicionarLinhaLog(linha);
}

std::string TQuendoApp::TextoLog() const {
    std::string t;
    for (std::size_t i = 0; i < fLinhasLog.size(); ++i) {
        if (i > 0)
            t += "\r\n";
        t += fLinhasLog[i];
    }
    return t;
}

void TQuendoApp::TratarExcecao(const std::exception& e) {
    AdicionarLinhaLog("");
    AdicionarLinhaLog("***************" + NomeDaClasse(e) + "***************");
    AdicionarLinhaLog(e.what());
    AdicionarLinhaLog("");
}

void TQuendoApp::TratarExcecao(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& erro) {
        TratarExcecao(erro);
    } catch (...) {
        TratarExcecao(std::runtime_error("erro desconhecido"));
    }
}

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
    Config.PosPrinterPorta = OvraPosPrinter1.Porta();
    Config.EspacoLinhas = OvraPosPrinter1.EspacoEntreLinhas();
    Config.LinhasEntreCupons = OvraPosPrinter1.LinhasEntreCupons();
    ::LerConfiguracao(fArquivoConfiguracao, Config);
    try {
        OvraPosPrinter1.Device().SetParamsString(Config.ParamsString);
    } catch (const std::exception& e) {
        // The device's message names the value only: the reader must know where it came from.
        throw EQuendoConfiguracao("[PosPrinter] ParamsString=" + Config.ParamsString + " inválido em " +
                                  fArquivoConfiguracao + ": " + e.what());
    }
}

void TQuendoApp::GravarConfiguracao() {
    AdicionarLinhaLog("- GravarConfiguracao");
    Config.ParamsString = OvraPosPrinter1.Device().ParamsString();
    ::GravarConfiguracao(fArquivoConfiguracao, Config);
}

void TQuendoApp::ConfigurarTEF() {
    AdicionarLinhaLog("- ConfigurarTEF");
    const int gp = Config.GP >= 0 && Config.GP < kQuantidadeTiposTEF ? Config.GP : tefApiNenhum;
    OvraTEFAPI1.SetModelo(static_cast<TOvraTEFAPITipo>(gp));
    // The PayGo Web library's idle call must run on the main thread.
    if (auto* paygo = dynamic_cast<TOvraTEFAPIClassPayGoWeb*>(&OvraTEFAPI1.TEF()))
        paygo->TEFPayGoAPI().SetDespacho(fDespacho);
    OvraTEFAPI1.SetArqLOG(Config.Log);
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
    EmChamada emChamada(fChamadasTEF);
    OvraTEFAPI1.Inicializar();
}

// ---------------------------------------------------------------------------------------------
// TEF calls

void TQuendoApp::PedirFechamento() {
    if (!EmOperacaoTEF())
        return;
    AdicionarLinhaLog("  Fechamento pedido durante operação TEF: cancelando a espera");
    fEventos.PedirCancelamento();
}
