/*
 * A tool dialog that edits its own Device: port and baud rate in editable combo boxes, data bits,
 * parity, stop bits and handshaking in lists with no scroll bar, and two flow check boxes. Each
 * operator change is wrapped in a closure and handed to the guardar callback, which runs it
 * against Device. fLendo is raised while the dialog fills its controls from Device, so that
 * filling never writes back. LerDevice runs on every show, and each handshake or flow change
 * re-reads all three flow controls through LerFluxo.
 */
#include "frConfiguraSerial.h"

#include "platform/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace {

QListWidget* Lista(QWidget* pai, const char* nome, const QStringList& itens) {
    auto* l = new QListWidget(pai);
    l->setObjectName(nome);
    l->addItems(itens);
    // Every item shows, with no scroll bar: the frame is the style's, known once polished.
    l->ensurePolished();
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // For example, 4 rows of 20 pixels with a 1-pixel frame give 82 pixels.
    l->setFixedHeight(l->sizeHintForRow(0) * static_cast<int>(itens.size()) + 2 * l->frameWidth());
    return l;
}

void Selecionar(QListWidget* lista, int linha) {
    // A device value with no row, such as an enum value past the list, clears the selection
    // instead of leaving an earlier row selected.
    lista->setCurrentRow(linha >= 0 && linha < lista->count() ? linha : -1);
}

} // namespace

TfrConfiguraSerial::TfrConfiguraSerial(std::function<void(const std::function<void()>&)> guardar,
                                       QWidget* parent)
    : QDialog(parent, Qt::Tool), fGuardar(std::move(guardar)) {
    setObjectName("frConfiguraSerial");
    setWindowTitle("Porta Serial");
    // No smaller than its layout needs, so the lists and their labels never run into each other.
    resize(200, 391);

    fPorta = new QComboBox(this);
    fPorta->setObjectName("cmbPortaSerial");
    fPorta->setEditable(true);
    fPorta->setMaxVisibleItems(10);
    // Only COM1 to COM9 are listed, and the box is editable so that other port names can be typed.
    for (int i = 1; i <= 9; ++i)
        fPorta->addItem(QString("COM%1").arg(i));
    fBaud = new QComboBox(this);
    fBaud->setObjectName("cmbBaudRate");
    fBaud->setEditable(true);
    fBaud->addItems({"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000",
                     "57600", "115200"});
    fData = Lista(this, "cmbDataBits", {"5", "6", "7", "8"});
    fParity = Lista(this, "cmbParity", {"None", "Odd", "Even", "Mark", "Space"});
    fStop = Lista(this, "cmbStopBits", {"1", "1,5", "2"});
    fHandShake = Lista(this, "cmbHandShaking", {"Nenhum", "XON/XOFF", "RTS/CTS", "DTR/DSR"});
    fHardFlow = new QCheckBox("HardFlow", this);
    fHardFlow->setObjectName("chHardFlow");
    fSoftFlow = new QCheckBox("SoftFlow", this);
    fSoftFlow->setObjectName("chSoftFlow");
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->setObjectName("botoes");

    auto* v = new QVBoxLayout(this);
    const auto rotulo = [this](const char* texto, QWidget* controle) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(controle);
        return l;
    };
    v->addWidget(rotulo("&Porta Serial", fPorta));
    v->addWidget(fPorta);
    v->addWidget(rotulo("&Baud rate (Bits por Segundo)", fBaud));
    v->addWidget(fBaud);
    // The four lists two by two, each under its label: one column of them does not fit a screen's
    // dialog without squeezing them.
    auto* listas = new QGridLayout;
    const std::pair<const char*, QListWidget*> rotulosListas[] = {
        {"&Data Bits (Bits de Dados)", fData},
        {"&Parity (Paridade)", fParity},
        {"&Stop Bits (Bits de Parada)", fStop},
        {"&Handshaking (Controle de Fluxo)", fHandShake},
    };
    for (int i = 0; i < 4; ++i) {
        const auto& [texto, lista] = rotulosListas[i];
        // Index 0 goes to (0,0), 1 to (0,1), 2 to (2,0) and 3 to (2,1). Each label takes the even
        // row and its list takes the row below it.
        const int linha = i / 2 * 2, coluna = i % 2;
        listas->addWidget(rotulo(texto, lista), linha, coluna);
        listas->addWidget(lista, linha + 1, coluna, Qt::AlignTop);
    }
    v->addLayout(listas);
    auto* fluxo = new QHBoxLayout;
    fluxo->addWidget(fHardFlow);
    fluxo->addWidget(fSoftFlow);
    v->addLayout(fluxo);
    v->addStretch();
    v->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Every change goes straight into the device.
    const auto mudou = [this](const std::function<void()>& f) {
        // Changes raised while the controls are being filled from Device are dropped here.
        if (!fLendo)
            fGuardar(f);
    };
    connect(fPorta, &QComboBox::currentTextChanged, this,
            [=, this](const QString& t) { mudou([&] { Device.SetPorta(t.toStdString()); }); });
    connect(fBaud, &QComboBox::currentTextChanged, this, [=, this](const QString& t) {
        mudou([&] {
            const auto baud = platform::ParseInt32(t.toStdString());
            // The exception leaves the closure and is left to the guardar callback.
            if (!baud)
                throw std::invalid_argument("'" + t.toStdString() + "' não é um valor inteiro válido");
            Device.SetBaud(*baud);
        });
    });
    connect(fData, &QListWidget::currentRowChanged, this, [=, this](int linha) {
        mudou([&] {
            // Row -1 means the selection was cleared, and the device is not changed.
            if (linha >= 0)
                Device.SetData(fData->item(linha)->text().toInt());
        });
    });
    connect(fParity, &QListWidget::currentRowChanged, this, [=, this](int linha) {
        mudou([&] {
            if (linha >= 0)
                Device.SetParity(static_cast<TOvraSerialParity>(linha));
        });
    });
    connect(fStop, &QListWidget::currentRowChanged, this, [=, this](int linha) {
        mudou([&] {
            if (linha >= 0)
                Device.SetStop(static_cast<TOvraSerialStop>(linha));
        });
    });
    connect(fHandShake, &QListWidget::currentRowChanged, this, [=, this](int linha) {
        mudou([&] {
            if (linha >= 0)
                Device.SetHandShake(static_cast<TOvraHandShake>(linha));
            // Runs after the change, so the controls show the flags the device derived from the
            // new handshake.
            LerFluxo();
        });
    });
    connect(fHardFlow, &QCheckBox::toggled, this, [=, this](bool b) {
        mudou([&] {
            Device.SetHardFlow(b);
            LerFluxo();
        });
    });
    connect(fSoftFlow, &QCheckBox::toggled, this, [=, this](bool b) {
        mudou([&] {
            Device.SetSoftFlow(b);
            LerFluxo();
        });
    });
}

QString TfrConfiguraSerial::PortaTexto() const {
    return fPorta->currentText();
}

void TfrConfiguraSerial::SetPortaTexto(const QString& porta) {
    // The previous flag is saved and restored, so the call also works while a read is under way.
    // Setting the port here never reaches Device.
    const bool lendo = fLendo;
    fLendo = true;
    fPorta->setCurrentText(porta);
    fLendo = lendo;
}

void TfrConfiguraSerial::showEvent(QShowEvent* e) {
    // Runs before the base show, so the controls already hold the device's values when the dialog
    // appears.
    LerDevice();
    QDialog::showEvent(e);
}

void TfrConfiguraSerial::LerDevice() {
    fLendo = true;
    fBaud->setCurrentIndex(fBaud->findText(QString::number(Device.Baud())));
    // A baud rate missing from the list leaves no item selected, and the edit text is cleared too.
    if (fBaud->currentIndex() < 0)
        fBaud->setEditText("");
    const auto dados = fData->findItems(QString::number(Device.Data()), Qt::MatchExactly);
    fData->setCurrentRow(dados.isEmpty() ? -1 : fData->row(dados.front()));
    Selecionar(fParity, static_cast<int>(Device.Parity()));
    Selecionar(fStop, static_cast<int>(Device.Stop()));
    // The flag is lowered before LerFluxo, which saves and restores it by itself.
    fLendo = false;
    LerFluxo();
}

void TfrConfiguraSerial::LerFluxo() {
    // The device keeps handshake and the two flow flags consistent: show what it settled on.
    const bool lendo = fLendo;
    fLendo = true;
    Selecionar(fHandShake, static_cast<int>(Device.HandShake()));
    fHardFlow->setChecked(Device.HardFlow());
    fSoftFlow->setChecked(Device.SoftFlow());
    fLendo = lendo;
}
