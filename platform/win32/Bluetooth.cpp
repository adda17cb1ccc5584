// Bluetooth printers on Windows: not driven by this build yet. The paired devices would come from
// the Bluetooth API (BluetoothFindFirstDevice) and the link would be a Winsock RFCOMM socket
// (AF_BTH, the serial port service's class id); until then the service answers as absent — a
// printer search lists no Bluetooth printer — and a connection fails with a clear reason. A printer
// paired in the system's settings also gets a COM port, which prints through the serial port.

#include "platform/Bluetooth.h"

namespace platform {

namespace {

// The one failure: the operation has no implementation on this system.
class CategoriaBluetooth : public std::error_category {
public:
    const char* name() const noexcept override { return "bluetooth"; }
    std::string message(int) const override { return "não suportado neste sistema"; }
    bool equivalent(int, const std::error_condition& condicao) const noexcept override {
        return condicao == std::errc::not_supported;
    }
};

std::error_code NaoSuportado() {
    static const CategoriaBluetooth categoria;
    return {1, categoria};
}

[[noreturn]] void ServicoAusente() {
    throw PlatformError("cannot reach Bluetooth: " + NaoSuportado().message(), NaoSuportado());
}

} // namespace

bool BluetoothAdapter::Permitido() {
    return true;
}

bool BluetoothAdapter::Ligar() {
    ServicoAusente();
}

std::vector<BluetoothDevice> BluetoothAdapter::Dispositivos() {
    ServicoAusente();
}

BluetoothSocket::BluetoothSocket()
    : fRecebido([this](int ms) { return Chegou(ms); },
                [this](int) { Falhar("read from", std::make_error_code(std::errc::timed_out)); }) {}

BluetoothSocket::~BluetoothSocket() = default;

void BluetoothSocket::Falhar(const std::string& acao, std::error_code codigo) {
    throw PlatformError("cannot " + acao + " " + fDestino + ": " + codigo.message(), codigo);
}

bool BluetoothSocket::IsConnected() const {
    return false;
}

void BluetoothSocket::Adopt(int, const std::string& nome) {
    fDestino = nome;
    Falhar("adopt a link to", NaoSuportado());
}

void BluetoothSocket::Connect(const std::string& endereco) {
    std::error_code erro;
    Connect(endereco, erro);
    if (erro)
        Falhar("connect to", erro);
}

void BluetoothSocket::Connect(const std::string& endereco, std::error_code& erro) {
    fDestino = endereco;
    erro = NaoSuportado();
}

std::string BluetoothSocket::Chegou(int) {
    Falhar("read from", NaoSuportado());
}

void BluetoothSocket::Send(std::string_view) {
    Falhar("send to", std::make_error_code(std::errc::not_connected));
}

std::string BluetoothSocket::RecvPacket(int) {
    Falhar("read from", std::make_error_code(std::errc::not_connected));
}

std::string BluetoothSocket::RecvExact(std::size_t, int) {
    Falhar("read from", std::make_error_code(std::errc::not_connected));
}

std::string BluetoothSocket::RecvUntil(std::string_view, int) {
    Falhar("read from", std::make_error_code(std::errc::not_connected));
}

char BluetoothSocket::RecvByte(int) {
    Falhar("read from", std::make_error_code(std::errc::not_connected));
}

std::size_t BluetoothSocket::BytesWaiting() {
    return 0;
}

void BluetoothSocket::PurgeInput() {
    fRecebido.Clear();
}

void BluetoothSocket::Close() {
    fRecebido.Clear();
}

} // namespace platform
