#pragma once

// The field window: a title, one answer box with the kind's key filter, mask or amount format,
// limits and hidden input, and "Voltar", "Cancelar" and "OK".

#include "Interacao.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormObtemCampo : public QDialog {
    Q_OBJECT
public:
    static constexpr int Voltar = 2;

    explicit TFormObtemCampo(QWidget* parent = nullptr);

    // Sets every property from the request.
    void Configurar(const TPedidoCampo& pedido);

    void SetTitulo(const QString& titulo);
    QString Resposta() const;
    void SetResposta(const QString& resposta);
    QString Mascara() const { return fMascara; }
    void SetMascara(const QString& mascara);
    void SetOcultar(bool ocultar);
    int TamanhoMinimo = 0;
    int TamanhoMaximo = 0;
    TTipoCampo TipoCampo = tcoString;
    void SetSomenteLeitura(bool somenteLeitura);
    void SetExibirVoltar(bool exibir);

    // How the window tells the operator that a limit was not met (a message box by default).
    std::function<void(const QString&)> AoAvisar;

    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void AoMudar();
    void Avisar(const QString& texto);

    QLabel* fTitulo;
    QLineEdit* fResposta;
    QPushButton* fVoltar;
    QString fMascara;
    bool fFormatando = false;
    int fAlturaBase;
};
