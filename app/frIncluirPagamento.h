#pragma once

// The add-payment dialog: a payment type and the amount paid, typed as cents.

#include <QDialog>

#include <string>

class QComboBox;
class QEvent;
class QLineEdit;
class QPushButton;

// An amount box takes only digits, backspace, Enter and Esc: the digits shift in as cents.
class TFiltroTeclasValor : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Makes `caixa` an amount box: digits go in at the right and Backspace takes the last one, wherever
// the mouse left the caret; nothing is pasted or dropped into it.
void ConfigurarCaixaValor(QLineEdit* caixa);

class TFormIncluirPagamento : public QDialog {
    Q_OBJECT
public:
    // `valor`: the amount the value box starts with (its digits are read as cents).
    explicit TFormIncluirPagamento(const QString& valor, QWidget* parent = nullptr);

    // The selected type's code ("03"), empty when none is selected.
    std::string Codigo() const;
    double Valor() const;

private:
    void AoDigitar(const QString& texto);

    QComboBox* fForma;
    QLineEdit* fValor;
    QPushButton* fGravar;
};
