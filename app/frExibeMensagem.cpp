/*
 * A modal message whose OK button can count down and accept the dialog by itself. When TempoEspera
 * is positive, showEvent sets a deadline on the program's tick counter and a one-second timer
 * calls Tick. Tick shows the remaining whole thousands of ticks on the button and accepts once
 * fewer than a thousand remain. A mouse press on the dialog or on the message, or a key pressed on
 * the button, stops the count and leaves the dialog open. The height grows by one font line for
 * each carriage return in the message.
 */
#include "frExibeMensagem.h"

#include "platform/Clock.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFormExibeMensagem::TFormExibeMensagem(QWidget* parent) : QDialog(parent) {
    setObjectName("frExibeMensagem");
    setWindowTitle("Mensagem");
    fAlturaBase = 163;
    setFixedSize(515, fAlturaBase);
    fMensagem = new QLabel("Mensagem ao Operador", this);
    fMensagem->setObjectName("lMensagem");
    QFont f = fMensagem->font();
    f.setBold(true);
    fMensagem->setFont(f);
    fMensagem->setAlignment(Qt::AlignCenter);
    fMensagem->setWordWrap(true);
    fMensagem->installEventFilter(this);
    fOK = new QPushButton("OK", this);
    fOK->setObjectName("btOK");
    fOK->setDefault(true);
    fOK->installEventFilter(this);
    connect(fOK, &QPushButton::clicked, this, &QDialog::accept);
    fTimer = new QTimer(this);
    fTimer->setInterval(1000);
    connect(fTimer, &QTimer::timeout, this, &TFormExibeMensagem::Tick);
    auto* v = new QVBoxLayout(this);
    v->addWidget(fMensagem, 1);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(fOK);
    h->addStretch();
    v->addLayout(h);
}

QString TFormExibeMensagem::Mensagem() const {
    return fMensagem->text();
}

void TFormExibeMensagem::SetMensagem(const QString& texto) {
    fMensagem->setText(texto);
    const int n = static_cast<int>(texto.count(QChar('\r')));
    // For example, two '\r' at a 16-pixel line height give 163 + 32 = 195 pixels.
    setFixedSize(515, fAlturaBase + (n > 0 ? n * QFontMetrics(fMensagem->font()).height() : 0));
}

void TFormExibeMensagem::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A zero or negative wait starts no countdown, so the dialog stays open until it is closed.
    if (TempoEspera < 1)
        return;
    fFinalEspera = platform::CurrentClock().Ticks() + static_cast<std::uint64_t>(TempoEspera);
    fTimer->start();
}

void TFormExibeMensagem::Tick() {
    const std::uint64_t agora = platform::CurrentClock().Ticks();
    // The subtraction is guarded because the counter is unsigned. With 2500 ticks left the button
    // reads "OK (2)". With 800 left, s is 0 and the dialog accepts.
    const std::uint64_t s = agora < fFinalEspera ? (fFinalEspera - agora) / 1000 : 0;
    if (s > 0) {
        fOK->setText(QString("OK (%1)").arg(s));
        return;
    }
    fTimer->stop();
    accept();
}

bool TFormExibeMensagem::Contando() const {
    return fTimer->isActive();
}

void TFormExibeMensagem::PararContagem() {
    fTimer->stop();
    fOK->setText("OK");
}

bool TFormExibeMensagem::eventFilter(QObject* o, QEvent* e) {
    if ((o == fMensagem && e->type() == QEvent::MouseButtonPress) ||
        (o == fOK && e->type() == QEvent::KeyPress))
        PararContagem();
    // The event is not consumed, so the key still reaches the button.
    return QDialog::eventFilter(o, e);
}

void TFormExibeMensagem::mousePressEvent(QMouseEvent* e) {
    PararContagem();
    QDialog::mousePressEvent(e);
}
