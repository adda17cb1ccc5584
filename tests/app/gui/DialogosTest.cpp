// The menu, field and timed message windows, driven by keys offscreen and found by object name.

#include "app/InteracaoQt.h"
#include "app/frConfiguraSerial.h"
#include "app/frExibeMensagem.h"
#include "app/frIncluirPagamento.h"
#include "app/frMenuTEF.h"
#include "app/frObtemCampo.h"

#include "tests/app/support/CaixaValorTeste.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Looks up a child of type T by its object name; a missing child is recorded as a non-fatal
// failure naming it, and null is still returned, so the test goes on to its next expectation.
template <class T> T* Filho(QWidget& w, const char* nome) {
    T* f = w.findChild<T*>(nome);
    EXPECT_NE(f, nullptr) << nome;
    return f;
}

// Shows the menu without exec(), so the test can send keys to it directly and read its result
// afterwards.
struct Menu {
    TFormMenuTEF janela;
    explicit Menu(const QStringList& opcoes, bool atalhos) {
        janela.SetOpcoes(opcoes);
        janela.UsaTeclasDeAtalho = atalhos;
        janela.show();
    }
    QListWidget* Lista() { return Filho<QListWidget>(janela, "lbOpcoes"); }
};

// With shortcuts on, a digit must choose the option numbered exactly that digit: '1' picks "1 -
// UM" at index 1, not "12 - DOZE" at index 0, even though "12" also starts with 1.
TEST(FormMenuTEF, ADigitChoosesExactlyTheOptionWithThatNumber) {
    const QStringList opcoes = {"12 - DOZE", "1 - UM", "2 - DOIS"};
    struct Caso {
        char tecla;
        int item;
    };
    // A fresh menu for each key, because accepting a key closes the window it was sent to.
    for (const Caso c : {Caso{'1', 1}, Caso{'2', 2}}) {
        Menu m(opcoes, true);
        EXPECT_EQ(m.janela.ItemSelecionado(), 0) << "the first option is selected on show";
        QTest::keyClick(m.Lista(), c.tecla);
        EXPECT_EQ(m.janela.result(), QDialog::Accepted) << c.tecla;
        EXPECT_EQ(m.janela.ItemSelecionado(), c.item) << c.tecla;
    }
    // '7' starts no option, so the window stays open and the selection stays on the first row.
    Menu m(opcoes, true);
    QTest::keyClick(m.Lista(), '7');
    EXPECT_TRUE(m.janela.isVisible()) << "no option numbered 7: nothing chosen";
    EXPECT_EQ(m.janela.ItemSelecionado(), 0);
}

// With shortcuts off, '2' moves the selection to "2 PARCELAS" (row 1) but closes nothing; Return
// then accepts that row.
TEST(FormMenuTEF, WithoutShortcutsADigitOnlyMovesTheSelection) {
    Menu m({"CREDITO", "2 PARCELAS", "DEBITO"}, false);
    QTest::keyClick(m.Lista(), '2');
    EXPECT_TRUE(m.janela.isVisible());
    EXPECT_EQ(m.janela.ItemSelecionado(), 1);
    QTest::keyClick(m.Lista(), Qt::Key_Return);
    EXPECT_EQ(m.janela.result(), QDialog::Accepted);
    EXPECT_EQ(m.janela.ItemSelecionado(), 1);
}

// Voltar ends the window with its own result code, distinct from QDialog::Rejected, which Cancelar
// gives.
TEST(FormMenuTEF, VoltarAndCancelar) {
    Menu voltar({"A"}, false);
    QTest::mouseClick(Filho<QPushButton>(voltar.janela, "btVoltar"), Qt::LeftButton);
    EXPECT_EQ(voltar.janela.result(), TFormMenuTEF::Voltar);
    Menu cancelar({"A"}, false);
    QTest::mouseClick(Filho<QPushButton>(cancelar.janela, "btCancelar"), Qt::LeftButton);
    EXPECT_EQ(cancelar.janela.result(), QDialog::Rejected);
}

// Warnings go through AoAvisar into `avisos`, so a refused OK can be checked without a message box
// opening.
struct Campo {
    TFormObtemCampo janela;
    std::vector<QString> avisos;
    explicit Campo(const TPedidoCampo& p) {
        janela.Configurar(p);
        janela.AoAvisar = [this](const QString& t) { avisos.push_back(t); };
        janela.show();
    }
    QLineEdit* Edit() { return Filho<QLineEdit>(janela, "edtResposta"); }
    void Digitar(const char* texto) { QTest::keyClicks(Edit(), texto); }
};

// Sizes default to 0; as the cases below show, a maximum of 0 leaves the length open.
TPedidoCampo Pedido(const char* mascara, TTipoCampo tipo, int minimo = 0, int maximo = 0,
                    bool ocultar = false) {
    TPedidoCampo p;
    p.Titulo = "CAMPO";
    p.Mascara = mascara;
    p.Tipo = tipo;
    p.TamanhoMinimo = minimo;
    p.TamanhoMaximo = maximo;
    p.Ocultar = ocultar;
    return p;
}

// Each row types raw keys and checks both what the box shows and what the window answers. For
// example, currency "123456" shifts in from the right as cents: it shows "R$ 1.234,56" and answers
// "1234.56" with a dot. The mask "@@/@@" admits four digits, so the fifth, '5', is dropped. A
// hidden string shows asterisks but answers the real text.
TEST(FormObtemCampo, MasksAmountsKindsAndHiddenInput) {
    struct Caso {
        TPedidoCampo pedido;
        const char* digitado;
        const char* exibido;
        const char* resposta;
    };
    const Caso casos[] = {
        {Pedido("@@@@@@@@@,@@", tcoCurrency), "500", "R$ 5,00", "5.00"},
        {Pedido("@@@@@@@@@,@@", tcoCurrency), "123456", "R$ 1.234,56", "1234.56"},
        {Pedido("", tcoDecimal), "123456", "1234,56", "1234.56"},
        {Pedido("@@/@@", tcoNumeric), "12345", "12/34", "1234"}, // the mask sets the limits: 4
        {Pedido("", tcoNumeric, 0, 3), "1a2b34", "123", "123"},
        {Pedido("", tcoAlfa), "ab1c", "ABC", "ABC"},
        {Pedido("", tcoAlfaNum), "a-1", "A1", "A1"},
        {Pedido("", tcoString, 0, 0, true), "s3nha", "*****", "s3nha"},
        {Pedido("", tcoCurrency, 0, 4), "12345", "R$ 12,34", "12.34"}, // 4 + the decimal point
    };
    for (const auto& c : casos) {
        Campo f(c.pedido);
        f.Digitar(c.digitado);
        EXPECT_EQ(f.Edit()->displayText().toStdString(), c.exibido) << c.digitado;
        EXPECT_EQ(f.janela.Resposta().toStdString(), c.resposta) << c.digitado;
    }
}

// A minimum of 4 with two digits typed: Enter is swallowed silently, while the OK button raises
// the minimum-size warning. Typing two more digits lets Enter accept.
TEST(FormObtemCampo, LimitsRefuseOKAndSwallowEnter) {
    Campo f(Pedido("", tcoNumeric, 4, 0));
    f.Digitar("12");
    QTest::keyClick(f.Edit(), Qt::Key_Return);
    EXPECT_TRUE(f.janela.isVisible()) << "Enter below the minimum is swallowed";
    EXPECT_TRUE(f.avisos.empty());
    QTest::mouseClick(Filho<QPushButton>(f.janela, "btOK"), Qt::LeftButton);
    EXPECT_TRUE(f.janela.isVisible());
    ASSERT_EQ(f.avisos.size(), 1u);
    EXPECT_EQ(f.avisos[0].toStdString(), "O Tamanho Mínimo para este campo e: 4");
    f.Digitar("34");
    QTest::keyClick(f.Edit(), Qt::Key_Return);
    EXPECT_EQ(f.janela.result(), QDialog::Accepted);

    // A maximum is also checked against an initial value that already breaks it. Cancelar ignores
    // every limit.
    TPedidoCampo p = Pedido("", tcoString, 0, 3);
    p.ValorInicial = "12345"; // longer than the maximum from the start
    Campo longo(p);
    QTest::mouseClick(Filho<QPushButton>(longo.janela, "btOK"), Qt::LeftButton);
    ASSERT_EQ(longo.avisos.size(), 1u);
    EXPECT_EQ(longo.avisos[0].toStdString(), "O Tamanho Maximo para este campo e: 3");
    QTest::mouseClick(Filho<QPushButton>(longo.janela, "btCancelar"), Qt::LeftButton);
    EXPECT_EQ(longo.janela.result(), QDialog::Rejected) << "leaving without OK is never refused";
}

// A read-only field ignores typing, answers its initial value on OK and hides Voltar.
TEST(FormObtemCampo, AReadOnlyFieldAnswersItsInitialValue) {
    TPedidoCampo p = Pedido("", tcoString);
    p.SomenteLeitura = true;
    p.ValorInicial = "VALOR ATUAL";
    Campo f(p);
    f.Digitar("xyz");
    QTest::mouseClick(Filho<QPushButton>(f.janela, "btOK"), Qt::LeftButton);
    EXPECT_EQ(f.janela.result(), QDialog::Accepted);
    EXPECT_EQ(f.janela.Resposta().toStdString(), "VALOR ATUAL");
    EXPECT_FALSE(Filho<QPushButton>(f.janela, "btVoltar")->isVisible());
}

// Types into the modal field window that is about to open, then presses Enter.
void DigitarNoProximoCampo(const char* texto) {
    QTimer::singleShot(0, [texto] {
        auto* janela = qobject_cast<TFormObtemCampo*>(QApplication::activeModalWidget());
        ASSERT_NE(janela, nullptr);
        auto* edit = janela->findChild<QLineEdit*>("edtResposta");
        QTest::keyClicks(edit, texto);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// Two asks in a row, with "1243" differing from "1234" only in order, so any text kept from the
// first window would show up in the second answer.
TEST(FormObtemCampo, TypingTwiceOpensAFreshWindowWithTheSecondTitle) {
    TInteracaoQt interacao;
    TPedidoCampo p = Pedido("", tcoNumeric, 0, 0, true);
    p.Titulo = "DIGITE A SENHA";
    std::string primeira, segunda;
    DigitarNoProximoCampo("1234");
    EXPECT_EQ(interacao.PerguntarCampo(p, primeira), TResultadoDialogo::OK);
    p.Titulo = "REDIGITE A SENHA";
    DigitarNoProximoCampo("1243");
    EXPECT_EQ(interacao.PerguntarCampo(p, segunda), TResultadoDialogo::OK);
    EXPECT_EQ(primeira, "1234");
    EXPECT_EQ(segunda, "1243") << "nothing of the first typing is left in the second window";
}

// The window times itself from the test clock, which Dormir moves forward. The button shows whole
// seconds left: 5000 ms shows "OK (5)", and after 3500 ms the 1500 left show "OK (1)". Once the
// full 5000 ms have passed, Tick accepts the window and hides it.
TEST(FormExibeMensagem, CountsDownOnItsButtonAndClosesItself) {
    testsupport::FixedClock relogio{platform::TDateTime{}};
    TFormExibeMensagem janela;
    janela.SetMensagem("APROVADA");
    janela.TempoEspera = 5000;
    janela.show();
    auto* ok = Filho<QPushButton>(janela, "btOK");
    ASSERT_TRUE(janela.Contando());
    janela.Tick();
    EXPECT_EQ(ok->text().toStdString(), "OK (5)");
    relogio.Dormir(3500);
    janela.Tick();
    EXPECT_EQ(ok->text().toStdString(), "OK (1)");
    relogio.Dormir(1500);
    janela.Tick();
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_FALSE(janela.isVisible());
}

// A wait of 0 never starts a countdown.
TEST(FormExibeMensagem, WithoutATimeOrAfterAClickItWaitsForOK) {
    testsupport::FixedClock relogio{platform::TDateTime{}};
    TFormExibeMensagem semTempo;
    semTempo.TempoEspera = 0;
    semTempo.show();
    EXPECT_FALSE(semTempo.Contando());

    // A carriage return in the message adds a line, so the window grows past the height of one
    // line. Clicking the message stops the count and restores the plain "OK", and even 10 s later
    // the window is still open.
    TFormExibeMensagem clicada;
    clicada.SetMensagem("LINHA 1\rLINHA 2");
    clicada.TempoEspera = 5000;
    clicada.show();
    const int altura = clicada.height();
    EXPECT_GT(altura, 163) << "one carriage return grows the window by a line";
    clicada.Tick();
    QTest::mouseClick(Filho<QLabel>(clicada, "lMensagem"), Qt::LeftButton);
    EXPECT_FALSE(clicada.Contando());
    EXPECT_EQ(Filho<QPushButton>(clicada, "btOK")->text().toStdString(), "OK");
    relogio.Dormir(10000);
    EXPECT_TRUE(clicada.isVisible());
}

} // namespace

namespace {

// A negative amount due is offered as a positive payment: "-100,00" opens as "100,00". Five
// backspaces from the end leave "0,00" and disable Gravar. Typing "x7-,5" lets in only 7 and 5,
// each shifting in at the right, which gives "0,75". Row 3 of the seven forms answers code "04".
TEST(FormIncluirPagamento, OpensOnCreditWithTheAmountDueAndSavesOnlyAPositiveAmount) {
    TFormIncluirPagamento janela("-100,00");
    janela.show();
    auto* forma = Filho<QComboBox>(janela, "cbFormaPagamento");
    auto* valor = Filho<QLineEdit>(janela, "edValorPago");
    auto* gravar = Filho<QPushButton>(janela, "btGravar");
    ASSERT_EQ(forma->count(), 7);
    EXPECT_EQ(forma->itemText(0).toStdString(), "01 - Dinheiro");
    EXPECT_EQ(forma->itemText(6).toStdString(), "99 - Outros");
    EXPECT_EQ(forma->currentText().toStdString(), "03 - Cartão de Crédito");
    EXPECT_EQ(valor->text().toStdString(), "100,00") << "the change's digits, read as cents";
    EXPECT_TRUE(gravar->isEnabled());

    valor->setFocus();
    valor->end(false);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(valor, Qt::Key_Backspace);
    EXPECT_EQ(valor->text().toStdString(), "0,00");
    EXPECT_FALSE(gravar->isEnabled()) << "nothing to pay";
    QTest::keyClicks(valor, "x7-,5");
    EXPECT_EQ(valor->text().toStdString(), "0,75") << "only digits get in";
    EXPECT_TRUE(gravar->isEnabled());
    forma->setCurrentIndex(3);
    QTest::mouseClick(gravar, Qt::LeftButton);
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_EQ(janela.Codigo(), "04");
    EXPECT_DOUBLE_EQ(janela.Valor(), 0.75);
}

// Whatever spot in the box the helper clicks, the same keys must end in 12.0.
TEST(FormIncluirPagamento, DigitsShiftInAtTheRightWhereverTheBoxWasClicked) {
    for (const auto& clique : testsupport::CliquesNaCaixa()) {
        TFormIncluirPagamento janela("0,00");
        janela.show();
        ASSERT_NO_FATAL_FAILURE(
            testsupport::DigitarClicando(*Filho<QLineEdit>(janela, "edValorPago"), clique));
        EXPECT_DOUBLE_EQ(janela.Valor(), 12.0) << clique.onde;
    }
}

// The window runs each change through the given function; this one catches exceptions into
// `erros`, so a refused edit is reported rather than thrown out of a Qt signal.
TEST(ConfiguraSerial, ShowsTheDeviceAndWritesEveryChangeBackKeepingFlowConsistent) {
    std::vector<std::string> erros;
    TfrConfiguraSerial janela([&](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            erros.push_back(e.what());
        }
    });
    // 250000 is not in the rate list, so the combo box selects nothing; XON/XOFF checks SoftFlow.
    janela.Device.SetBaud(250000);
    janela.Device.SetData(7);
    janela.Device.SetParity(static_cast<TOvraSerialParity>(2));
    janela.Device.SetHandShake(hsXON_XOFF);
    janela.show();
    auto* baud = Filho<QComboBox>(janela, "cmbBaudRate");
    EXPECT_EQ(baud->currentIndex(), -1) << "a rate outside the list selects nothing";
    EXPECT_EQ(Filho<QListWidget>(janela, "cmbDataBits")->currentItem()->text().toStdString(), "7");
    EXPECT_EQ(Filho<QListWidget>(janela, "cmbParity")->currentRow(), 2);
    EXPECT_EQ(Filho<QListWidget>(janela, "cmbHandShaking")->currentRow(), static_cast<int>(hsXON_XOFF));
    EXPECT_TRUE(Filho<QCheckBox>(janela, "chSoftFlow")->isChecked());

    baud->setCurrentIndex(baud->findText("9600"));
    EXPECT_EQ(janela.Device.Baud(), 9600);
    // HardFlow means RTS/CTS: the handshake follows, and SoftFlow goes off.
    Filho<QCheckBox>(janela, "chHardFlow")->click();
    EXPECT_EQ(janela.Device.HandShake(), hsRTS_CTS);
    EXPECT_EQ(Filho<QListWidget>(janela, "cmbHandShaking")->currentRow(), static_cast<int>(hsRTS_CTS));
    EXPECT_FALSE(Filho<QCheckBox>(janela, "chSoftFlow")->isChecked());
    // Row 0 of the handshake list turns HardFlow off again, since the flag follows the list.
    Filho<QListWidget>(janela, "cmbHandShaking")->setCurrentRow(0);
    EXPECT_FALSE(Filho<QCheckBox>(janela, "chHardFlow")->isChecked());

    // A rate that is not a number is refused and only reported.
    baud->setEditText("rápido");
    // The bad rate is reported once, with its text, and the device keeps the previous 9600.
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_NE(erros[0].find("rápido"), std::string::npos);
    EXPECT_EQ(janela.Device.Baud(), 9600);
}

// Collects every visible label and control in window coordinates. It checks that each lies inside
// the window, that no two overlap, and that no label is narrower than its size hint. It then
// checks that each list shows all of its rows within its viewport, without scrolling.
TEST(ConfiguraSerial, AtItsDefaultSizeNothingOverlapsAndEveryListShowsAllItsItems) {
    TfrConfiguraSerial janela([](const std::function<void()>& f) { f(); });
    janela.show();
    // Every label and control, where it is in the window.
    std::vector<std::pair<QWidget*, QRect>> controles;
    for (QWidget* w : janela.findChildren<QWidget*>())
        if (w->isVisible() &&
            (qobject_cast<QLabel*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w) ||
             qobject_cast<QCheckBox*>(w) || qobject_cast<QDialogButtonBox*>(w)))
            controles.emplace_back(w, QRect(w->mapTo(&janela, QPoint(0, 0)), w->size()));
    // The expected count is fixed, so a control added to or lost from the window fails here before
    // any overlap is checked.
    ASSERT_EQ(controles.size(), 15u) << "six labels, two boxes, four lists, two flags, the buttons";
    const auto nome = [](QWidget* w) {
        return w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                         : w->objectName().toStdString();
    };
    for (const auto& [w, onde] : controles) {
        EXPECT_TRUE(janela.rect().contains(onde)) << nome(w) << " lies outside the window";
        for (const auto& [outro, ondeOutro] : controles) {
            if (outro != w) {
                EXPECT_FALSE(onde.intersects(ondeOutro)) << nome(w) << " overlaps " << nome(outro);
            }
        }
        if (const auto* rotulo = qobject_cast<QLabel*>(w)) {
            EXPECT_GE(rotulo->width(), rotulo->sizeHint().width())
                << rotulo->text().toStdString() << " is cut";
        }
    }
    for (const char* nome : {"cmbDataBits", "cmbParity", "cmbStopBits", "cmbHandShaking"}) {
        auto* lista = Filho<QListWidget>(janela, nome);
        for (int i = 0; i < lista->count(); ++i) {
            EXPECT_TRUE(lista->viewport()->rect().contains(lista->visualItemRect(lista->item(i))))
                << nome << ": \"" << lista->item(i)->text().toStdString() << "\" is hidden";
        }
    }
}

} // namespace
