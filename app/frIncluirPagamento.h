#pragma once

// The add-payment dialog: a payment type and the amount paid, typed as cents.

#include <QDialog>

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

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
