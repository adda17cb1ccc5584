// Bluetooth printers on Windows: the devices the system knows come from the Bluetooth API, loaded
// from the system folder when first asked (a system without it has no Bluetooth and lists
// nothing); the link is a Winsock RFCOMM socket to the device's serial port service, which the
// system looks up in the device's service directory.

#include "platform/Bluetooth.h"

// Winsock before windows.h, which would otherwise bring in the old Winsock 1 header.
#include <winsock2.h>
#include <ws2bth.h>

#include "Soquete.h"
#include "Win32.h"

#include <bluetoothapis.h>
#include <setupapi.h>

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// The Serial Port Profile's service class.
constexpr GUID kPortaSerial = {0x00001101, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};

// The few calls of the Bluetooth API we make, from bluetoothapis.dll (Windows 8 on) or bthprops.cpl.
struct ApiBluetooth {
    decltype(&::BluetoothFindFirstRadio) PrimeiroRadio = nullptr;
    decltype(&::BluetoothFindRadioClose) FecharBuscaRadio = nullptr;
    decltype(&::BluetoothFindFirstDevice) PrimeiroDispositivo = nullptr;
    decltype(&::BluetoothFindNextDevice) ProximoDispositivo = nullptr;
    decltype(&::BluetoothFindDeviceClose) FecharBuscaDispositivo = nullptr;
};

template <typename F> void Achar(HMODULE dll, const char* nome, F& funcao) {
    funcao = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(dll, nome)));
}

// Loaded once and kept for the process's life; nullptr when the system has no Bluetooth API.
const ApiBluetooth* Api() {
    static const ApiBluetooth* api = []() -> const ApiBluetooth* {
        for (const wchar_t* nome : {L"bluetoothapis.dll", L"bthprops.cpl"}) {
            // From the system folder only: a file of that name beside the program is not taken.
            HMODULE dll = ::LoadLibraryExW(nome, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            if (dll == nullptr)
                continue;
            static ApiBluetooth a;
            Achar(dll, "BluetoothFindFirstRadio", a.PrimeiroRadio);
            Achar(dll, "BluetoothFindRadioClose", a.FecharBuscaRadio);
            Achar(dll, "BluetoothFindFirstDevice", a.PrimeiroDispositivo);
            Achar(dll, "BluetoothFindNextDevice", a.ProximoDispositivo);
            Achar(dll, "BluetoothFindDeviceClose", a.FecharBuscaDispositivo);
            if (a.PrimeiroRadio && a.FecharBuscaRadio && a.PrimeiroDispositivo && a.ProximoDispositivo &&
                a.FecharBuscaDispositivo)
                return &a;
            ::FreeLibrary(dll);
        }
        return nullptr;
    }();
    return api;
}

// The device interface every Bluetooth radio offers.
constexpr GUID kInterfaceRadio = {
    0x0850302a, 0xb344, 0x4fda, {0x9b, 0xe9, 0x90, 0x57, 0x6b, 0x8d, 0x46, 0xf0}};

// Whether the system has a Bluetooth radio plugged in. Asked of the device manager first: where
// there is none, the Bluetooth API is not called at all (some systems ship it as stubs that end the
// program when called).
bool TemRadio(const ApiBluetooth& api) {
    HDEVINFO lista =
        ::SetupDiGetClassDevsW(&kInterfaceRadio, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (lista == INVALID_HANDLE_VALUE)
        return false;
    SP_DEVICE_INTERFACE_DATA dados{};
    dados.cbSize = sizeof dados;
    const bool presente = ::SetupDiEnumDeviceInterfaces(lista, nullptr, &kInterfaceRadio, 0, &dados) != FALSE;
    ::SetupDiDestroyDeviceInfoList(lista);
    if (!presente)
        return false;
    BLUETOOTH_FIND_RADIO_PARAMS busca{sizeof(BLUETOOTH_FIND_RADIO_PARAMS)};
    HANDLE radio = nullptr;
    HBLUETOOTH_RADIO_FIND h = api.PrimeiroRadio(&busca, &radio);
    if (h == nullptr)
        return false;
    ::CloseHandle(radio);
    api.FecharBuscaRadio(h);
    return true;
}

std::string Endereco(BTH_ADDR endereco) {
    char texto[18];
    std::snprintf(
        texto, sizeof texto, "%02X:%02X:%02X:%02X:%02X:%02X", static_cast<unsigned>((endereco >> 40) & 0xFF),
        static_cast<unsigned>((endereco >> 32) & 0xFF), static_cast<unsigned>((endereco >> 24) & 0xFF),
        static_cast<unsigned>((endereco >> 16) & 0xFF), static_cast<unsigned>((endereco >> 8) & 0xFF),
        static_cast<unsigned>(endereco & 0xFF));
    return texto;
}

// "00:11:22:33:44:55" (either case) as the system's number; false for anything else.
bool LerEndereco(const std::string& texto, BTH_ADDR& endereco) {
    if (texto.size() != 17)
        return false;
    endereco = 0;
    for (std::size_t i = 0; i < 17; ++i) {
        const char c = texto[i];
        if (i % 3 == 2) {
            if (c != ':')
                return false;
            continue;
        }
        int valor = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (valor < 0)
            return false;
        endereco = (endereco << 4) | static_cast<BTH_ADDR>(valor);
    }
    return true;
}

SOCKET Soquete(std::intptr_t s) {
    return static_cast<SOCKET>(s);
}

} // namespace

bool BluetoothAdapter::Permitido() {
    return true;
}

bool BluetoothAdapter::Ligar() {
    // Windows gives programs no call to switch the radio on: the user does it in the settings. A
    // radio that is there is taken as the one to use.
    const ApiBluetooth* api = Api();
    return api != nullptr && TemRadio(*api);
}

std::vector<BluetoothDevice> BluetoothAdapter::Dispositivos() {
    std::vector<BluetoothDevice> lista;
    const ApiBluetooth* api = Api();
    if (api == nullptr || !TemRadio(*api))
        return lista;
    // What the system remembers (paired or once seen) and what is connected; no inquiry, which
    // would take seconds.
    BLUETOOTH_DEVICE_SEARCH_PARAMS busca{};
    busca.dwSize = sizeof busca;
    busca.fReturnAuthenticated = TRUE;
    busca.fReturnRemembered = TRUE;
    busca.fReturnConnected = TRUE;
    BLUETOOTH_DEVICE_INFO info{};
    info.dwSize = sizeof info;
    HBLUETOOTH_DEVICE_FIND h = api->PrimeiroDispositivo(&busca, &info);
    if (h == nullptr) {
        const DWORD falha = ::GetLastError();
        if (falha == ERROR_NO_MORE_ITEMS)
            return lista;
        const std::error_code codigo = win32::Codigo(falha);
        throw PlatformError("cannot list the Bluetooth devices: " + TextoDoErro(codigo), codigo);
    }
    do {
        BluetoothDevice d;
        d.nome = win32::Utf8(info.szName);
        d.endereco = Endereco(info.Address.ullLong);
        d.classe = info.ulClassofDevice;
        d.pareado = info.fAuthenticated != FALSE;
        lista.push_back(std::move(d));
        info = BLUETOOTH_DEVICE_INFO{};
        info.dwSize = sizeof info;
    } while (api->ProximoDispositivo(h, &info));
    api->FecharBuscaDispositivo(h);
    return lista;
}

std::error_code BluetoothSocket::Fechar(std::intptr_t soquete) {
    if (::closesocket(Soquete(soquete)) != 0)
        return win32::ErroDoSocket();
    return {};
}

void BluetoothSocket::NaoBloquear() {
    u_long naoBloqueante = 1;
    ::ioctlsocket(Soquete(fSoquete), FIONBIO, &naoBloqueante);
}

void BluetoothSocket::Connect(const std::string& endereco, std::error_code& erro) {
    erro.clear();
    Recomecar(endereco);
    SOCKADDR_BTH alvo{};
    if (!LerEndereco(endereco, alvo.btAddr)) {
        erro = std::make_error_code(std::errc::invalid_argument);
        return;
    }
    if (!win32::IniciarWinsock(erro))
        return;
    SOCKET s = ::WSASocketW(AF_BTH, SOCK_STREAM, BTHPROTO_RFCOMM, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        erro = win32::ErroDoSocket();
        return;
    }
    u_long naoBloqueante = 1;
    ::ioctlsocket(s, FIONBIO, &naoBloqueante);
    alvo.addressFamily = AF_BTH;
    alvo.serviceClassId = kPortaSerial;
    alvo.port = 0; // the system finds the service's channel
    if (::connect(s, reinterpret_cast<const sockaddr*>(&alvo), sizeof alvo) != 0) {
        if (::WSAGetLastError() != WSAEWOULDBLOCK) {
            erro = win32::ErroDoSocket();
            ::closesocket(s);
            return;
        }
        win32::Pronto pronto = win32::Esperar(s, false, fTempo);
        int falha = 0;
        int tamanho = sizeof falha;
        if (pronto == win32::Pronto::Sim &&
            (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&falha), &tamanho) != 0 ||
             falha != 0))
            pronto = win32::Pronto::Erro;
        if (pronto != win32::Pronto::Sim) {
            erro = pronto == win32::Pronto::Tempo ? std::make_error_code(std::errc::timed_out)
                   : falha != 0                   ? win32::Codigo(static_cast<DWORD>(falha))
                                                  : win32::ErroDoSocket();
            ::closesocket(s);
            return;
        }
    }
    fSoquete = static_cast<std::intptr_t>(s);
}

std::string BluetoothSocket::Chegou(int milissegundos) {
    std::string dados;
    std::error_code erro;
    switch (win32::LerDisponivel(Soquete(fSoquete), milissegundos, dados, erro)) {
    case win32::Leitura::Dados:
        return dados;
    case win32::Leitura::Nada:
        return {};
    case win32::Leitura::Fechado:
        Falhar("read from", std::make_error_code(std::errc::connection_reset));
    case win32::Leitura::Erro:
        break;
    }
    Falhar("read from", erro);
}

std::size_t BluetoothSocket::EnviarParte(std::string_view parte) {
    switch (win32::Esperar(Soquete(fSoquete), false, fTempo)) {
    case win32::Pronto::Erro:
        Falhar("send to", win32::ErroDoSocket());
    case win32::Pronto::Tempo:
        Falhar("send to", std::make_error_code(std::errc::timed_out));
    case win32::Pronto::Sim:
        break;
    }
    int n = ::send(Soquete(fSoquete), parte.data(),
                   static_cast<int>(std::min<std::size_t>(parte.size(), 1u << 30)), 0);
    if (n == SOCKET_ERROR) {
        if (::WSAGetLastError() == WSAEWOULDBLOCK)
            return 0;
        Falhar("send to", win32::ErroDoSocket());
    }
    return static_cast<std::size_t>(n);
}

std::size_t BluetoothSocket::NaFilaDoSistema() {
    u_long naFila = 0;
    if (::ioctlsocket(Soquete(fSoquete), FIONREAD, &naFila) != 0)
        return 0;
    return naFila;
}

void BluetoothSocket::DescartarEntrada() {
    char lixo[4096];
    // The socket does not block: this stops when nothing more is there now, when the link closed, or
    // on an error the next read will report.
    while (::recv(Soquete(fSoquete), lixo, sizeof lixo, 0) > 0) {
    }
}

} // namespace platform
