/*
 * Finds printer-class USB interfaces through libusb and sysfs, and writes to or reads from one of
 * them. Percorrer walks the device list and, for each printer interface, builds a path from vendor
 * id, product id and sysfs name, a readable name, the kernel's node if there is one, and its bulk
 * endpoints; it then sorts the list by bus and port position. ListUsbPrinters returns that list.
 * Open looks the path up again, uses the kernel node when there is one, and otherwise claims the
 * interface through libusb. Write, Receive and PurgeInput follow the way Open chose, and Via
 * reports which one.
 */
#include "platform/UsbPrinter.h"

#include "PollFd.h"
#include "platform/Clock.h"

#include <libusb.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace platform {

namespace {

// Lets libusb codes travel in a std::error_code, with libusb's own text as the message.
class CategoriaUsb : public std::error_category {
public:
    const char* name() const noexcept override { return "usb"; }
    std::string message(int codigo) const override { return libusb_strerror(codigo); }
};

// The library's codes that mean what the system's do are reported as those, so that a caller can
// tell an unplugged printer or a time-out without knowing the library.
std::error_code ErroUsb(int codigo) {
    switch (codigo) {
    // A device that is gone and one that is not found both become no_such_device, so an unplugged
    // printer looks the same either way.
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return std::make_error_code(std::errc::no_such_device);
    case LIBUSB_ERROR_ACCESS:
        return std::make_error_code(std::errc::permission_denied);
    case LIBUSB_ERROR_BUSY:
        return std::make_error_code(std::errc::device_or_resource_busy);
    case LIBUSB_ERROR_TIMEOUT:
        return std::make_error_code(std::errc::timed_out);
    case LIBUSB_ERROR_NO_MEM:
        return std::make_error_code(std::errc::not_enough_memory);
    // Every other libusb code keeps its number under the usb category.
    default:
        return {codigo, UsbCategory()};
    }
}

// Owns one libusb context. Construction throws PlatformError if libusb cannot start, so a
// constructed Contexto has a usable ctx; copying is deleted so the context is exited only once.
struct Contexto {
    libusb_context* ctx = nullptr;
    Contexto() {
        int r = libusb_init(&ctx);
        if (r < 0) {
            ctx = nullptr;
            throw PlatformError(std::string("cannot reach USB: ") + libusb_strerror(r), ErroUsb(r));
        }
    }
    ~Contexto() {
        if (ctx)
            libusb_exit(ctx);
    }
    Contexto(const Contexto&) = delete;
    Contexto& operator=(const Contexto&) = delete;
};

// Owns the device list. The 1 passed when freeing also drops the list's reference on each device,
// so device pointers taken from it, such as Encontrado::dispositivo, are usable only while the
// list lives.
struct ListaDispositivos {
    libusb_device** lista = nullptr;
    ssize_t n = 0;
    explicit ListaDispositivos(libusb_context* ctx) {
        n = libusb_get_device_list(ctx, &lista);
        if (n < 0) {
            int r = static_cast<int>(n);
            n = 0;
            lista = nullptr;
            throw PlatformError(std::string("cannot list USB devices: ") + libusb_strerror(r), ErroUsb(r));
        }
    }
    ~ListaDispositivos() {
        if (lista)
            libusb_free_device_list(lista, 1);
    }
    ListaDispositivos(const ListaDispositivos&) = delete;
    ListaDispositivos& operator=(const ListaDispositivos&) = delete;
};

// Four lowercase hex digits, zero-padded: 0x4b8 becomes "04b8".
std::string Hex4(std::uint16_t v) {
    char texto[5];
    std::snprintf(texto, sizeof texto, "%04x", v);
    return texto;
}

// The kernel's name of the device: bus, then the hub ports down to it ("1-2.4").
std::optional<std::string> NomeNoBarramento(libusb_device* d) {
    std::uint8_t portas[8];
    int n = libusb_get_port_numbers(d, portas, sizeof portas);
    // A negative n, which libusb returns on error, is treated like a root hub.
    if (n <= 0)
        return std::nullopt; // a root hub
    std::string nome = std::to_string(libusb_get_bus_number(d)) + "-";
    for (int i = 0; i < n; ++i)
        nome += (i ? "." : "") + std::to_string(portas[i]);
    return nome;
}

// Reads a sysfs attribute, stopping once 4096 bytes are reached (at most one more block), and
// trims trailing newlines, spaces and NULs; a file that cannot be opened gives an empty string.
std::string LerAtributo(const std::string& caminho) {
    int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string texto;
    char bloco[256];
    ssize_t lidos;
    while (texto.size() < 4096 && (lidos = ::read(fd, bloco, sizeof bloco)) > 0)
        texto.append(bloco, static_cast<std::size_t>(lidos));
    ::close(fd);
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == ' ' || texto.back() == '\0'))
        texto.pop_back();
    return texto;
}

// The printer node the kernel's driver made for the interface ("/dev/usb/lp0"); empty without one.
std::string NoDoKernel(const std::string& interfaceSysfs) {
    // When this folder is missing, no node is reported; otherwise the first entry starting with
    // "lp" is used.
    std::string pasta = "/sys/bus/usb/devices/" + interfaceSysfs + "/usbmisc";
    DIR* dir = ::opendir(pasta.c_str());
    if (!dir)
        return {};
    std::string no;
    while (dirent* e = ::readdir(dir)) {
        std::string nome = e->d_name;
        if (nome.rfind("lp", 0) == 0) {
            no = "/dev/usb/" + nome;
            break;
        }
    }
    ::closedir(dir);
    return no;
}

// Joins manufacturer and product unless the product already starts with the manufacturer: "Maker"
// with "Maker Model 5" gives "Maker Model 5", and "Maker" with "Model 5" gives the same. If either
// is empty, the other is returned.
std::string NomeAmigavel(const std::string& dispositivoSysfs) {
    std::string pasta = "/sys/bus/usb/devices/" + dispositivoSysfs + "/";
    std::string fabricante = LerAtributo(pasta + "manufacturer");
    std::string produto = LerAtributo(pasta + "product");
    if (fabricante.empty() || produto.rfind(fabricante, 0) == 0)
        return produto;
    if (produto.empty())
        return fabricante;
    return fabricante + " " + produto;
}

// One printer interface found by Percorrer; dispositivo is borrowed from the ListaDispositivos it
// came from.
struct Encontrado {
    UsbPrinterInfo info;
    std::vector<int> lugar; // bus, then the ports: the order the printers are listed in
    libusb_device* dispositivo = nullptr;
    std::uint8_t saida = 0;   // bulk OUT endpoint
    std::uint8_t entrada = 0; // bulk IN endpoint, 0 for a printer that never answers
};

void Percorrer(const ListaDispositivos& lista, std::vector<Encontrado>& encontrados) {
    for (ssize_t i = 0; i < lista.n; ++i) {
        libusb_device* d = lista.lista[i];
        auto nome = NomeNoBarramento(d);
        // lugar holds the bus and then the ports, and the interface number is added below, so
        // comparing vectors orders printers by place in the tree and then by interface.
        std::vector<int> lugar{libusb_get_bus_number(d)};
        std::uint8_t portas[8];
        int nPortas = libusb_get_port_numbers(d, portas, sizeof portas);
        for (int k = 0; k < nPortas; ++k)
            lugar.push_back(portas[k]);
        libusb_device_descriptor desc{};
        // Root hubs, which have no port path, and devices whose descriptor cannot be read are
        // skipped.
        if (!nome || libusb_get_device_descriptor(d, &desc) < 0)
            continue;
        libusb_config_descriptor* config = nullptr;
        // Only the active configuration is examined; a device without one is skipped.
        if (libusb_get_active_config_descriptor(d, &config) < 0 || !config)
            continue;
        for (int n = 0; n < config->bNumInterfaces; ++n) {
            const libusb_interface& itf = config->interface[n];
            if (itf.num_altsetting < 1)
                continue;
            // Only the first alternate setting decides whether the interface is a printer and
            // which endpoints it has.
            const libusb_interface_descriptor& alt = itf.altsetting[0];
            if (alt.bInterfaceClass != LIBUSB_CLASS_PRINTER)
                continue;
            Encontrado e;
            e.dispositivo = d;
            e.lugar = lugar;
            e.lugar.push_back(alt.bInterfaceNumber);
            // The sysfs interface name is bus-ports:configuration.interface, such as "1-2.4:1.0",
            // the same name NoDoKernel looks under.
            std::string interfaceSysfs = *nome + ":" + std::to_string(config->bConfigurationValue) + "." +
                                         std::to_string(alt.bInterfaceNumber);
            // The path is built from the two ids in four hex digits and the sysfs interface name;
            // Open compares it ignoring case.
            e.info.caminho = "\\\\?\\usb#vid_" + Hex4(desc.idVendor) + "&pid_" + Hex4(desc.idProduct) + "#" +
                             interfaceSysfs;
            e.info.nome = NomeAmigavel(*nome);
            e.info.vendor = desc.idVendor;
            e.info.produto = desc.idProduct;
            e.info.classe = alt.bInterfaceClass;
            e.info.subclasse = alt.bInterfaceSubClass;
            e.info.protocolo = alt.bInterfaceProtocol;
            e.info.interfaceNumero = alt.bInterfaceNumber;
            e.info.noKernel = NoDoKernel(interfaceSysfs);
            // The first bulk IN and the first bulk OUT endpoint are kept; endpoints of any other
            // transfer type are ignored.
            for (int k = 0; k < alt.bNumEndpoints; ++k) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[k];
                if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK)
                    continue;
                if ((ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN) {
                    if (!e.entrada)
                        e.entrada = ep.bEndpointAddress;
                } else if (!e.saida) {
                    e.saida = ep.bEndpointAddress;
                }
            }
            encontrados.push_back(std::move(e));
        }
        // Freed once per device, after all of its interfaces have been copied out.
        libusb_free_config_descriptor(config);
    }
    // stable_sort keeps the libusb order among entries with equal places.
    std::stable_sort(encontrados.begin(), encontrados.end(),
                     [](const Encontrado& a, const Encontrado& b) { return a.lugar < b.lugar; });
}

} // namespace

const std::error_category& UsbCategory() {
    // A single static instance, so every call returns the same category object.
    static const CategoriaUsb categoria;
    return categoria;
}

// A new context and list are made on each call; the libusb pointers die with them, and only the
// UsbPrinterInfo values are returned.
std::vector<UsbPrinterInfo> ListUsbPrinters() {
    Contexto c;
    ListaDispositivos lista(c.ctx);
    std::vector<Encontrado> encontrados;
    Percorrer(lista, encontrados);
    std::vector<UsbPrinterInfo> infos;
    for (auto& e : encontrados)
        infos.push_back(std::move(e.info));
    return infos;
}

// Holds one of two ways to the printer: fd for the kernel node, or handle with its claimed
// interface and endpoints. Open fills in only one of them.
struct UsbPrinter::Estado {
    // Through the kernel's node.
    int fd = -1;
    // Through the endpoints.
    std::unique_ptr<Contexto> contexto;
    libusb_device_handle* handle = nullptr;
    int interfaceNumero = -1;
    std::uint8_t saida = 0;
    std::uint8_t entrada = 0;

    ~Estado() { Fechar(); }
    // Releases the interface before closing the handle, and drops the context last because the
    // handle belongs to it. Returns the result of closing the node, or 0 when there was no node.
    int Fechar() {
        int r = 0;
        if (fd >= 0) {
            r = ::close(fd);
            fd = -1;
        }
        if (handle) {
            if (interfaceNumero >= 0)
                libusb_release_interface(handle, interfaceNumero);
            libusb_close(handle);
            handle = nullptr;
        }
        interfaceNumero = -1;
        contexto.reset();
        return r;
    }
};

UsbPrinter::UsbPrinter() : fEstado(std::make_unique<Estado>()) {}

UsbPrinter::~UsbPrinter() = default;

void UsbPrinter::Falhar(const std::string& acao, std::error_code codigo) {
    // Every failure becomes a PlatformError naming the action and the path.
    throw PlatformError("cannot " + acao + " USB printer " + fCaminho + ": " + TextoDoErro(codigo), codigo);
}

bool UsbPrinter::IsOpen() const {
    return fEstado->fd >= 0 || fEstado->handle;
}

std::string UsbPrinter::Via() const {
    // "node" for the kernel node, "bulk" for the libusb handle, and empty when closed.
    return fEstado->fd >= 0 ? "node" : fEstado->handle ? "bulk" : "";
}

void UsbPrinter::Open(const std::string& caminho) {
    // Throwing form of Open: any error from the other overload goes to Falhar.
    std::error_code erro;
    Open(caminho, erro);
    if (erro)
        Falhar("open", erro);
}

void UsbPrinter::Open(const std::string& caminho, std::error_code& erro) {
    erro.clear();
    // Whatever way to the printer was open before is closed first.
    fEstado->Fechar();
    fCaminho = caminho;
    // The path is looked up among the printers present now, so that another device plugged into
    // the same socket is never written to in the printer's place.
    auto contexto = std::make_unique<Contexto>();
    // The context is kept only on the libusb route, where it is moved into Estado at the end; on
    // every other return it ends with this call.
    ListaDispositivos lista(contexto->ctx);
    std::vector<Encontrado> encontrados;
    Percorrer(lista, encontrados);
    // The whole path must match, ignoring letter case.
    auto e = std::find_if(encontrados.begin(), encontrados.end(), [&](const Encontrado& x) {
        return x.info.caminho.size() == caminho.size() &&
               std::equal(caminho.begin(), caminho.end(), x.info.caminho.begin(),
                          [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    });
    if (e == encontrados.end()) {
        // No printer present has this path, which gives the same code as an unplugged one.
        erro = std::make_error_code(std::errc::no_such_device);
        return;
    }
    if (!e->info.noKernel.empty()) {
        // The kernel's printer driver holds the interface: it is shared with the print spooler
        // through that node, and taking the interface from it would break printing through CUPS.
        int fd = ::open(e->info.noKernel.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            erro = posix::UltimoErro();
            return;
        }
        // The node route keeps neither the libusb context nor the endpoints.
        fEstado->fd = fd;
        return;
    }
    // An interface without a bulk OUT endpoint cannot take data, so it is refused as
    // not_supported.
    if (!e->saida) {
        erro = std::make_error_code(std::errc::not_supported);
        return;
    }
    libusb_device_handle* handle = nullptr;
    int r = libusb_open(e->dispositivo, &handle);
    if (r < 0) {
        erro = ErroUsb(r);
        return;
    }
    r = libusb_claim_interface(handle, e->info.interfaceNumero);
    if (r < 0) {
        // Estado does not own the handle yet, so it is closed here when the claim fails.
        libusb_close(handle);
        erro = ErroUsb(r);
        return;
    }
    // State is stored only after both open and claim have succeeded.
    fEstado->handle = handle;
    fEstado->interfaceNumero = e->info.interfaceNumero;
    fEstado->saida = e->saida;
    fEstado->entrada = e->entrada;
    fEstado->contexto = std::move(contexto);
}

void UsbPrinter::Write(std::string_view dados) {
    if (!IsOpen())
        Falhar("write to", std::make_error_code(std::errc::bad_file_descriptor));
    std::size_t escritos = 0;
    if (fEstado->fd >= 0) {
        while (escritos < dados.size()) {
            // Each round waits up to fTempo for room, and a round that finds none fails with
            // timed_out; the time-out applies to each wait, not to the whole write.
            int pronto = posix::Esperar(fEstado->fd, POLLOUT, fTempo);
            if (pronto < 0)
                Falhar("write to", posix::UltimoErro());
            if (pronto == 0)
                Falhar("write to", std::make_error_code(std::errc::timed_out));
            ssize_t n = ::write(fEstado->fd, dados.data() + escritos, dados.size() - escritos);
            if (n > 0) {
                escritos += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            // A write that returns zero bytes is reported as io_error.
            Falhar("write to", n == 0 ? std::make_error_code(std::errc::io_error) : posix::UltimoErro());
        }
        return;
    }
    // A bulk transfer of a whole receipt may take longer than one time-out; each piece gets its own,
    // so a printer that keeps taking data is never cut off, and one that stops fails in time.
    constexpr std::size_t kPedaco = 4096;
    while (escritos < dados.size()) {
        // Pieces of at most 4096 bytes: 10000 bytes go as 4096, 4096 and 1808.
        int n = static_cast<int>(std::min(kPedaco, dados.size() - escritos));
        int transferidos = 0;
        int r =
            libusb_bulk_transfer(fEstado->handle, fEstado->saida,
                                 reinterpret_cast<unsigned char*>(const_cast<char*>(dados.data() + escritos)),
                                 n, &transferidos, static_cast<unsigned>(fTempo));
        // Bytes the device accepted are counted even when the transfer then timed out or failed.
        escritos += static_cast<std::size_t>(transferidos > 0 ? transferidos : 0);
        // A time-out after some bytes were taken sends the rest again; one with none taken falls
        // through to the failure below.
        if (r == LIBUSB_ERROR_TIMEOUT && transferidos > 0)
            continue; // it is still taking data
        if (r < 0)
            Falhar("write to", ErroUsb(r));
    }
}

std::string UsbPrinter::Receive(int milissegundos) {
    if (!IsOpen())
        Falhar("read from", std::make_error_code(std::errc::bad_file_descriptor));
    std::string chegou;
    if (fEstado->fd >= 0) {
        // Only Erro raises; every other outcome returns chegou as LerDisponivel left it.
        switch (posix::LerDisponivel(fEstado->fd, milissegundos, chegou)) {
        case posix::Leitura::Erro:
            Falhar("read from", posix::UltimoErro());
        case posix::Leitura::Fechado:
        case posix::Leitura::Nada:
        case posix::Leitura::Dados:
            break;
        }
        return chegou;
    }
    if (!fEstado->entrada) {
        // A printer without a way back answers nothing; it is waited for like one that is silent.
        SystemClock().Dormir(static_cast<std::uint32_t>(milissegundos > 0 ? milissegundos : 0));
        return chegou;
    }
    unsigned char bloco[1024];
    int transferidos = 0;
    // A wait of 0 or less becomes 1 ms, because libusb treats 0 as no time-out at all. Bytes
    // received before a time-out are still returned.
    int r = libusb_bulk_transfer(fEstado->handle, fEstado->entrada, bloco, sizeof bloco, &transferidos,
                                 static_cast<unsigned>(milissegundos > 0 ? milissegundos : 1));
    if (r < 0 && r != LIBUSB_ERROR_TIMEOUT)
        Falhar("read from", ErroUsb(r));
    chegou.assign(reinterpret_cast<char*>(bloco),
                  static_cast<std::size_t>(transferidos > 0 ? transferidos : 0));
    return chegou;
}

void UsbPrinter::PurgeInput() {
    if (!IsOpen())
        return;
    // Whatever is already waiting, without waiting for more.
    for (int i = 0; i < 64; ++i)
        if (Receive(fEstado->fd >= 0 ? 0 : 1).empty())
            break;
}

void UsbPrinter::Close() {
    // Only closing the node can produce a failure here; closing through libusb reports nothing.
    if (fEstado->Fechar() < 0)
        Falhar("close", posix::UltimoErro());
}

} // namespace platform
