// The main window per mode, its QR panel (the drawn picture decodes back to the text) and Esc.

#include "app/frPrincipal.h"

#include "platform/Environment.h"
#include "tests/app/support/InteracaoRoteirizada.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Builds one main window for a test, in a folder of its own. Members are built in declaration
// order and destroyed in reverse, so the folder and the scripted interaction exist before the
// window and outlive it.
struct Janela {
    testsupport::TempDir pasta;
    testsupport::InteracaoRoteirizada interacao;
    std::unique_ptr<TfrmTefConfig> janela;

    // `preparar` sets the folder up before the window reads it.
    explicit Janela(const std::string& modo, QScreen* tela = nullptr,
                    const std::function<void(testsupport::TempDir&)>& preparar = nullptr) {
        // Runs before the window is built, so files written here, such as a broken Quendo.ini, are
        // the ones its constructor reads.
        if (preparar)
            preparar(pasta);
        // Unset before construction, so a value of kVariavelRastro left in the test process's
        // environment cannot reach the window.
        platform::UnsetEnv(kVariavelRastro);
        interacao.RastrosLivres = true;
        TArgumentos args;
        args.ModoExecucao = modo;
        // Both INI paths lie inside the temporary folder, so each window starts from files that no
        // other test has touched.
        janela = std::make_unique<TfrmTefConfig>(interacao, args, pasta.file("Quendo.ini"),
                                                 pasta.file("Venda.ini"));
        // With a screen given, the window moves to that screen's top-left corner before it shows,
        // so its size is judged against that screen; with null, Qt places it.
        if (tela != nullptr) {
            janela->setScreen(tela);
            janela->move(tela->geometry().topLeft());
        }
        janela->show();
        // The show step runs right after the window is on screen.
        QCoreApplication::processEvents();
    }
    // Finds a descendant by object name. A missing name records a non-fatal failure that names it
    // and still returns nullptr, so the output says which control was absent before any
    // dereference fails.
    template <class T> T* Filho(const char* nome) {
        T* f = janela->findChild<T*>(nome);
        EXPECT_NE(f, nullptr) << nome;
        return f;
    }
    // Tests that drive the window by hand stop this timer first, so it does not fire in the middle
    // of their steps.
    QTimer* Timer() { return Filho<QTimer>("tmrParaExecutarOpcaoDaDllAposShow"); }
};

// Builds one window per mode and checks its width, the fixed height of 611, which areas show,
// whether the timer is armed and the last traced call. Only "config" is wide; every other mode,
// including an unknown one, keeps the 340-wide column.
TEST(JanelaPrincipal, TheLayoutOfEachMode) {
    struct Caso {
        const char* modo;
        int largura;
        bool paginas, impressao, timer, preview;
    };
    // "config" is widened by the preview's column, between the print-out area and the pages, and by
    // the room the payments grid needs to show its columns whole.
    const Caso casos[] = {
        {"config", 1486, true, true, false, true},
        {"ativar", 340, true, false, true, false},
        {"admin", 340, true, true, true, false},
        {"Venda", 340, false, true, false, false}, // unknown: the idle narrow window
    };
    // Each iteration builds a new window and folder and destroys them when it ends, so no mode
    // sees files or state left by another.
    for (const auto& c : casos) {
        Janela j(c.modo);
        EXPECT_EQ(j.janela->width(), c.largura) << c.modo;
        EXPECT_EQ(j.janela->height(), 611) << c.modo;
        EXPECT_GE(j.Filho<QWidget>("pDireita")->x(), 340) << "the pages lie right of the narrow column";
        // isHidden reads the widget's own hidden flag, while isVisible is also false when an
        // ancestor is hidden, so each area is judged by itself.
        EXPECT_EQ(!j.Filho<QTabWidget>("pgPrincipal")->isHidden(), c.paginas) << c.modo;
        EXPECT_EQ(!j.Filho<QPlainTextEdit>("mImpressao")->isHidden(), c.impressao) << c.modo;
        EXPECT_EQ(!j.Filho<QWidget>("pPreview")->isHidden(), c.preview) << c.modo;
        // Only when the preview shows: the pages must start right of its right edge, so the two
        // never overlap.
        if (c.preview) {
            EXPECT_GT(j.Filho<QWidget>("pDireita")->x(), j.Filho<QWidget>("pPreview")->geometry().right());
        }
        // The timer is armed only in "ativar" and "admin", but its interval is 300 ms in every
        // mode.
        EXPECT_EQ(j.Timer()->isActive(), c.timer) << c.modo;
        EXPECT_EQ(j.Timer()->interval(), 300);
        j.Timer()->stop();
        EXPECT_EQ(j.janela->windowTitle().toStdString(), "Brelvo TEF API");
        // The mode trace must be the last recorded call, e.g. "rastro: Modo de execução: admin"
        // for the admin case; any call recorded after it during show would fail this.
        EXPECT_EQ(j.interacao.Chamadas.back(), std::string("rastro: Modo de execução: ") + c.modo);
    }
}

// The screen of the tests' desktop with this size (MainQt.cpp lays out two).
QScreen* Tela(QSize tamanho) {
    // Matches on the screen's size alone, so 1600x1000 and 1366x768 find the two offscreen
    // screens; on a desktop with no screen of that size it returns nullptr.
    for (QScreen* t : QGuiApplication::screens())
        if (t->geometry().size() == tamanho)
            return t;
    return nullptr;
}

// Whether the control shows whole inside its window.
::testing::AssertionResult Inteiro(QWidget* w) {
    // Maps the widget's origin into its top-level window to get its rectangle in window
    // coordinates. It passes only when the widget is visible and that rectangle lies inside the
    // window's rect; the failure message gives name, position, size and the window's size.
    const QRect onde(w->mapTo(w->window(), QPoint()), w->size());
    if (w->isVisible() && w->window()->rect().contains(onde))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << w->objectName().toStdString() << " at " << onde.x() << "," << onde.y() << " " << onde.width()
           << "x" << onde.height() << (w->isVisible() ? "" : " (hidden)") << ", the window "
           << w->window()->width() << "x" << w->window()->height();
}

TEST(JanelaPrincipal, TheConfigWindowFitsItsScreenWholeAndCanBeResized) {
    // At 1600 there is room for the natural width of 1486, which the window keeps; at 1366 there
    // is not, so the window takes the screen's whole available width and the case's width is 0.
    const struct {
        QSize tela;
        int largura; // the window's, or 0: as wide as the screen allows
    } casos[] = {{{1600, 1000}, 1486}, {{1366, 768}, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.tela.width()) + "x" + std::to_string(c.tela.height()));
        QScreen* tela = Tela(c.tela);
        // Fatal, since every later check needs the screen; it fails when the tests run on a
        // desktop without it.
        ASSERT_NE(tela, nullptr) << "the widget tests' desktop has this screen";
        Janela j("config", tela);
        // A second pass runs events that the show left queued, so the geometry read next is the
        // settled one.
        QCoreApplication::processEvents();
        QWidget& w = *j.janela;
        const QRect livre = tela->availableGeometry();
        const QRect moldura = w.frameGeometry();
        // frameGeometry includes the window frame and availableGeometry excludes the screen's
        // reserved areas, so the whole window, frame included, must fit the usable space.
        EXPECT_TRUE(livre.contains(moldura)) << "the window at " << moldura.x() << "," << moldura.y() << " "
                                             << moldura.width() << "x" << moldura.height();
        if (c.largura != 0)
            EXPECT_EQ(w.width(), c.largura);
        else
            EXPECT_EQ(moldura.width(), livre.width());
        EXPECT_EQ(w.height(), 611);
        // Minimum below maximum in each direction is what lets the user resize; equal bounds would
        // fix the size.
        EXPECT_LT(w.minimumWidth(), w.maximumWidth()) << "it can be resized";
        EXPECT_LT(w.minimumHeight(), w.maximumHeight()) << "it can be resized";

        // Both groups of the configuration page, their buttons and the page switch.
        for (const char* nome : {"cbxGP", "edEstabCNPJ", "cbxPorta", "btSerial", "btProcuraImpressoras",
                                 "btTestarPosPrinter", "btSalvarParametros", "btLerParametros", "btTestarTEF",
                                 "btMudarPagina", "btLimparLog", "mLog", "lSite"})
            EXPECT_TRUE(Inteiro(j.Filho<QWidget>(nome)));
        // The preview must be whole and must end left of where the pages start.
        auto* preview = j.Filho<QWidget>("pPreview");
        EXPECT_TRUE(Inteiro(preview)) << "the preview narrows before anything else";
        EXPECT_LT(preview->geometry().right(), j.Filho<QWidget>("pDireita")->x());
        // The operation page's grid, whole, its columns as wide as designed.
        j.Filho<QTabWidget>("pgPrincipal")->setCurrentIndex(1);
        // Index 1 is the operation page; processing events lays its grid out before it is
        // measured.
        QCoreApplication::processEvents();
        auto* grade = j.Filho<QTableWidget>("sgPagamentos");
        EXPECT_TRUE(Inteiro(grade));
        // The designed widths of the seven grid columns, checked one by one, with the failure
        // message naming the column.
        const int larguras[] = {35, 150, 100, 110, 110, 100, 140};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(grade->columnWidth(i), larguras[i]) << i;
        // Prints the viewport width and the header's total length to the run's output; no check
        // uses them.
        std::printf("grade viewport %d header %d\n", grade->viewport()->width(),
                    grade->horizontalHeader()->length());
        for (const char* nome : {"edValorInicial", "edTroco", "btPagamentos", "btLimparImpressao"})
            EXPECT_TRUE(Inteiro(j.Filho<QWidget>(nome)));

        // Narrowed as far as it goes, the preview folds away and the pages stay whole.
        w.resize(w.minimumWidth(), w.height() + 100);
        // Lets the layout react to the resize before the preview and the controls are checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(preview->isVisible());
        EXPECT_TRUE(Inteiro(grade));
        EXPECT_TRUE(Inteiro(j.Filho<QWidget>("btPagamentos")));
        EXPECT_TRUE(Inteiro(j.Filho<QWidget>("mLog")));
    }
}

// Each combo box lists its enumeration's names in enumeration order, so an item's index is the
// enumeration value; the save test relies on this when it expects Config.GP to equal the chosen
// index. Defaults checked: model index 1, code page pc850.
TEST(JanelaPrincipal, TheComboBoxesListTheEnumerationNames) {
    Janela j("config");
    auto* gp = j.Filho<QComboBox>("cbxGP");
    ASSERT_EQ(gp->count(), 3);
    EXPECT_EQ(gp->itemText(2).toStdString(), "tefApiCliSiTEF");
    auto* modelo = j.Filho<QComboBox>("cbxModelo");
    ASSERT_EQ(modelo->count(), 14);
    EXPECT_EQ(modelo->itemText(0).toStdString(), "ppTexto");
    EXPECT_EQ(modelo->itemText(13).toStdString(), "ppExterno");
    EXPECT_EQ(modelo->currentIndex(), 1);
    auto* pagina = j.Filho<QComboBox>("cbxPagCodigo");
    ASSERT_EQ(pagina->count(), 7);
    EXPECT_EQ(pagina->itemText(6).toStdString(), "pc1252");
    EXPECT_EQ(pagina->currentText().toStdString(), "pc850");
}

// "venda" is not a known mode, so this is the narrow window. A QR code shown beside a customer
// message must fit inside the 340-wide column, and the drawn picture must read back as the exact
// text that was sent.
TEST(JanelaPrincipal, TheQRPanelShowsInTheNarrowWindowBesideTheMessagesAndDecodesBack) {
    Janela j("venda");
    // Stopped first so the timer does not act while events are fed in by hand.
    j.Timer()->stop();
    TQuendoApp& app = j.janela->Nucleo();
    // A customer message goes first, so the test can check that the message area stays on screen
    // once the QR code appears.
    app.Eventos().OvraTEFAPI1QuandoExibirMensagem("LEIA O QR CODE", telaCliente, -1);
    // The text carries non-ASCII letters, so reading it back also checks how the characters were
    // encoded.
    const std::string texto = "00020126580014br.gov.bcb.pix0136pagamento-ção-19,99";
    app.Eventos().OvraTEFAPI1QuandoExibirQRCode(texto);
    auto* qr = j.Filho<QLabel>("imgQRCode");
    EXPECT_TRUE(qr->isVisible());
    EXPECT_TRUE(j.Filho<QWidget>("pMensagens")->isVisible()) << "the messages stay on screen";
    EXPECT_TRUE(j.Filho<QWidget>("pMensagemCliente")->isVisible());
    EXPECT_FALSE(j.Filho<QWidget>("pMensagemOperador")->isVisible());
    EXPECT_FALSE(j.Filho<QPlainTextEdit>("mImpressao")->isVisible());
    // The label's top-right corner, mapped into window coordinates, must lie between 0 and 340,
    // the narrow window's width.
    EXPECT_GE(qr->mapTo(j.janela.get(), QPoint(qr->width(), 0)).x(), 0);
    EXPECT_LE(qr->mapTo(j.janela.get(), QPoint(qr->width(), 0)).x(), 340) << "inside the narrow window";

    // What is on screen, read back by a reader.
    const QImage tela = qr->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    // grab renders the label as drawn. Converting to 8-bit gray gives one byte per pixel, the
    // layout ImageFormat::Lum expects, and bytesPerLine passes the row stride so that any padding
    // at row ends is skipped.
    const auto lido =
        ZXing::ReadBarcode(ZXing::ImageView(tela.constBits(), tela.width(), tela.height(),
                                            ZXing::ImageFormat::Lum, static_cast<int>(tela.bytesPerLine())));
    // Fatal, so bytes are never taken from a failed read.
    ASSERT_TRUE(lido.isValid());
    // Raw bytes rather than decoded text, so the leading mark and the encoding are compared
    // exactly as they were drawn.
    const std::string bytes(lido.bytes().begin(), lido.bytes().end());
    EXPECT_EQ(bytes, "\xEF\xBB\xBF" + texto) << "UTF-8 after a byte-order mark";
    // The picture must use error correction level L.
    EXPECT_EQ(lido.ecLevel(), "L");
    // One picture element per module, quiet zone of two.
    const QImage& modulos = j.janela->ImagemQRCode();
    for (int i = 0; i < modulos.width(); ++i)
        for (int k : {0, 1})
            ASSERT_EQ(modulos.pixel(i, k) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(modulos.pixel(2, 2) & 0xFFFFFF, 0u) << "the finder pattern starts after the quiet zone";

    // An empty text hides the code and brings back the print-out area that it had displaced.
    app.Eventos().OvraTEFAPI1QuandoExibirQRCode("");
    EXPECT_FALSE(qr->isVisible());
    EXPECT_TRUE(j.Filho<QPlainTextEdit>("mImpressao")->isVisible());
}

// Esc acts only while the operation button shows. Before any wait the button is hidden and Esc
// leaves CanceladoPeloOperador false; once a PIN pad wait shows the button as "ESC - Cancelar",
// Esc sets it.
TEST(JanelaPrincipal, EscClicksTheOperationButtonOnlyWhenItShows) {
    Janela j("venda");
    j.Timer()->stop();
    TQuendoApp& app = j.janela->Nucleo();
    auto* botao = j.Filho<QPushButton>("btOperacao");
    EXPECT_FALSE(botao->isVisible());
    QTest::keyClick(j.janela.get(), Qt::Key_Escape);
    EXPECT_FALSE(app.Eventos().CanceladoPeloOperador());
    bool cancelar = false;
    app.Eventos().OvraTEFAPI1QuandoEsperarOperacao(opapiPinPad, cancelar);
    EXPECT_TRUE(botao->isVisible());
    EXPECT_EQ(botao->text().toStdString(), "ESC - Cancelar");
    QTest::keyClick(j.janela.get(), Qt::Key_Escape);
    EXPECT_TRUE(app.Eventos().CanceladoPeloOperador());
}

// Saves four edited controls, changes one, then reads back. GP, port and checkbox come from the
// file, while the software-house name comes back as its fixed value instead of the text that was
// typed.
TEST(JanelaPrincipal, TheConfigurationPageSavesAndReadsBackWithTheSoftwareHouseRestored) {
    Janela j("config");
    j.Filho<QLineEdit>("edRazaoSocial")->setText("Outra Casa");
    j.Filho<QComboBox>("cbxGP")->setCurrentIndex(1);
    j.Filho<QComboBox>("cbxPorta")->setCurrentText("/dev/usb/lp0");
    j.Filho<QCheckBox>("cbConfirmarAutomaticamente")->setChecked(false);
    QTest::mouseClick(j.Filho<QPushButton>("btSalvarParametros"), Qt::LeftButton);
    // Changed after saving, so the value read back can only have come from the file.
    j.Filho<QComboBox>("cbxGP")->setCurrentIndex(0);
    QTest::mouseClick(j.Filho<QPushButton>("btLerParametros"), Qt::LeftButton);
    EXPECT_EQ(j.Filho<QComboBox>("cbxGP")->currentText().toStdString(), "tefApiPayGoWeb");
    EXPECT_EQ(j.Filho<QComboBox>("cbxPorta")->currentText().toStdString(), "/dev/usb/lp0");
    EXPECT_FALSE(j.Filho<QCheckBox>("cbConfirmarAutomaticamente")->isChecked());
    EXPECT_EQ(j.Filho<QLineEdit>("edRazaoSocial")->text().toStdString(), "Brelvo Sistemas");
    // Index 1 of cbxGP must be value 1 in the window's record.
    EXPECT_EQ(j.janela->Nucleo().Config.GP, 1) << "the record mirrors the page";
}

// Every setting the page shows has a control of its own, and the page gives back what it was shown.
TEST(JanelaPrincipal, EverySettingShowsInItsOwnControlAndComesBackFromIt) {
    // Pushes one record into the controls with ConfigParaControles, then pulls it back with
    // ControlesParaConfig. This checks that each setting lands in its own control and that the
    // round trip rebuilds the whole record.
    Janela j("config");
    TQuendoConfiguracao& c = j.janela->Nucleo().Config;
    TQuendoConfiguracao mostrada;
    mostrada.GP = 2;
    mostrada.QRCode = 4;
    mostrada.Log = "C:\\logs\\tef.log";
    mostrada.ImpressaoViaCliente = 1;
    mostrada.TransacaoPendente = 2;
    mostrada.TransacaoPendenteInicializacao = 0;
    mostrada.AutoAtendimento = mostrada.ImprimirViaReduzida = mostrada.SuportaDesconto =
        mostrada.SuportaSaque = true;
    mostrada.ConfirmarAutomaticamente = false;
    mostrada.ExibirRastro = false;
    mostrada.SwHouseRazaoSocial = "Outra Casa";
    mostrada.SwHouseCNPJ = "1";
    mostrada.AplicacaoNome = "X";
    mostrada.AplicacaoVersao = "9";
    mostrada.EstabelecimentoRazaoSocial = "Padaria São João";
    mostrada.EstabelecimentoCNPJ = "12345678000195";
    mostrada.PosPrinterModelo = 13;
    mostrada.PosPrinterPorta = "TCP:10.0.0.5:9100";
    mostrada.PaginaDeCodigo = 6;
    mostrada.Colunas = 48;
    mostrada.EspacoLinhas = 30;
    mostrada.LinhasEntreCupons = 7;
    // c is a reference to the window's own record, so this replaces what the window holds before
    // the controls are filled from it.
    c = mostrada;
    j.janela->ConfigParaControles();

    // For combo boxes the expected index equals the record's number; e.g. PosPrinterModelo 13
    // selects item 13.
    const std::pair<const char*, int> indices[] = {{"cbxGP", 2},
                                                   {"cbxQRCode", 4},
                                                   {"cbxImpressaoViaCliente", 1},
                                                   {"cbxTransacaoPendente", 2},
                                                   {"cbxTransacaoPendenteInicializacao", 0},
                                                   {"cbxModelo", 13},
                                                   {"cbxPagCodigo", 6}};
    for (const auto& [nome, indice] : indices)
        EXPECT_EQ(j.Filho<QComboBox>(nome)->currentIndex(), indice) << nome;
    const std::pair<const char*, const char*> textos[] = {{"edLog", "C:\\logs\\tef.log"},
                                                          {"edRazaoSocial", "Outra Casa"},
                                                          {"edRegistro", "1"},
                                                          {"edAplicacao", "X"},
                                                          {"edVersao", "9"},
                                                          {"edEstabRazaoSocial", "Padaria São João"},
                                                          {"edEstabCNPJ", "12345678000195"}};
    for (const auto& [nome, texto] : textos)
        EXPECT_EQ(j.Filho<QLineEdit>(nome)->text().toStdString(), texto) << nome;
    EXPECT_EQ(j.Filho<QComboBox>("cbxPorta")->currentText().toStdString(), "TCP:10.0.0.5:9100");
    const std::pair<const char*, bool> marcas[] = {
        {"cbAutoAtendimento", true}, {"cbImprimirViaReduzida", true}, {"cbConfirmarAutomaticamente", false},
        {"cbSuportaDesconto", true}, {"cbSuportaSaque", true},        {"cbExibirRastro", false}};
    for (const auto& [nome, marcada] : marcas)
        EXPECT_EQ(j.Filho<QCheckBox>(nome)->isChecked(), marcada) << nome;
    const std::pair<const char*, int> numeros[] = {
        {"seColunas", 48}, {"seEspLinhas", 30}, {"seLinhasPular", 7}};
    for (const auto& [nome, numero] : numeros)
        EXPECT_EQ(j.Filho<QSpinBox>(nome)->value(), numero) << nome;

    // The record starts over; the settings without a control on the page keep what it holds.
    c = TQuendoConfiguracao{};
    // Set alike on both records because no control brings them back. ControlesParaConfig must fill
    // every other field of the emptied record, and EXPECT_EQ then compares the records whole.
    c.ParamsString = mostrada.ParamsString = "BAUD=9600";
    c.Desassistido = mostrada.Desassistido = true;
    j.janela->ControlesParaConfig();
    EXPECT_EQ(c, mostrada);
}

// A failure inside a button slot must end up in the log area. The click returns normally, and mLog
// holds the failing step's name and a line of asterisks.
TEST(JanelaPrincipal, ErrorsInSlotsReachTheLogAreaNotQt) {
    Janela j("config");
    j.Filho<QComboBox>("cbxPorta")->setCurrentText("x");
    // A configuration file that cannot be written: a folder in its place.
    std::filesystem::create_directory(j.pasta.file("Quendo.ini"));
    QTest::mouseClick(j.Filho<QPushButton>("btSalvarParametros"), Qt::LeftButton);
    const std::string log = j.Filho<QPlainTextEdit>("mLog")->toPlainText().toStdString();
    EXPECT_NE(log.find("- GravarConfiguracao"), std::string::npos);
    EXPECT_NE(log.find("***************"), std::string::npos) << log;
}

// A configuration that cannot be used does not stop "config": the screen opens, so the operator
// can mend it, and says why in an error box and in the log area.
TEST(JanelaPrincipal, ConfigOpensEvenWhenTheConfigurationCannotBeUsedAndSaysWhy) {
    // Each case spoils Quendo.ini before the window is built and names the reason expected in both
    // the error box and the log area.
    struct Caso {
        const char* nome;
        std::function<void(testsupport::TempDir&)> preparar;
        const char* motivo;
    };
    const Caso casos[] = {
        {"a bad ParamsString",
         [](testsupport::TempDir& p) {
             // Lines end in CR LF; the reader rejects the STOP value with the message the case
             // expects.
             std::ofstream(p.file("Quendo.ini")) << "[PosPrinter]\r\nParamsString=STOP=3\r\n";
         },
         "Valor inválido para STOP: 3"},
        {"a folder", [](testsupport::TempDir& p) { std::filesystem::create_directory(p.file("Quendo.ini")); },
         "Is a directory"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Held in a unique_ptr so that construction itself can sit inside ASSERT_NO_THROW; a throw
        // from the constructor fails the case.
        std::unique_ptr<Janela> j;
        ASSERT_NO_THROW(j = std::make_unique<Janela>("config", nullptr, c.preparar));
        // A width above 1000 means the config layout, against the 340 of every other mode.
        EXPECT_GT(j->janela->width(), 1000) << "the configuration page opened, wide";
        const auto erros = j->interacao.ChamadasDo("erro");
        // Exactly one error box, which must hold the fixed heading and the case's reason; the same
        // reason must also reach mLog.
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_NE(erros[0].find("Erro na configuração:\n"), std::string::npos) << erros[0];
        EXPECT_NE(erros[0].find(c.motivo), std::string::npos) << erros[0];
        const std::string log = j->Filho<QPlainTextEdit>("mLog")->toPlainText().toStdString();
        EXPECT_NE(log.find(c.motivo), std::string::npos) << log;
    }
}

} // namespace
