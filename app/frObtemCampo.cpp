/*
 * Asks the operator for one value in a fixed-width dialog. Configurar copies a request's title,
 * limits, initial text, hiding, mask, kind, read-only state and Voltar visibility into the window,
 * and showEvent then seeds amount kinds and derives limits from the mask. Each typed key passes
 * through eventFilter, which filters the character for the kind and enforces the maximum before
 * inserting it; the resulting textChanged drives AoMudar, which reformats the whole text as an
 * amount or through the mask, with fFormatando keeping that from re-entering itself. Resposta
 * strips the formatting, and accept checks its length against the limits before closing.
 */
#include "frObtemCampo.h"

#include "BotoesDialogo.h"
#include "Campo.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// The base height of 170 fits a one-line title, and SetTitulo grows the window from it. OK is made
// not auto-default, and Enter in the answer box is taken by eventFilter, which checks the minimum
// before accepting.
TFormObtemCampo::TFormObtemCampo(QWidget* parent) : QDialog(parent) {
    setObjectName("frObtemCampo");
    setWindowTitle("Entre com a Informação");
    fAlturaBase = 170;
    setFixedSize(422, fAlturaBase);
    fTitulo = new QLabel(this);
    fTitulo->setObjectName("lTitulo");
    fTitulo->setAlignment(Qt::AlignCenter);
    fTitulo->setWordWrap(true);
    fTitulo->setMinimumHeight(56);
    fResposta = new QLineEdit(this);
    fResposta->setObjectName("edtResposta");
    QFont f = fResposta->font();
    f.setPixelSize(19);
    fResposta->setFont(f);
    // Hidden input shows "*" for every character, whatever the style's own choice.
    fResposta->setStyleSheet("lineedit-password-character: 42;");
    // The filter sees key presses before the line edit does, so it can refuse or replace each
    // character.
    fResposta->installEventFilter(this);
    // Every text change, typed or set by code, goes to AoMudar, which does nothing while
    // fFormatando is set.
    connect(fResposta, &QLineEdit::textChanged, this, [this] { AoMudar(); });
    const TBotoesDialogo botoes = CriarBotoesDialogo(this, Voltar);
    fVoltar = botoes.Voltar;
    botoes.OK->setAutoDefault(false);
    auto* v = new QVBoxLayout(this);
    v->addWidget(fTitulo);
    v->addWidget(fResposta);
    v->addLayout(botoes.Linha);
}

// SetResposta runs before the mask and kind are set, and it blocks AoMudar, so the initial value
// is stored exactly as given, without formatting.
void TFormObtemCampo::Configurar(const TPedidoCampo& p) {
    SetTitulo(QString::fromStdString(p.Titulo));
    TamanhoMaximo = p.TamanhoMaximo;
    TamanhoMinimo = p.TamanhoMinimo;
    SetResposta(QString::fromStdString(p.ValorInicial));
    SetOcultar(p.Ocultar);
    SetMascara(QString::fromStdString(p.Mascara));
    TipoCampo = p.Tipo;
    SetSomenteLeitura(p.SomenteLeitura);
    SetExibirVoltar(p.ExibirVoltar);
}

void TFormObtemCampo::SetTitulo(const QString& titulo) {
    fTitulo->setText(titulo);
    // Each carriage return counts as one extra title line: a title with two '\r' adds twice the
    // font's line height to the 170 base.
    const int n = static_cast<int>(titulo.count(QChar('\r')));
    setFixedSize(422, fAlturaBase + (n > 0 ? n * QFontMetrics(fTitulo->font()).height() : 0));
}

void TFormObtemCampo::SetResposta(const QString& resposta) {
    // fFormatando keeps AoMudar from reformatting the text set here.
    fFormatando = true;
    fResposta->setText(resposta);
    fFormatando = false;
}

void TFormObtemCampo::SetMascara(const QString& mascara) {
    // The mask is kept in the internal form returned by MascaraInterna, and Resposta, showEvent
    // and AoMudar all read that form.
    const QString interna = QString::fromStdString(MascaraInterna(mascara.toStdString()));
    if (interna != fMascara)
        fMascara = interna;
}

void TFormObtemCampo::SetOcultar(bool ocultar) {
    fResposta->setEchoMode(ocultar ? QLineEdit::Password : QLineEdit::Normal);
}

void TFormObtemCampo::SetSomenteLeitura(bool somenteLeitura) {
    fResposta->setReadOnly(somenteLeitura);
}

void TFormObtemCampo::SetExibirVoltar(bool exibir) {
    fVoltar->setVisible(exibir);
}

// Amount kinds return the amount through RespostaValor, a masked answer comes back with the mask's
// characters removed, and anything else is returned as typed. The limits in accept and eventFilter
// are measured on this result, not on the displayed text.
QString TFormObtemCampo::Resposta() const {
    const std::string t = fResposta->text().toStdString();
    if (TipoCampo == tcoCurrency || TipoCampo == tcoDecimal)
        return QString::fromStdString(RespostaValor(t));
    if (!fMascara.isEmpty())
        return QString::fromStdString(RemoverMascara(t, fMascara.toStdString()));
    return fResposta->text();
}

void TFormObtemCampo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Amount kinds always start from a shown zero, "R$ 0,00" or "0,00", whatever initial value
    // Configurar set, with the cursor at the end where digits enter.
    if (TipoCampo == tcoCurrency || TipoCampo == tcoDecimal) {
        SetResposta(TipoCampo == tcoCurrency ? "R$ 0,00" : "0,00");
        fResposta->end(false);
        if (TamanhoMaximo > 0)
            ++TamanhoMaximo; // room for the decimal point of the answer
    } else if (!fMascara.isEmpty()) {
        // A mask without explicit limits sets both limits to its count of '*': a mask with 11
        // stars then needs exactly 11 characters.
        const int n = static_cast<int>(fMascara.count(QChar('*')));
        if (TamanhoMaximo == 0)
            TamanhoMaximo = n;
        if (TamanhoMinimo == 0)
            TamanhoMinimo = n;
    }
    fResposta->deselect();
    fResposta->setFocus();
}

// Returns early for text set by SetResposta or by AoMudar's own setText, which would otherwise
// come back through textChanged and recurse.
void TFormObtemCampo::AoMudar() {
    if (fFormatando)
        return;
    fFormatando = true;
    const std::string t = fResposta->text().toStdString();
    if (TipoCampo == tcoCurrency || TipoCampo == tcoDecimal) {
        // FormatarValorDigitado rebuilds the whole text, and the cursor goes to the end, so digits
        // always enter on the right.
        fResposta->setText(QString::fromStdString(FormatarValorDigitado(t, TipoCampo)));
        fResposta->end(false);
    } else if (!fMascara.isEmpty()) {
        const std::string m = fMascara.toStdString();
        // Removing and then reapplying the mask puts each typed character in the next free
        // position, wherever the cursor was.
        const std::string semMascara = RemoverMascara(t, m);
        fResposta->setText(QString::fromStdString(AplicarMascara(semMascara, m)));
        fResposta->end(false);
    }
    fFormatando = false;
}

bool TFormObtemCampo::eventFilter(QObject* o, QEvent* e) {
    // Only key presses in the answer box are handled here; everything else goes on to QDialog.
    if (o != fResposta || e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int tecla = k->key();
    // Enter below the minimum is swallowed with no message. At or above the minimum, accept runs,
    // and it still checks the maximum and may warn.
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        if (TamanhoMinimo > 0 && Resposta().size() < TamanhoMinimo)
            return true;
        accept();
        return true;
    }
    // Backspace, Escape and keys without a printable character keep their usual effect on the line
    // edit and the dialog.
    if (tecla == Qt::Key_Backspace || tecla == Qt::Key_Escape || k->text().isEmpty() ||
        !k->text()[0].isPrint())
        return QDialog::eventFilter(o, e);
    // A read-only answer swallows printable keys.
    if (fResposta->isReadOnly())
        return true;
    // FiltrarCaractere may refuse the character or return a replacement, which is inserted instead
    // of the key's own text. With a maximum of 4, a key is dropped once Resposta already has 4
    // characters.
    const auto aceito = FiltrarCaractere(k->text()[0].unicode(), TipoCampo);
    if (!aceito || (TamanhoMaximo > 0 && Resposta().size() >= TamanhoMaximo))
        return true;
    fResposta->insert(QString(QChar(static_cast<char16_t>(*aceito))));
    return true;
}

// AoAvisar, when set, replaces the message box.
void TFormObtemCampo::Avisar(const QString& texto) {
    if (AoAvisar)
        AoAvisar(texto);
    else
        QMessageBox::information(this, windowTitle(), texto);
}

// A limit of zero is not checked. On failure the dialog stays open with focus back on the answer:
// for example, TamanhoMinimo 4 with the answer "12" gives the minimum warning.
void TFormObtemCampo::accept() {
    const int n = static_cast<int>(Resposta().size());
    if (TamanhoMinimo > 0 && n < TamanhoMinimo) {
        Avisar(QString("O Tamanho Mínimo para este campo e: %1").arg(TamanhoMinimo));
        fResposta->setFocus();
        return;
    }
    if (TamanhoMaximo > 0 && n > TamanhoMaximo) {
        Avisar(QString("O Tamanho Maximo para este campo e: %1").arg(TamanhoMaximo));
        fResposta->setFocus();
        return;
    }
    QDialog::accept();
}
