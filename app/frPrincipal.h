#pragma once

// The main window: the narrow column of messages, PIN pad, print-out and log in every mode, and
// the configuration and operation pages that "config" widens the window to show. Thin: the logic is
// TQuendoApp's; the window shows what it says and hands every event to it, guarded.

#include "QuendoApp.h"

#include <QIcon>
#include <QImage>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;

class TfrmTefConfig : public QWidget, public TTelaPrincipal {
    Q_OBJECT
public:
    TfrmTefConfig(TInteracao& interacao, const TArgumentos& argumentos,
                  const std::string& arquivoConfiguracao, const std::string& arquivoVenda,
                  platform::MainThreadHandOff* despacho = nullptr, QWidget* parent = nullptr);
    ~TfrmTefConfig() override;

    TQuendoApp& Nucleo() { return *fNucleo; }
    // The QR code as drawn: one picture element per module.
    const QImage& ImagemQRCode() const { return fImagemQRCode; }
    // The preview of the paper as drawn, one picture element per printer dot; null while there is none.
    const QImage& ImagemPreview() const { return fImagemPreview; }

    // TTelaPrincipal
    void AdicionarLinhaLog(const std::string& linha) override;
    void ExibirMensagens(const std::string& operador, const std::string& cliente) override;
    void ExibirQRCode(const TMatrizQRCode& matriz) override;
    void OcultarQRCode() override;
    void ExibirImpressao(const std::string& texto) override;
    void AtualizarBotaoOperacao(TTipoBotaoOperacao tipo) override;
    void ProcessarMensagens() override;
    void Fechar() override;
    void ExibirStatusVenda(const TEstadoTelaVenda& estado) override;
    void ExibirCabecalhoVenda(const std::string& numOperacao, const std::string& valorInicial) override;
    void ExibirTotaisVenda(const TTotaisTelaVenda& totais) override;
    void ExibirPagamentos(const std::vector<TLinhaPagamento>& linhas) override;
    void LimparImpressao() override;
    void ExibirPreview(const preview::TOvraPreviewImagem& imagem) override;
    void FocarValorInicial() override;
    void FocarPagamentos() override;
    void ExibirSimularErroDoctoFiscal(bool marcado) override;
    void ExibirEnviarImpressora(bool marcado) override;

    // The configuration page mirrors the record: each setting of the table that names a control, by
    // the control's kind (a combo box's position, or its text for a text setting; a box's text; a
    // tick; a number).
    void ConfigParaControles();
    void ControlesParaConfig();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Guardar(const std::function<void()>& f);
    void AoMostrar();
    // The columns' places for the window's size.
    void Dispor();
    // Centred on its screen's free area, and never off its top or left edge.
    void Posicionar();
    // The window manager's frame around the window (none before it is shown).
    QMargins Moldura() const;
    QWidget* CriarColunaEsquerda();
    QWidget* CriarPaginaConfiguracao();
    QWidget* CriarBarraStatus();
    QWidget* CriarColunaPreview();
    QWidget* CriarPaginaOperacao();
    QLineEdit* CaixaValor(QWidget* pai, const char* nome, TCampoValor campo);
    void TrocarPagina();
    QIcon IconePagina(bool configuracao) const;
    void ProcurarPortas();
    void AbrirSerial();
    void AbrirArquivoLog();
    // The control a setting names; an error when the page has none of that name.
    QWidget* ControleDoAjuste(const TAjusteConfiguracao& ajuste) const;

    QWidget* fEsquerda = nullptr;
    QLabel* fMsgOperador = nullptr;
    QLabel* fMsgCliente = nullptr;
    QGroupBox* fPainelOperador = nullptr;
    QGroupBox* fPainelCliente = nullptr;
    QWidget* fAreaMensagens = nullptr;
    QLabel* fQRCode = nullptr;
    QLabel* fPinPad = nullptr;
    QLabel* fCaptionImpressao = nullptr;
    QPlainTextEdit* fImpressao = nullptr;
    QPlainTextEdit* fLog = nullptr;
    QWidget* fColunaPreview = nullptr;
    QScrollArea* fRolagemPreview = nullptr;
    QLabel* fPreview = nullptr;
    QPushButton* fBotaoOperacao = nullptr;
    QWidget* fDireita = nullptr;
    QTabWidget* fPaginas = nullptr;
    QTimer* fTimer = nullptr;
    QWidget* fBarraStatus = nullptr;
    QLabel* fStatusVenda = nullptr;
    QLabel* fNumOperacao = nullptr;
    QPushButton* fTrocarPagina = nullptr;
    QWidget *fValores = nullptr, *fGrupoPagamentos = nullptr;
    QLineEdit *edValorInicial = nullptr, *edDesconto = nullptr, *edAcrescimo = nullptr,
              *edTotalOperacao = nullptr, *edTotalPago = nullptr, *edTroco = nullptr;
    QPushButton *btPagamentos = nullptr, *btAdministrativo = nullptr, *btSolicitaCPF = nullptr,
                *btImprimir = nullptr;
    QCheckBox *cbSimularErroNoDoctoFiscal = nullptr, *cbEnviarImpressora = nullptr;
    QTableWidget* sgPagamentos = nullptr;

    QComboBox *cbxGP, *cbxQRCode, *cbxImpressaoViaCliente, *cbxTransacaoPendente,
        *cbxTransacaoPendenteInicializacao, *cbxModelo, *cbxPorta, *cbxPagCodigo;
    QLineEdit *edLog, *edRazaoSocial, *edRegistro, *edAplicacao, *edVersao, *edEstabRazaoSocial, *edEstabCNPJ;
    QCheckBox *cbAutoAtendimento, *cbImprimirViaReduzida, *cbConfirmarAutomaticamente, *cbSuportaDesconto,
        *cbSuportaSaque, *cbExibirRastro;
    QSpinBox *seColunas, *seEspLinhas, *seLinhasPular;

    QImage fImagemQRCode;
    QImage fImagemPreview;
    bool fMostrada = false;
    // "config": the preview's column and the pages are inside the window.
    bool fLarga = false;
    std::unique_ptr<TQuendoApp> fNucleo;
};
