#pragma once

// The serial settings dialog: it edits its own device, which keeps handshake and flow control
// consistent, and hands the settings back only on OK.

#include "device/OvraDevice.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;

class TfrConfiguraSerial : public QDialog {
    Q_OBJECT
public:
    // `guardar` runs every change, so an error (a baud rate that is not a number) is only logged.
    explicit TfrConfiguraSerial(std::function<void(const std::function<void()>&)> guardar,
                                QWidget* parent = nullptr);

    TOvraDevice Device;
    QString PortaTexto() const;
    void SetPortaTexto(const QString& porta);
    // Selects what `Device` holds.
    void LerDevice();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void LerFluxo();

    std::function<void(const std::function<void()>&)> fGuardar;
    QComboBox *fPorta, *fBaud;
    QListWidget *fData, *fParity, *fStop, *fHandShake;
    QCheckBox *fHardFlow, *fSoftFlow;
    bool fLendo = false;
};
