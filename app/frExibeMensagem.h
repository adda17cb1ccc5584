#pragma once

// The timed message window: a message with an OK button that counts down and closes by itself.

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;

class TFormExibeMensagem : public QDialog {
    Q_OBJECT
public:
    explicit TFormExibeMensagem(QWidget* parent = nullptr);

    QString Mensagem() const;
    void SetMensagem(const QString& texto);
    std::int32_t TempoEspera = 0;

    // One tick of the countdown (the timer calls it every second).
    void Tick();
    bool Contando() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void PararContagem();

    QLabel* fMensagem;
    QPushButton* fOK;
    QTimer* fTimer;
    std::uint64_t fFinalEspera = 0; // on the program's tick counter
    int fAlturaBase;
};
