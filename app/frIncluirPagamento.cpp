/*
 * The add-payment dialog, together with the amount-box key filter that ConfigurarCaixaValor
 * installs on any line edit. The filter lets through only single digits, plain Backspace, Enter
 * and Esc. It moves the caret to the end before each of them and blocks every middle-button mouse
 * event. The dialog rewrites the box after each change through ValorDigitado and FormatarValor, so
 * the digits shift in as cents. Gravar is enabled only when the amount is positive and a type is
 * selected. Codigo and Valor read those two choices back.
 */
#include "frIncluirPagamento.h"

#include "ComprovanteVenda.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

bool TFiltroTeclasValor::eventFilter(QObject* o, QEvent* e) {
    // Null when the filter sits on a widget that is not a line edit. The key rules still apply,
    // only the caret is left alone.
    auto* caixa = qobject_cast<QLineEdit*>(o);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The middle button pastes the selection where it clicks.
        return static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton;
    case QEvent::KeyPress:
        break;
    default:
        return QObject::eventFilter(o, e);
    }
    const auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Passed on so that Enter reaches the default button and Esc closes the dialog.
        return false;
    default:
        break;
    }
    const QString t = k->text();
    const bool digito = t.size() == 1 && t[0] >= QChar('0') && t[0] <= QChar('9');
    // Ctrl+Backspace would take a whole group of digits.
    const bool apagar = k->key() == Qt::Key_Backspace && !(k->modifiers() & Qt::ControlModifier);
    // Everything else is swallowed, including Delete, arrow keys, letters and the paste shortcut.
    if (!digito && !apagar)
        return true;
    // The amount is its digits read as cents: a digit typed anywhere but at the end, or a digit
    // taken from anywhere but the end, would multiply or cut it. Whatever was clicked or selected,
    // the key works at the end.
    if (caixa != nullptr) {
        caixa->deselect();
        caixa->end(false);
    }
    return false;
}

void ConfigurarCaixaValor(QLineEdit* caixa) {
    caixa->setAlignment(Qt::AlignRight);
    // The filter is a child of the box, so it is deleted together with the box.
    caixa->installEventFilter(new TFiltroTeclasValor(caixa));
    caixa->setContextMenuPolicy(Qt::NoContextMenu);
    caixa->setAcceptDrops(false);
}

TFormIncluirPagamento::TFormIncluirPagamento(const QString& valor, QWidget* parent) : QDialog(parent) {
    setObjectName("FormIncluirPagamento");
    setWindowTitle("Incluir Pagamento");
    fForma = new QComboBox(this);
    fForma->setObjectName("cbFormaPagamento");
    for (const auto& f : TabelaFormasPagamento)
        fForma->addItem(QString::fromStdString(std::string(f.Codigo) + " - " + f.Descricao), f.Codigo);
    // Starts on the table's third payment type.
    fForma->setCurrentIndex(2);
    fValor = new QLineEdit(this);
    fValor->setObjectName("edValorPago");
    fValor->setMaxLength(20);
    ConfigurarCaixaValor(fValor);
    fGravar = new QPushButton("Gravar", this);
    fGravar->setObjectName("btGravar");
    fGravar->setDefault(true);
    auto* cancelar = new QPushButton("Cancelar", this);
    cancelar->setObjectName("btCancelar");

    auto* form = new QFormLayout;
    form->addRow("Forma de Pagamento", fForma);
    form->addRow("Valor Pago", fValor);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(fGravar);
    botoes->addWidget(cancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(botoes);

    connect(fGravar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(fValor, &QLineEdit::textChanged, this, &TFormIncluirPagamento::AoDigitar);
    // Changing the type re-evaluates Gravar, because the amount alone does not decide it.
    connect(fForma, &QComboBox::currentIndexChanged, this, [this] { AoDigitar(fValor->text()); });
    fValor->setText(valor);
    // Called directly because setText emits no textChanged when the text does not change, for
    // example with an empty amount.
    AoDigitar(fValor->text());
    setFixedSize(sizeHint());
}

void TFormIncluirPagamento::AoDigitar(const QString& texto) {
    const Currency valor = ValorDigitado(texto.toStdString());
    const QString mostrado = QString::fromStdString(FormatarValor(valor));
    if (mostrado != texto) {
        // Digits shift in from the right: the caret stays at the end.
        const QSignalBlocker bloqueio(fValor);
        fValor->setText(mostrado);
        fValor->setCursorPosition(static_cast<int>(mostrado.size()));
    }
    fGravar->setEnabled(valor > Currency() && fForma->currentIndex() >= 0);
}

std::string TFormIncluirPagamento::Codigo() const {
    // The data is the code string stored with each item when the list was filled.
    return fForma->currentIndex() >= 0 ? fForma->currentData().toString().toStdString() : std::string();
}

double TFormIncluirPagamento::Valor() const {
    return ValorDigitado(fValor->text().toStdString()).ToDouble();
}
