#include "frIncluirPagamento.h"

#include "ComprovanteVenda.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool TFiltroTeclasValor::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return QObject::eventFilter(o, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    const QString t = k->text();
    return !(t.size() == 1 && t[0] >= QChar('0') && t[0] <= QChar('9'));
}

TFormIncluirPagamento::TFormIncluirPagamento(const QString& valor, QWidget* parent) : QDialog(parent) {
    setObjectName("FormIncluirPagamento");
    setWindowTitle("Incluir Pagamento");
    fForma = new QComboBox(this);
    fForma->setObjectName("cbFormaPagamento");
    for (const auto& f : TabelaFormasPagamento)
        fForma->addItem(QString::fromStdString(std::string(f.Codigo) + " - " + f.Descricao), f.Codigo);
    fForma->setCurrentIndex(2);
    fValor = new QLineEdit(this);
    fValor->setObjectName("edValorPago");
    fValor->setAlignment(Qt::AlignRight);
    fValor->setMaxLength(20);
    fValor->installEventFilter(new TFiltroTeclasValor(fValor));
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
    connect(fForma, &QComboBox::currentIndexChanged, this, [this] { AoDigitar(fValor->text()); });
    fValor->setText(valor);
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
    return fForma->currentIndex() >= 0 ? fForma->currentData().toString().toStdString() : std::string();
}

double TFormIncluirPagamento::Valor() const {
    return ValorDigitado(fValor->text().toStdString()).ToDouble();
}
