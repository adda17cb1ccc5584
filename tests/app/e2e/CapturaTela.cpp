// Takes the README's pictures, under a real X server (scripts/captura-tela.sh):
//
//   quendo_captura_tela SAIDA.png          the narrow window of "venda" while a PayGo Web payment,
//                                          scripted in the stand-in library, shows its QR code; the
//                                          picture is taken at the first wait that has it on screen
//   quendo_captura_tela config SAIDA.png   the "config" window after a demonstration sale of 100,00
//                                          paid by a credit of 60,00 and 50,00 in cash, its receipt
//                                          in the print-out area and its preview
//   quendo_captura_tela preview SAIDA.png  the "config" window after the printer test of an Epson
//                                          ESC/POS printer of 48 columns, the test page's preview
//                                          beside the print-out area
//
// Everything runs through the program's own window and core.

#include "app/frPrincipal.h"

#include "platform/Environment.h"
#include "tests/app/support/InteracaoRoteirizada.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The folder is named by process id, so separate runs do not share files. Each capture removes it
// before returning.
fs::path PastaDeTrabalho() {
    const fs::path pasta = fs::temp_directory_path() / ("quendo-captura-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    return pasta;
}

// A button that is missing is silently skipped. Events are processed either way, so the click's
// effects are on screen before the next step.
void Clicar(QWidget& janela, const char* nome) {
    if (auto* b = janela.findChild<QPushButton*>(nome))
        b->click();
    QApplication::processEvents();
}

// This capture writes its own scenario and ini, points the library variables at them, opens the
// "config" window and runs a demonstration sale. The exit code is 0 only when the sale finished
// and the PNG was saved.
int CapturarVendaConfig(int argc, char** argv, const fs::path& saida) {
    const fs::path pasta = PastaDeTrabalho();
    // The approved amount, 6000 in cents, is the 60.00 of the first scripted payment below.
    std::ofstream(pasta / "cenario.txt")
        << "[transaction]\nstep = 0\nresult.50 = 77\nresult.53 = REDE\nresult.54 = LOJA1\n"
           "result.66 = APROVADA\nresult.67 = 1\nresult.68 = L77\nresult.69 = 000077\n"
           "result.70 = AUT77\nresult.37 = 6000\n";
    // The printer goes to a file inside the scratch folder with 40 columns, and ExibirRastro=0
    // keeps trace boxes off, so no scripted answer is needed for them.
    std::ofstream(pasta / "Quendo.ini") << "[TEF]\r\nGP=1\r\nLog=" << (pasta / "quendo.log").string()
                                        << "\r\n[Quendo]\r\nExibirRastro=0\r\n[PosPrinter]\r\nPorta=FILE:"
                                        << (pasta / "impressora.bin").string() << "\r\nColunas=40\r\n";
    // Both variables must be set before the window and its core are built, since they choose which
    // library is loaded and which scenario it reads.
    platform::SetEnv("PGWEBLIB_SCENARIO", (pasta / "cenario.txt").string());
    platform::SetEnv("PathPGWebLib", std::string(QUENDO_PGWEB_STANDIN_DIR) + "/completa/libPGWebLib.so");

    QApplication app(argc, argv);
    testsupport::InteracaoRoteirizada interacao;
    interacao.RastrosLivres = true;
    // Answers to the "pagamento" prompt are consumed in this order: a 60.00 payment with code 03
    // first, then 50.00 with code 01.
    interacao.Passo("pagamento", "03 60.00");
    interacao.Passo("pagamento", "01 50.00");
    TArgumentos args;
    args.ModoExecucao = "config";
    TfrmTefConfig janela(interacao, args, (pasta / "Quendo.ini").string(), (pasta / "Venda.ini").string());
    // The TEF working folder is moved into the scratch folder, so the final removal takes its
    // files too.
    janela.Nucleo().OvraTEFAPI1.SetDiretorioTrabalho((pasta / "tef").string());
    janela.show();
    QApplication::processEvents();

    Clicar(janela, "btMudarPagina");
    auto* valor = janela.findChild<QLineEdit*>("edValorInicial");
    // Without the value field nothing is typed and the capture reports 1.
    int codigo = valor == nullptr ? 1 : 0;
    if (valor != nullptr) {
        valor->setFocus();
        for (const char c : std::string("10000")) {
            // The key code is derived from the digit, so '1' becomes Qt::Key_1. The text carries
            // the same character for the field to insert.
            QKeyEvent tecla(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(valor, &tecla);
        }
        Clicar(janela, "btPagamentos");
        Clicar(janela, "btIncluirPagamento");
        QApplication::processEvents();
        // The picture is taken only after the demonstration sale reached stsFinalizada. Otherwise
        // the reason goes to standard error and the exit code is 1.
        if (janela.Nucleo().Demonstracao().StatusVenda() != stsFinalizada) {
            std::fprintf(stderr, "a venda não terminou\n");
            codigo = 1;
        } else if (!janela.grab().save(QString::fromStdString(saida.string()), "PNG")) {
            codigo = 1;
        }
    }
    fs::remove_all(pasta);
    return codigo;
}

// This capture has no scenario or library variables and runs only the printer test. Modelo=1 and
// 48 columns shape the test page shown in the preview.
int CapturarTesteImpressora(int argc, char** argv, const fs::path& saida) {
    const fs::path pasta = PastaDeTrabalho();
    std::ofstream(pasta / "Quendo.ini") << "[TEF]\r\nGP=1\r\nLog=" << (pasta / "quendo.log").string()
                                        << "\r\n[Quendo]\r\nExibirRastro=0\r\n[PosPrinter]\r\nModelo=1\r\n"
                                           "Porta=FILE:"
                                        << (pasta / "impressora.bin").string() << "\r\nColunas=48\r\n";
    QApplication app(argc, argv);
    testsupport::InteracaoRoteirizada interacao;
    interacao.RastrosLivres = true;
    TArgumentos args;
    args.ModoExecucao = "config";
    TfrmTefConfig janela(interacao, args, (pasta / "Quendo.ini").string(), (pasta / "Venda.ini").string());
    janela.show();
    QApplication::processEvents();
    // Several rounds of events let the preview lay out and scroll before it is checked.
    Clicar(janela, "btTestarPosPrinter");
    // The preview scrolls to the latest print once its column has laid out.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    int codigo = 0;
    // A null preview image means no print reached the preview, so nothing is saved.
    if (janela.ImagemPreview().isNull()) {
        std::fprintf(stderr, "nenhuma visualização apareceu\n");
        codigo = 1;
    } else if (!janela.grab().save(QString::fromStdString(saida.string()), "PNG")) {
        codigo = 1;
    }
    fs::remove_all(pasta);
    return codigo;
}

} // namespace

// "config" and "preview" need exactly three arguments. Any other count besides two prints the
// usage and exits 2.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "config")
        return CapturarVendaConfig(argc, argv, fs::absolute(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "preview")
        return CapturarTesteImpressora(argc, argv, fs::absolute(argv[2]));
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s [config|preview] SAIDA.png\n", argv[0]);
        return 2;
    }
    const fs::path saida = fs::absolute(argv[1]);
    const fs::path pasta = fs::temp_directory_path() / ("quendo-captura-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    {
        std::ofstream c(pasta / "cenario.txt");
        // The scenario shows a QR code text during the operation, then a capture step with its
        // prompt. It ends by approving 1999 cents for VENDA1, the amount and identifier the
        // payment below asks for.
        c << "[transaction]\n"
             "during.8055 = 00020101021226880014br.gov.bcb.pix2566qrcode.exemplo.com.br/pix/v2/"
             "cobv/9d36b84fc70b478fb95c12729b90ca25530398654041.005802BR5913LOJA EXEMPLO6009SAO "
             "PAULO62070503***6304ABCD\n"
             "step = capture\n"
             "record = 8055 20\n"
             "rec.szPrompt = LEIA O QR CODE NO APLICATIVO DO BANCO\n"
             "step = 0\n"
             "result.40 = VENDA1\nresult.50 = 42\nresult.53 = PIX\nresult.66 = APROVADA\nresult.67 = 1\n"
             "result.68 = L42\nresult.69 = E42\nresult.37 = 1999\n";
        std::ofstream(pasta / "Quendo.ini") << "[TEF]\r\nGP=1\r\nQRCode=3\r\n[Quendo]\r\nExibirRastro=0\r\n";
    }
    platform::SetEnv("PGWEBLIB_SCENARIO", (pasta / "cenario.txt").string());
    platform::SetEnv("PathPGWebLib", std::string(QUENDO_PGWEB_STANDIN_DIR) + "/completa/libPGWebLib.so");

    QApplication app(argc, argv);
    testsupport::InteracaoRoteirizada interacao;
    interacao.RastrosLivres = true;
    TArgumentos args;
    args.ModoExecucao = "venda";
    TfrmTefConfig janela(interacao, args, (pasta / "Quendo.ini").string(), (pasta / "Venda.ini").string());
    TQuendoApp& nucleo = janela.Nucleo();
    nucleo.OvraTEFAPI1.SetDiretorioTrabalho((pasta / "tef").string());
    janela.show();
    QApplication::processEvents();

    bool tirada = false;
    // The core's own wait handler is kept and called first, so the window has updated before the
    // hook looks for the QR label.
    auto esperar = nucleo.OvraTEFAPI1.QuandoEsperarOperacao;
    nucleo.OvraTEFAPI1.QuandoEsperarOperacao = [&](TOvraTEFAPIOperacaoAPI op, bool& cancelar) {
        esperar(op, cancelar);
        auto* qr = janela.findChild<QLabel*>("imgQRCode");
        // `tirada` limits the capture to the first wait with the label visible. Later waits skip
        // the grab, and a failed save leaves it false so a later wait can try again.
        if (!tirada && qr != nullptr && qr->isVisible()) {
            // Pending events are processed so the label is painted before the window is grabbed.
            QApplication::processEvents();
            tirada = janela.grab().save(QString::fromStdString(saida.string()), "PNG");
        }
    };
    int codigo = 0;
    // The check below reads `tirada` only after the payment call has returned, so by then every
    // wait has already passed through the hook.
    nucleo.Guardado([&] {
        nucleo.AtivarTEF();
        nucleo.OvraTEFAPI1.EfetuarPagamento("VENDA1", platform::Currency::FromCents(1999), tefmpCartao,
                                            {teftcCredito});
    });
    // A QR label that never became visible, or a save that never succeeded, gives exit code 1.
    if (!tirada) {
        std::fprintf(stderr, "nenhum QR code apareceu na tela\n");
        codigo = 1;
    }
    fs::remove_all(pasta);
    return codigo;
}
