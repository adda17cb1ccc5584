#pragma once

#include "OvraDeviceClass.h"
#include "OvraWinUSBDevice.h"
#include "platform/ByteReceiver.h"

#include <string>
#include <vector>

// A USB printer: "USB:" + its display name ("USB:Epson, TM-T20"), "USB" alone for the first one
// found, or its interface path ("\\?\usb#vid_04b8&pid_0e03#1-2:1.0").
class TOvraDeviceWinUSB : public TOvraDeviceClass {
public:
    explicit TOvraDeviceWinUSB(TOvraDevice* AOwner);

    std::string ClassName() const override { return "TOvraDeviceWinUSB"; }

    int GetTimeOutMilissegundos() override;
    void SetTimeOutMilissegundos(int AValue) override;
    void Conectar(const std::string& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    int BytesParaLer() override;
    void EnviaString(const std::string& AString) override;
    std::string LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) override;
    std::uint8_t LeByte(int ATimeOutMilissegundos) override;
    void Limpar() override;

    // "USB:" + the display name of each USB printer present.
    void AcharPortasUSB(std::vector<std::string>& AStringList);

    TOvraWinUSBDevice& WinUSB() { return fsWinUSB; }

private:
    TOvraWinUSBDevice fsWinUSB;
    platform::ByteReceiver fsRecebido;
};
