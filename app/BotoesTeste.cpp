#include "QuendoApp.h"

#include "MensagemErro.h"

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace {

constexpr const char* kRegua =
    "....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8";

std::string Regua(int colunas) {
    return platform::CutUtf8(kRegua, colunas > 0 ? static_cast<std::size_t>(colunas) : 0);
}

} // namespace

TBotoesTeste::TBotoesTeste(TQuendoApp& app, TInteracao& interacao, TTelaPrincipal& tela)
    : fApp(app), fInteracao(interacao), fTela(tela) {}

void TBotoesTeste::TestarTEF() {
    fApp.GravarConfiguracao();
    const int gp =
        fApp.Config.GP >= 0 && fApp.Config.GP < kQuantidadeTiposTEF ? fApp.Config.GP : tefApiNenhum;
    const std::string nome = OvraNome(static_cast<TOvraTEFAPITipo>(gp));
    fApp.AdicionarLinhaLog("- btTestarTEFClick: " + nome);
    // The test borrows the TEF API: whatever it started is released again, so the settings can
    // still be changed afterwards (a started API refuses a new library).
    const bool jaInicializado = fApp.OvraTEFAPI1.Inicializado();
    const int errosAntes = fApp.Eventos().FinsComErroExibidos();
    try {
        fApp.AtivarTEF();
        {
            const auto emChamada = fApp.ChamadaTEF();
            fApp.OvraTEFAPI1.EfetuarAdministrativa(tefopTesteComunicacao, "");
        }
        const TOvraTEFResp& r = fApp.OvraTEFAPI1.UltimaRespostaTEF();
        if (r.Sucesso)
            fInteracao.ExibirInformacao("TEF " + nome + " ATIVO");
        else if (!r.TextoEspecialOperador.empty() && fApp.Eventos().FinsComErroExibidos() == errosAntes)
            // Once: the end of the operation may already have shown the operator why it failed.
            fInteracao.ExibirErro(r.TextoEspecialOperador);
    } catch (const std::exception& e) {
        fInteracao.ExibirErro("Falha ao ativar TEF " + nome + "\r\n" + MensagemParaOperador(e));
    }
    if (!jaInicializado && fApp.OvraTEFAPI1.Inicializado()) {
        try {
            fApp.OvraTEFAPI1.DesInicializar();
        } catch (const std::exception& e) {
            fApp.TratarExcecao(e);
        }
    }
    fApp.Demonstracao().SetStatusVenda(stsLivre);
}

void TBotoesTeste::TestarPosPrinter() {
    fApp.AdicionarLinhaLog("- btTestarPosPrinterClick");
    try {
        fApp.Impressao().AtivarPosPrinter();
        const int normal = fApp.OvraPosPrinter1.ColunasFonteNormal();
        const int expandida = fApp.OvraPosPrinter1.ColunasFonteExpandida();
        const int condensada = fApp.OvraPosPrinter1.ColunasFonteCondensada();
        const std::string linhas[] = {
            "</zera>",
            "</linha_dupla>",
            "FONTE NORMAL: " + std::to_string(normal) + " Colunas",
            Regua(normal),
            "<e>EXPANDIDO: " + std::to_string(expandida) + " Colunas",
            Regua(expandida),
            "</e><c>CONDENSADO: " + std::to_string(condensada) + " Colunas",
            Regua(condensada),
            "</c><n>FONTE NEGRITO</N>",
            "<in>FONTE INVERTIDA</in>",
            "<S>FONTE SUBLINHADA</s>",
            "<i>FONTE ITALICO</i>",
            "FONTE NORMAL",
            "",
            "TESTE DE ACENTOS. ÁÉÍÓÚáéíóú",
            "",
            "</corte_total>",
        };
        std::string pagina;
        for (const auto& l : linhas)
            pagina += l + "\r\n";
        fTela.ExibirEnviarImpressora(true);
        fApp.Impressao().EnviarParaImpressao(pagina);
        // The page has reached the printer only once its port closes cleanly; and a port kept open
        // would answer the next test, made perhaps on another port, with this one's failure.
        fApp.OvraPosPrinter1.Desativar();
    } catch (const std::exception& e) {
        try {
            fApp.OvraPosPrinter1.Desativar();
        } catch (const std::exception&) {
            // Already reported below: it is the same port's failure.
        }
        fInteracao.ExibirErro("Falha ao ativar a Impressora\r\n" + MensagemParaOperador(e));
    }
}

std::vector<TOvraPortaImpressora> TBotoesTeste::AcharPortasImpressora() {
    std::vector<TOvraPortaImpressora> portas = ProcurarPortasImpressora(fApp.OvraPosPrinter1.Device(), 64);
    std::string maquina = platform::GetEnv("COMPUTERNAME").value_or("");
    if (maquina.empty())
        maquina = platform::GetEnv("HOSTNAME").value_or("localhost");
    portas.push_back({"TCP:192.168.0.31:9100", dtTCP, {}});
    portas.push_back({"\\\\" + maquina + "\\Epson", dtRawPrinter, {}});
    portas.push_back({"c:\\temp\\ecf.txt", dtFile, {}});
    return portas;
}

void TBotoesTeste::MensagemPinPad() {
    const auto emChamada = fApp.ChamadaTEF();
    fApp.OvraTEFAPI1.ExibirMensagemPinPad("PROJETO OVRA|" +
                                          platform::FormatDateTime("dd/mm hh:nn:ss", platform::Now()));
}

void TBotoesTeste::SolicitarCPF() {
    std::string cpf;
    {
        const auto emChamada = fApp.ChamadaTEF();
        cpf = fApp.OvraTEFAPI1.ObterDadoPinPad(dpCPF, 30000);
    }
    if (!cpf.empty())
        fInteracao.ExibirInformacao("CPF digitado: " + cpf);
    else
        fInteracao.ExibirInformacao("Falha ao Obter CPF no PinPad");
}

std::string TBotoesTeste::CaminhoArquivoLog(const std::string& texto) const {
    // "/" counts as a folder too, so a POSIX path is taken as written.
    if (texto.find_first_of("\\/") != std::string::npos)
        return texto;
    return platform::IncludeTrailingPathDelimiter(platform::ApplicationDataDirectory()) + texto;
}

void TBotoesTeste::ImprimirSaida(const std::string& texto) {
    // The print-out area holds the TEF library's copies too.
    SemImagensDeArquivo textoDeFora(fApp.OvraPosPrinter1);
    fApp.OvraPosPrinter1.LimparBuffer();
    for (const auto& linha : platform::SplitLines(texto))
        fApp.OvraPosPrinter1.AdicionarLinhaBuffer(linha);
    fApp.OvraPosPrinter1.Imprimir("");
}
