#pragma once

// The menu window: a title, a list of options and "Voltar", "Cancelar" and "OK".

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TFormMenuTEF : public QDialog {
    Q_OBJECT
public:
    // The result of "Voltar".
    static constexpr int Voltar = 2;

    explicit TFormMenuTEF(QWidget* parent = nullptr);

    void SetTitulo(const QString& titulo);
    void SetOpcoes(const QStringList& opcoes);
    int ItemSelecionado() const;
    void SetItemSelecionado(int item);
    bool UsaTeclasDeAtalho = false;
    void SetExibirVoltar(bool exibir);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLabel* fTitulo;
    QListWidget* fOpcoes;
    QPlainTextEdit* fLateral;
    QPushButton* fVoltar;
};
