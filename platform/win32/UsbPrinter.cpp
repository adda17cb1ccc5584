// USB printers on Windows: the system's USB printing driver offers every printer-class interface as
// a device interface, listed through SetupAPI and written with overlapped ReadFile/WriteFile on its
// path, so that a printer that stops taking data never holds a write past its time-out.

#include "platform/UsbPrinter.h"

#include "Win32.h"
#include "platform/Clock.h"

#include <setupapi.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <optional>

namespace platform {

namespace {

// The USB printing driver's device interface class.
constexpr GUID kInterfaceImpressoraUsb = {
    0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};

// How much goes to the printer in one request: the time-out runs from the last part it took.
constexpr DWORD kParte = 4096;

class CategoriaUsb : public std::error_category {
public:
    const char* name() const noexcept override { return "usb"; }
    std::string message(int codigo) const override {
        return win32::TextoDoSistema(static_cast<DWORD>(codigo));
    }
};

// The system's codes, with the ones a vanished printer gives as std::errc::no_such_device.
std::error_code ErroUsb(DWORD codigo) {
    switch (codigo) {
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_REMOVED:
        return std::make_error_code(std::errc::no_such_device);
    default:
        return win32::Codigo(codigo);
    }
}

std::wstring Minusculas(std::wstring s) {
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// The hexadecimal number after `chave` ("vid_", "class_") in a device id, compared without case.
std::optional<unsigned> NumeroApos(const std::wstring& id, const std::wstring& chave) {
    const std::wstring texto = Minusculas(id);
    const std::size_t p = texto.find(chave);
    if (p == std::wstring::npos)
        return std::nullopt;
    unsigned valor = 0;
    std::size_t i = p + chave.size(), lidos = 0;
    for (; i < texto.size() && std::iswxdigit(texto[i]) && lidos < 4; ++i, ++lidos)
        valor = valor * 16 +
                static_cast<unsigned>(std::iswdigit(texto[i]) ? texto[i] - L'0' : texto[i] - L'a' + 10);
    if (lidos == 0)
        return std::nullopt;
    return valor;
}

// A string or multi-string property of the device; the strings one after the other, '\n' between.
std::wstring Propriedade(HDEVINFO lista, SP_DEVINFO_DATA& dispositivo, DWORD propriedade) {
    std::vector<BYTE> dados(1024);
    DWORD tipo = 0, tamanho = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(lista, &dispositivo, propriedade, &tipo, dados.data(),
                                             static_cast<DWORD>(dados.size()), &tamanho)) {
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return {};
        dados.resize(tamanho);
        if (!::SetupDiGetDeviceRegistryPropertyW(lista, &dispositivo, propriedade, &tipo, dados.data(),
                                                 static_cast<DWORD>(dados.size()), &tamanho))
            return {};
    }
    std::wstring texto(reinterpret_cast<const wchar_t*>(dados.data()), tamanho / sizeof(wchar_t));
    while (!texto.empty() && texto.back() == L'\0')
        texto.pop_back();
    std::replace(texto.begin(), texto.end(), L'\0', L'\n');
    return texto;
}

class ListaDeDispositivos {
public:
    ListaDeDispositivos()
        : fLista(::SetupDiGetClassDevsW(&kInterfaceImpressoraUsb, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) {
        if (fLista == INVALID_HANDLE_VALUE) {
            const std::error_code erro = win32::UltimoErro();
            throw PlatformError("cannot list USB printers: " + TextoDoErro(erro), erro);
        }
    }
    ~ListaDeDispositivos() { ::SetupDiDestroyDeviceInfoList(fLista); }
    ListaDeDispositivos(const ListaDeDispositivos&) = delete;
    ListaDeDispositivos& operator=(const ListaDeDispositivos&) = delete;
    HDEVINFO get() const { return fLista; }

private:
    HDEVINFO fLista;
};

} // namespace

const std::error_category& UsbCategory() {
    static const CategoriaUsb categoria;
    return categoria;
}

std::vector<UsbPrinterInfo> ListUsbPrinters() {
    ListaDeDispositivos lista;
    std::vector<UsbPrinterInfo> infos;
    for (DWORD i = 0;; ++i) {
        SP_DEVICE_INTERFACE_DATA interface {};
        interface.cbSize = sizeof interface;
        if (!::SetupDiEnumDeviceInterfaces(lista.get(), nullptr, &kInterfaceImpressoraUsb, i, &interface))
            break;
        DWORD tamanho = 0;
        ::SetupDiGetDeviceInterfaceDetailW(lista.get(), &interface, nullptr, 0, &tamanho, nullptr);
        if (tamanho < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            continue;
        std::vector<std::uint8_t> memoria(tamanho);
        auto* detalhe = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(memoria.data());
        detalhe->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA dispositivo{};
        dispositivo.cbSize = sizeof dispositivo;
        if (!::SetupDiGetDeviceInterfaceDetailW(lista.get(), &interface, detalhe, tamanho, nullptr,
                                                &dispositivo))
            continue;
        const std::wstring caminho = detalhe->DevicePath;
        UsbPrinterInfo info;
        info.caminho = win32::Utf8(caminho);
        std::wstring nome = Propriedade(lista.get(), dispositivo, SPDRP_FRIENDLYNAME);
        if (nome.empty())
            nome = Propriedade(lista.get(), dispositivo, SPDRP_DEVICEDESC);
        info.nome = win32::Utf8(nome);
        info.vendor = static_cast<std::uint16_t>(NumeroApos(caminho, L"vid_").value_or(0));
        info.produto = static_cast<std::uint16_t>(NumeroApos(caminho, L"pid_").value_or(0));
        // "USB\Class_07&SubClass_01&Prot_02" among the compatible ids; a printer interface otherwise.
        const std::wstring compativeis = Propriedade(lista.get(), dispositivo, SPDRP_COMPATIBLEIDS);
        info.classe = static_cast<std::uint8_t>(NumeroApos(compativeis, L"class_").value_or(7));
        info.subclasse = static_cast<std::uint8_t>(NumeroApos(compativeis, L"subclass_").value_or(1));
        info.protocolo = static_cast<std::uint8_t>(NumeroApos(compativeis, L"prot_").value_or(0));
        // A composite device names the interface ("&MI_01") in its hardware ids.
        const std::wstring ids = Propriedade(lista.get(), dispositivo, SPDRP_HARDWAREID);
        info.interfaceNumero = static_cast<std::uint8_t>(NumeroApos(ids, L"&mi_").value_or(0));
        infos.push_back(std::move(info));
    }
    return infos;
}

struct UsbPrinter::Estado {
    win32::Handle h;
    win32::Handle evento;
};

UsbPrinter::UsbPrinter() : fEstado(std::make_unique<Estado>()) {}

UsbPrinter::~UsbPrinter() = default;

void UsbPrinter::Falhar(const std::string& acao, std::error_code codigo) {
    throw PlatformError("cannot " + acao + " USB printer " + fCaminho + ": " + TextoDoErro(codigo), codigo);
}

bool UsbPrinter::IsOpen() const {
    return fEstado->h.Valido();
}

std::string UsbPrinter::Via() const {
    // The system's printing driver holds every USB printer interface.
    return IsOpen() ? "node" : "";
}

void UsbPrinter::Open(const std::string& caminho) {
    std::error_code erro;
    Open(caminho, erro);
    if (erro)
        Falhar("open", erro);
}

void UsbPrinter::Open(const std::string& caminho, std::error_code& erro) {
    erro.clear();
    Close();
    fCaminho = caminho;
    win32::Handle h(::CreateFileW(win32::Largo(caminho).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED, nullptr));
    if (!h.Valido()) {
        erro = ErroUsb(::GetLastError());
        return;
    }
    win32::Handle evento(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (evento.get() == nullptr) {
        erro = win32::UltimoErro();
        return;
    }
    fEstado->h = std::move(h);
    fEstado->evento = std::move(evento);
}

namespace {

// One overlapped request on `h`, given up after `milissegundos` (negative: never). What it moved,
// also when it was given up; the failure, if any, in `erro`.
template <typename Pedir>
DWORD Transferir(HANDLE h, HANDLE evento, bool escrita, int milissegundos, Pedir pedir, std::error_code& erro,
                 bool& esgotou) {
    erro.clear();
    esgotou = false;
    OVERLAPPED ov{};
    if (escrita) {
        // To the end: a device has no position, and a file standing for one is added to.
        ov.Offset = 0xFFFFFFFF;
        ov.OffsetHigh = 0xFFFFFFFF;
    }
    ov.hEvent = evento;
    ::ResetEvent(evento);
    DWORD feitos = 0;
    if (pedir(&ov, &feitos))
        return feitos;
    if (::GetLastError() != ERROR_IO_PENDING) {
        erro = ErroUsb(::GetLastError());
        return 0;
    }
    if (::WaitForSingleObject(evento, milissegundos < 0 ? INFINITE : static_cast<DWORD>(milissegundos)) ==
        WAIT_TIMEOUT) {
        esgotou = true;
        ::CancelIoEx(h, &ov);
    }
    // After a cancel this still waits for the request to end, and says how much of it went.
    if (::GetOverlappedResult(h, &ov, &feitos, TRUE) == 0 && ::GetLastError() != ERROR_OPERATION_ABORTED)
        erro = ErroUsb(::GetLastError());
    return feitos;
}

} // namespace

void UsbPrinter::Write(std::string_view dados) {
    if (!IsOpen())
        Falhar("write to", std::make_error_code(std::errc::bad_file_descriptor));
    std::size_t escritos = 0;
    while (escritos < dados.size()) {
        const DWORD parte = static_cast<DWORD>(std::min<std::size_t>(kParte, dados.size() - escritos));
        std::error_code erro;
        bool esgotou = false;
        const DWORD feitos = Transferir(
            fEstado->h.get(), fEstado->evento.get(), true, fTempo,
            [&](OVERLAPPED* ov, DWORD* n) {
                return ::WriteFile(fEstado->h.get(), dados.data() + escritos, parte, n, ov) != 0;
            },
            erro, esgotou);
        escritos += feitos;
        if (erro)
            Falhar("write to", erro);
        // Part of a request given up is lost to the printer: never reported as success.
        if (esgotou && feitos < parte)
            Falhar("write to", std::make_error_code(std::errc::timed_out));
        if (feitos == 0)
            Falhar("write to", std::make_error_code(std::errc::io_error));
    }
}

std::string UsbPrinter::Receive(int milissegundos) {
    if (!IsOpen())
        Falhar("read from", std::make_error_code(std::errc::bad_file_descriptor));
    std::string dados(kParte, '\0');
    std::error_code erro;
    bool esgotou = false;
    const DWORD lidos = Transferir(
        fEstado->h.get(), fEstado->evento.get(), false, milissegundos < 0 ? 0 : milissegundos,
        [&](OVERLAPPED* ov, DWORD* n) {
            return ::ReadFile(fEstado->h.get(), dados.data(), kParte, n, ov) != 0;
        },
        erro, esgotou);
    if (erro)
        Falhar("read from", erro);
    dados.resize(lidos);
    return dados;
}

void UsbPrinter::PurgeInput() {
    if (!IsOpen())
        return;
    for (int i = 0; i < 64 && !Receive(0).empty(); ++i) {
    }
}

void UsbPrinter::Close() {
    fEstado->evento.Fechar();
    if (fEstado->h.Valido() && !fEstado->h.Fechar())
        Falhar("close", win32::UltimoErro());
}

} // namespace platform
