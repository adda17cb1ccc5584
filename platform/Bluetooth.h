#pragma once

#include "ByteReceiver.h"
#include "PlatformError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// A Bluetooth device the system knows.
struct BluetoothDevice {
    std::string nome;         // the name the user sees (the system's alias, which starts as the device's own)
    std::string endereco;     // "00:11:22:33:44:55"
    std::uint32_t classe = 0; // class of device
    bool pareado = false;
};

// The system's Bluetooth service (on Linux, BlueZ on the system bus). Each call asks it afresh.
class BluetoothAdapter {
public:
    // False only when the system refuses this user access to Bluetooth; a system without an adapter
    // still permits (it then lists nothing).
    bool Permitido();
    // Switches the first adapter on; true when there is one and it is on.
    bool Ligar();
    // The devices the system knows, paired or not. Throws PlatformError when the service cannot be
    // asked.
    std::vector<BluetoothDevice> Dispositivos();
};

// A Serial Port Profile link (RFCOMM). Failures throw PlatformError with the system's text; a read
// that finds nothing in time fails with std::errc::timed_out, one that finds the link gone with
// std::errc::connection_reset.
class BluetoothSocket {
public:
    BluetoothSocket();
    ~BluetoothSocket();
    BluetoothSocket(const BluetoothSocket&) = delete;
    BluetoothSocket& operator=(const BluetoothSocket&) = delete;

    // Finds the device's serial port service and connects to it within the time-out.
    void Connect(const std::string& endereco);
    void Connect(const std::string& endereco, std::error_code& erro);
    // Takes an already connected stream socket as the link (it is closed with this object).
    void Adopt(std::intptr_t soquete, const std::string& nome);
    bool IsConnected() const;

    void Send(std::string_view dados);
    std::string RecvPacket(int milissegundos);
    std::string RecvExact(std::size_t n, int milissegundos);
    std::string RecvUntil(std::string_view terminador, int milissegundos);
    char RecvByte(int milissegundos);
    // Received bytes not read yet.
    std::size_t BytesWaiting();
    void PurgeInput();
    void Close();

    // Connection and send time-out.
    int Timeout() const { return fTempo; }
    void SetTimeout(int milissegundos) { fTempo = milissegundos < 0 ? 0 : milissegundos; }

private:
    [[noreturn]] void Falhar(const std::string& acao, std::error_code codigo);
    ByteReceiver& Recebido();
    // Drops any link and what it brought, for a new one to `destino`.
    void Recomecar(const std::string& destino);
    // Releases the socket, if there is one.
    std::error_code Liberar();

    // The link's own work, written for each system.
    // What arrives within the time (empty when nothing did); throws when the link is gone.
    std::string Chegou(int milissegundos);
    // Waits up to the time-out for the system to take bytes, and sends what it takes (maybe none).
    std::size_t EnviarParte(std::string_view parte);
    std::size_t NaFilaDoSistema();
    void DescartarEntrada();
    void NaoBloquear();
    static std::error_code Fechar(std::intptr_t soquete);

    // The system's socket: a descriptor on POSIX, a SOCKET on Windows; -1 for none.
    std::intptr_t fSoquete = -1;
    std::string fDestino;
    int fTempo = 3000;
    ByteReceiver fRecebido;
};

} // namespace platform
