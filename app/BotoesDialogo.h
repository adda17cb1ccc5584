#pragma once

// The foot of the TEF dialogs: "Voltar" on the left, then "Cancelar" and "OK" on the right.

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

struct TBotoesDialogo {
    QPushButton* Voltar;
    QPushButton* OK;
    QHBoxLayout* Linha;
};

// "Voltar" closes the dialog with `resultadoVoltar`, "Cancelar" rejects it and "OK" accepts it (the
// dialog's own accept, where it checks the answer first). The row is the caller's to lay out.
inline TBotoesDialogo CriarBotoesDialogo(QDialog* dialogo, int resultadoVoltar) {
    auto* voltar = new QPushButton("Voltar", dialogo);
    voltar->setObjectName("btVoltar");
    auto* cancelar = new QPushButton("Cancelar", dialogo);
    cancelar->setObjectName("btCancelar");
    auto* ok = new QPushButton("&OK", dialogo);
    ok->setObjectName("btOK");
    QObject::connect(voltar, &QPushButton::clicked, dialogo,
                     [dialogo, resultadoVoltar] { dialogo->done(resultadoVoltar); });
    QObject::connect(cancelar, &QPushButton::clicked, dialogo, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialogo, &QDialog::accept);
    auto* linha = new QHBoxLayout;
    linha->addWidget(voltar);
    linha->addStretch();
    linha->addWidget(cancelar);
    linha->addWidget(ok);
    return {voltar, ok, linha};
}
