/*
 * A TEF option menu: a title, an option list in a large bold font, a side text panel and OK and
 * Voltar buttons built by CriarBotoesDialogo. A double-click on an option accepts the dialog. When
 * UsaTeclasDeAtalho is set, a digit key accepts the option whose text starts with that digit
 * followed by " - ". Each show moves the focus to the list and selects its first row. The side
 * panel shows only when it holds text at that moment.
 */
#include "frMenuTEF.h"

#include "BotoesDialogo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormMenuTEF::TFormMenuTEF(QWidget* parent) : QDialog(parent) {
    setObjectName("frMenuTEF");
    setWindowTitle("Selecione uma opção");
    resize(624, 400);
    fTitulo = new QLabel(this);
    fTitulo->setObjectName("pTitulo");
    fTitulo->setFixedHeight(50);
    fTitulo->setAlignment(Qt::AlignCenter);
    fTitulo->setWordWrap(true);
    fOpcoes = new QListWidget(this);
    fOpcoes->setObjectName("lbOpcoes");
    fOpcoes->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont f = fOpcoes->font();
    f.setBold(true);
    f.setPixelSize(19);
    fOpcoes->setFont(f);
    fOpcoes->installEventFilter(this);
    connect(fOpcoes, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    fLateral = new QPlainTextEdit(this);
    fLateral->setObjectName("mOpcao");
    fLateral->setReadOnly(true);
    fLateral->hide();
    // The Voltar button is kept so that SetExibirVoltar can hide or show it later.
    const TBotoesDialogo botoes = CriarBotoesDialogo(this, Voltar);
    fVoltar = botoes.Voltar;
    botoes.OK->setDefault(true);
    auto* v = new QVBoxLayout(this);
    v->addWidget(fTitulo);
    auto* meio = new QHBoxLayout;
    meio->addWidget(fOpcoes, 1);
    meio->addWidget(fLateral, 1);
    v->addLayout(meio, 1);
    v->addLayout(botoes.Linha);
}

void TFormMenuTEF::SetTitulo(const QString& titulo) {
    fTitulo->setText(titulo);
}

void TFormMenuTEF::SetOpcoes(const QStringList& opcoes) {
    fOpcoes->clear();
    fOpcoes->addItems(opcoes);
    for (int i = 0; i < fOpcoes->count(); ++i)
        fOpcoes->item(i)->setSizeHint(QSize(0, 24));
}

int TFormMenuTEF::ItemSelecionado() const {
    return fOpcoes->currentRow();
}

void TFormMenuTEF::SetItemSelecionado(int item) {
    fOpcoes->setCurrentRow(item);
}

void TFormMenuTEF::SetExibirVoltar(bool exibir) {
    fVoltar->setVisible(exibir);
}

void TFormMenuTEF::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    fOpcoes->setFocus();
    // Each show moves the selection to row 0, which replaces any row chosen through
    // SetItemSelecionado before the dialog was shown.
    if (fOpcoes->count() > 0)
        fOpcoes->setCurrentRow(0);
    fLateral->setVisible(!fLateral->toPlainText().isEmpty());
}

bool TFormMenuTEF::eventFilter(QObject* o, QEvent* e) {
    if (o == fOpcoes && e->type() == QEvent::KeyPress && UsaTeclasDeAtalho) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        // Only a single character is matched, so options numbered 10 and above cannot be picked by
        // key.
        if (t.size() == 1 && t[0].isDigit()) {
            // A digit chooses exactly the option numbered so: "1" never picks "12 - ...".
            const QString prefixo = t + " - ";
            for (int i = 0; i < fOpcoes->count(); ++i)
                if (fOpcoes->item(i)->text().startsWith(prefixo)) {
                    fOpcoes->setCurrentRow(i);
                    accept();
                    break;
                }
            // The digit is consumed even when no option matches, and the dialog then stays open.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
