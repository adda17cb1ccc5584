/*
 * Drives the receipt printer and the print-out area. The constructor sets the printer's defaults
 * and, in config mode, hooks the device event that feeds the preview. AtivarPosPrinter first
 * reapplies the configuration through ConfigurarPosPrinter, then activates. Everything printed
 * passes through EnviarParaImpressao. The TEF library's copies go through ImprimirVia with
 * SemImagensDeArquivo in force. fBytesPreview is written by the hook and emptied by
 * LimparImpressao.
 */
#include "QuendoApp.h"

#include "Vinculados.h"

#include "posprinter/OvraPreview.h"

TImpressao::TImpressao(TQuendoApp& app, TInteracao& interacao, TTelaPrincipal& tela)
    : fApp(app), fInteracao(interacao), fTela(tela) {
    TOvraPosPrinter& impressora = fApp.OvraPosPrinter1;
    // The preview is drawn from the very bytes the device is handed, whatever tags, code page and
    // model made them; the event leaves them unhandled, so they still go to the printer.
    if (fApp.ModoConfig())
        impressora.OnEnviarStringDevice = [this](const std::string& bytes, bool& /*Tratado*/) {
            fApp.Guardado([&] { AcrescentarAoPreview(bytes); });
        };

    auto& barras = impressora.ConfigBarras;
    barras.MostrarCodigo = false;
    barras.LarguraLinha = 0;
    barras.Altura = 0;
    barras.Margem = 0;
    auto& qr = impressora.ConfigQRCode;
    qr.SetTipo(2);
    qr.SetLarguraModulo(4);
    qr.SetErrorLevel(0);
    impressora.SetLinhasEntreCupons(0);
}

void TImpressao::ConfigurarPosPrinter() {
    fApp.AdicionarLinhaLog("- ConfigurarPosPrinter");
    TOvraPosPrinter& impressora = fApp.OvraPosPrinter1;
    const TQuendoConfiguracao& c = fApp.Config;
    // The printer is deactivated before its settings change; only AtivarPosPrinter activates it
    // again.
    impressora.Desativar();
    // A negative model or code page keeps the printer's current one.
    if (c.PosPrinterModelo >= 0)
        impressora.SetModelo(static_cast<TOvraPosPrinterModelo>(c.PosPrinterModelo));
    if (c.PaginaDeCodigo >= 0)
        impressora.SetPaginaDeCodigo(static_cast<TOvraPosPaginaCodigo>(c.PaginaDeCodigo));
    impressora.SetPorta(c.PosPrinterPorta);
    impressora.SetColunasFonteNormal(c.Colunas);
    impressora.SetLinhasEntreCupons(c.LinhasEntreCupons);
    impressora.SetEspacoEntreLinhas(c.EspacoLinhas);
}

void TImpressao::EnviarParaImpressao(const std::string& texto) {
    fTela.ExibirImpressao(texto);
    // The area always shows the text; the printer gets it only when active.
    if (fApp.OvraPosPrinter1.Ativo())
        fApp.OvraPosPrinter1.Imprimir(texto);
}

void TImpressao::LimparImpressao() {
    fBytesPreview.clear();
    fTela.LimparImpressao();
}

void TImpressao::AcrescentarAoPreview(const std::string& bytes) {
    // A long session of tests would keep a paper without end: past this the paper starts again.
    constexpr std::size_t kMaximoBytesPreview = 1 << 20;
    // When the new bytes would pass 1 MiB, the paper restarts with them alone. For example,
    // 1,048,000 held plus 1,000 new is more than 1,048,576, so the paper then holds only the 1,000
    // bytes. The whole buffer is rendered again on each call.
    if (fBytesPreview.size() + bytes.size() > kMaximoBytesPreview)
        fBytesPreview.clear();
    fBytesPreview += bytes;
    fTela.ExibirPreview(preview::RenderizarEscPos(
        fBytesPreview,
        preview::TOvraPreviewOpcoes{preview::LarguraDoPapel(fApp.OvraPosPrinter1.ColunasFonteNormal()),
                                    preview::DialetoDoModelo(fApp.OvraPosPrinter1.Modelo())}));
}

// The previous setting is saved and restored by the destructor, so it comes back even when
// printing throws.
SemImagensDeArquivo::SemImagensDeArquivo(TOvraPosPrinter& impressora)
    : fImpressora(impressora), fAntes(impressora.ImagensDeArquivo()) {
    fImpressora.SetImagensDeArquivo(false);
}

SemImagensDeArquivo::~SemImagensDeArquivo() {
    fImpressora.SetImagensDeArquivo(fAntes);
}

void TImpressao::ImprimirVia(const std::string& texto) {
    // The copies (and a QR code to print) are the TEF library's text.
    SemImagensDeArquivo textoDeFora(fApp.OvraPosPrinter1);
    EnviarParaImpressao("</zera>" + texto + "</lf></corte_total>");
}

bool TImpressao::ImprimirViaCliente() {
    // A setting of 0 always prints the customer's copy, 1 asks the operator, and any other value
    // never prints it.
    switch (fApp.Config.ImpressaoViaCliente) {
    case 0:
        return true;
    case 1:
        return fInteracao.Perguntar("Impressão de TEF\r\nImprimir Via do Cliente ?");
    default:
        return false;
    }
}

void TImpressao::ImprimirComprovantes(TOvraTEFResp& resposta) {
    // The second copy is printed first and without asking; the first copy depends on
    // ImprimirViaCliente.
    if (!resposta.ImagemComprovante2aVia().empty()) {
        fApp.ExibirRastro("2 vai imprimir ImagemComprovante2aVia ");
        ImprimirVia(TextoComprovante(resposta.ImagemComprovante2aVia()));
    }
    if (resposta.ImagemComprovante1aVia().empty())
        return;
    if (ImprimirViaCliente()) {
        fApp.ExibirRastro("2 vai imprimir ImagemComprovante1aVia ");
        ImprimirVia(TextoComprovante(resposta.ImagemComprovante1aVia()));
    } else {
        fApp.ExibirRastro("2 NAO imprimiu ImagemComprovante1aVia porque ImprimirViaCliente =FALSE ");
    }
}

void TImpressao::ImprimirTodosComprovantes() {
    auto& respostas = fApp.OvraTEFAPI1.RespostasTEF();
    const int n = respostas.Count();
    // The count is checked again on each pass, so the loop stops early if the list shrinks while
    // printing.
    for (int i = 0; i < n && i < respostas.Count(); ++i)
        ImprimirComprovantes(respostas.Items(i));
}

void TImpressao::AtivarPosPrinter() {
    fApp.ExibirRastro("1 vai ativar impressora escpos na porta " + fApp.OvraPosPrinter1.Porta());
    fApp.AdicionarLinhaLog("- AtivarPosPrinter");
    ConfigurarPosPrinter();
    // An empty port throws after ConfigurarPosPrinter has run, so the printer is left deactivated.
    if (fApp.OvraPosPrinter1.Porta().empty())
        throw EPosPrinterException("Porta não definida");
    fApp.ExibirRastro("1 vai ativar impressora escpos na porta " + fApp.OvraPosPrinter1.Porta());
    fApp.OvraPosPrinter1.Ativar();
}
