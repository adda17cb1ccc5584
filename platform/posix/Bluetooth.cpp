/*
 * Linux side of the Bluetooth classes. Adapter queries go to BlueZ over the D-Bus system bus
 * through sd-bus, and BluetoothSocket runs an RFCOMM stream socket. Each adapter call opens its
 * own bus connection, fetches every managed object in one GetManagedObjects call, and keeps only
 * the properties it uses. Connecting first asks the device's service directory for the serial-port
 * channel, then connects without blocking and waits for the socket to become writable within
 * fTempo. Reads, sends, pending counts and purges all use the one descriptor kept in fSoquete.
 */
#include "platform/Bluetooth.h"

#include "PollFd.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>
#include <systemd/sd-bus.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

constexpr const char* kBlueZ = "org.bluez";
constexpr const char* kAdaptador = "org.bluez.Adapter1";
constexpr const char* kDispositivo = "org.bluez.Device1";

// The system bus (BlueZ lives there); DBUS_SYSTEM_BUS_ADDRESS names another one.
struct Barramento {
    sd_bus* bus = nullptr;
    Barramento() {
        // sd-bus reports failure as a negative errno, so the sign is flipped to build a generic
        // error_code.
        int r = sd_bus_open_system(&bus);
        if (r < 0) {
            bus = nullptr;
            std::error_code codigo(-r, std::generic_category());
            throw PlatformError("cannot reach the system bus: " + TextoDoErro(codigo), codigo);
        }
    }
    ~Barramento() { sd_bus_flush_close_unref(bus); }
    Barramento(const Barramento&) = delete;
    Barramento& operator=(const Barramento&) = delete;
};

struct ErroBus {
    sd_bus_error e = SD_BUS_ERROR_NULL;
    ~ErroBus() { sd_bus_error_free(&e); }
    // The remote side's error message is preferred when the bus error carries one; otherwise the
    // text comes from the errno.
    [[noreturn]] void Falhar(const std::string& acao, int r) const {
        std::error_code codigo(-r, std::generic_category());
        throw PlatformError(
            "cannot " + acao + ": " + (e.message ? std::string(e.message) : TextoDoErro(codigo)), codigo);
    }
};

struct Mensagem {
    sd_bus_message* m = nullptr;
    ~Mensagem() { sd_bus_message_unref(m); }
};

// One BlueZ object with the few properties read from it. The two flags record which of the adapter
// and device interfaces it carries. nomeProprio holds Name apart, so that Alias can take
// precedence.
struct Objeto {
    std::string caminho;
    bool adaptador = false;
    bool ligado = false;
    bool dispositivo = false;
    BluetoothDevice d;
    std::string nomeProprio;
};

// A property's value, when it has the type expected; any other is skipped.
template <typename T> bool LerVariante(sd_bus_message* m, char tipo, T& valor) {
    const char* conteudo = nullptr;
    // The variant must hold exactly the one expected basic type (conteudo[1] must end the
    // signature). Anything else is skipped whole, so the message cursor stays on the next
    // dictionary entry.
    if (sd_bus_message_peek_type(m, nullptr, &conteudo) < 0 || !conteudo || conteudo[0] != tipo ||
        conteudo[1]) {
        sd_bus_message_skip(m, "v");
        return false;
    }
    char assinatura[2] = {tipo, 0};
    if (sd_bus_message_enter_container(m, 'v', assinatura) < 0)
        return false;
    // For 'b', sd-bus writes an int, which is why the callers read booleans into int variables.
    int r = sd_bus_message_read_basic(m, tipo, &valor);
    sd_bus_message_exit_container(m);
    return r > 0;
}

void LerPropriedades(sd_bus_message* m, const std::string& interface, Objeto& o) {
    sd_bus_message_enter_container(m, 'a', "{sv}");
    // Each a{sv} entry is a property name followed by its variant. Every branch consumes the
    // variant, either by reading it or by skipping it, so exit_container can close the entry.
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* nome = nullptr;
        sd_bus_message_read_basic(m, 's', &nome);
        std::string prop = nome ? nome : "";
        const char* texto = nullptr;
        int logico = 0;
        std::uint32_t numero = 0;
        if (interface == kAdaptador && prop == "Powered") {
            if (LerVariante(m, 'b', logico))
                o.ligado = logico != 0;
        } else if (interface == kDispositivo && (prop == "Alias" || prop == "Name" || prop == "Address")) {
            if (LerVariante(m, 's', texto) && texto)
                (prop == "Alias" ? o.d.nome : prop == "Name" ? o.nomeProprio : o.d.endereco) = texto;
        } else if (interface == kDispositivo && prop == "Class") {
            if (LerVariante(m, 'u', numero))
                o.d.classe = numero;
        } else if (interface == kDispositivo && prop == "Paired") {
            if (LerVariante(m, 'b', logico))
                o.d.pareado = logico != 0;
        } else {
            sd_bus_message_skip(m, "v");
        }
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
}

// Every object BlueZ has, with the properties used here.
std::vector<Objeto> Objetos(Barramento& b) {
    ErroBus erro;
    Mensagem resposta;
    // The reply maps each object path to its interfaces, and each interface to its properties:
    // a{oa{sa{sv}}}.
    int r = sd_bus_call_method(b.bus, kBlueZ, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects",
                               &erro.e, &resposta.m, "");
    if (r < 0)
        erro.Falhar("ask BlueZ for its devices", r);
    std::vector<Objeto> objetos;
    sd_bus_message* m = resposta.m;
    // A reply that is not in that shape gives an empty list rather than an error.
    if (sd_bus_message_enter_container(m, 'a', "{oa{sa{sv}}}") < 0)
        return objetos;
    while (sd_bus_message_enter_container(m, 'e', "oa{sa{sv}}") > 0) {
        Objeto o;
        const char* caminho = nullptr;
        sd_bus_message_read_basic(m, 'o', &caminho);
        o.caminho = caminho ? caminho : "";
        sd_bus_message_enter_container(m, 'a', "{sa{sv}}");
        while (sd_bus_message_enter_container(m, 'e', "sa{sv}") > 0) {
            const char* interface = nullptr;
            sd_bus_message_read_basic(m, 's', &interface);
            std::string itf = interface ? interface : "";
            // The flags accumulate over all of the object's interfaces. Passing each interface's
            // name to LerPropriedades means, for example, that Powered counts only on the adapter
            // interface.
            o.adaptador = o.adaptador || itf == kAdaptador;
            o.dispositivo = o.dispositivo || itf == kDispositivo;
            LerPropriedades(m, itf, o);
            sd_bus_message_exit_container(m);
        }
        // The first exit closes the interface array; the second closes the object's dictionary
        // entry.
        sd_bus_message_exit_container(m);
        sd_bus_message_exit_container(m);
        // Example: a device with no Alias but Name "Printer" is listed as "Printer".
        if (o.d.nome.empty())
            o.d.nome = o.nomeProprio;
        objetos.push_back(std::move(o));
    }
    return objetos;
}

bool AcessoNegado(const PlatformError& e) {
    return e.Codigo() == std::errc::permission_denied || e.Codigo() == std::errc::operation_not_permitted;
}

// The RFCOMM channel of the device's serial port service, asked through its service directory;
// 0 when it cannot be asked or does not say.
std::uint8_t CanalSPP(const bdaddr_t& destino) {
    bdaddr_t qualquer{};
    sdp_session_t* sessao = sdp_connect(&qualquer, &destino, SDP_RETRY_IF_BUSY);
    if (!sessao)
        return 0;
    uuid_t servico;
    sdp_uuid16_create(&servico, SERIAL_PORT_SVCLASS_ID);
    sdp_list_t* busca = sdp_list_append(nullptr, &servico);
    std::uint32_t faixa = 0x0000ffff;
    sdp_list_t* atributos = sdp_list_append(nullptr, &faixa);
    sdp_list_t* respostas = nullptr;
    std::uint8_t canal = 0;
    if (sdp_service_search_attr_req(sessao, busca, SDP_ATTR_REQ_RANGE, atributos, &respostas) == 0) {
        // The search stops at the first record that names a channel from 1 to 30; other values are
        // ignored.
        for (sdp_list_t* r = respostas; r && !canal; r = r->next) {
            auto* registro = static_cast<sdp_record_t*>(r->data);
            sdp_list_t* protocolos = nullptr;
            if (sdp_get_access_protos(registro, &protocolos) == 0) {
                int c = sdp_get_proto_port(protocolos, RFCOMM_UUID);
                if (c > 0 && c < 31)
                    canal = static_cast<std::uint8_t>(c);
                // Each element of protocolos is itself a list, so the inner lists are freed before
                // the outer one.
                sdp_list_foreach(protocolos, reinterpret_cast<sdp_list_func_t>(sdp_list_free), nullptr);
                sdp_list_free(protocolos, nullptr);
            }
        }
        sdp_list_free(respostas, reinterpret_cast<sdp_free_func_t>(sdp_record_free));
    }
    sdp_list_free(busca, nullptr);
    sdp_list_free(atributos, nullptr);
    sdp_close(sessao);
    return canal;
}

} // namespace

// Only a permission error means no access. Any other failure, such as the bus or BlueZ being
// unreachable, still returns true.
bool BluetoothAdapter::Permitido() {
    try {
        Barramento b;
        Objetos(b);
    } catch (const PlatformError& e) {
        return !AcessoNegado(e);
    }
    return true;
}

bool BluetoothAdapter::Ligar() {
    Barramento b;
    // Only the first object carrying the adapter interface is considered. The result is true when
    // it is already powered or when setting Powered succeeds. A failed set returns false instead
    // of throwing, and false is also the result when no adapter exists.
    for (const Objeto& o : Objetos(b)) {
        if (!o.adaptador)
            continue;
        if (o.ligado)
            return true;
        ErroBus erro;
        int r = sd_bus_set_property(b.bus, kBlueZ, o.caminho.c_str(), kAdaptador, "Powered", &erro.e, "b", 1);
        return r >= 0;
    }
    return false;
}

std::vector<BluetoothDevice> BluetoothAdapter::Dispositivos() {
    Barramento b;
    std::vector<BluetoothDevice> lista;
    // Moving out of each Objeto is fine because the list returned by Objetos is a temporary that
    // is dropped after the loop.
    for (Objeto& o : Objetos(b))
        if (o.dispositivo)
            lista.push_back(std::move(o.d));
    return lista;
}

namespace {

// Sockets are kept as intptr_t; on this system the value is the file descriptor.
int Fd(std::intptr_t soquete) {
    return static_cast<int>(soquete);
}

} // namespace

std::error_code BluetoothSocket::Fechar(std::intptr_t soquete) {
    // Linux frees the descriptor even when close reports EINTR, so it is never retried.
    if (::close(Fd(soquete)) != 0 && errno != EINTR)
        return posix::UltimoErro();
    return {};
}

void BluetoothSocket::NaoBloquear() {
    int flags = ::fcntl(Fd(fSoquete), F_GETFL);
    ::fcntl(Fd(fSoquete), F_SETFL, flags | O_NONBLOCK);
}

void BluetoothSocket::Connect(const std::string& endereco, std::error_code& erro) {
    erro.clear();
    // An address that str2ba cannot parse fails with invalid_argument before any socket is opened.
    Recomecar(endereco);
    sockaddr_rc alvo{};
    alvo.rc_family = AF_BLUETOOTH;
    if (str2ba(endereco.c_str(), &alvo.rc_bdaddr) < 0) {
        erro = std::make_error_code(std::errc::invalid_argument);
        return;
    }
    // Most printers offer their serial port on the first channel; the directory says which it is.
    std::uint8_t canal = CanalSPP(alvo.rc_bdaddr);
    // CanalSPP returns 0 when the directory cannot be asked, so channel 1 is then used.
    alvo.rc_channel = canal ? canal : 1;
    int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, BTPROTO_RFCOMM);
    if (fd < 0) {
        erro = posix::UltimoErro();
        return;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&alvo), sizeof alvo) < 0) {
        // Because the socket is non-blocking, connect usually returns EINPROGRESS. The wait for
        // POLLOUT then decides the outcome: 0 ready means ETIMEDOUT, a poll failure means errno,
        // and otherwise SO_ERROR holds the connect result. Every failure path closes its own fd.
        if (errno != EINPROGRESS) {
            erro = posix::UltimoErro();
            ::close(fd);
            return;
        }
        int pronto = posix::Esperar(fd, POLLOUT, fTempo);
        int codigo = 0;
        socklen_t tamanho = sizeof codigo;
        if (pronto == 0)
            codigo = ETIMEDOUT;
        else if (pronto < 0)
            codigo = errno;
        else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &codigo, &tamanho) < 0)
            codigo = errno;
        if (codigo != 0) {
            erro = std::error_code(codigo, std::generic_category());
            ::close(fd);
            return;
        }
    }
    // The descriptor is stored only once the connection has completed.
    fSoquete = fd;
}

std::string BluetoothSocket::Chegou(int milissegundos) {
    std::error_code erro;
    std::string dados = posix::Chegou(Fd(fSoquete), milissegundos, std::errc::connection_reset, erro);
    if (erro)
        Falhar("read from", erro);
    return dados;
}

std::size_t BluetoothSocket::EnviarParte(std::string_view parte) {
    // The wait is bounded by fTempo; none ready within it fails with timed_out.
    int pronto = posix::Esperar(Fd(fSoquete), POLLOUT, fTempo);
    if (pronto < 0)
        Falhar("send to", posix::UltimoErro());
    if (pronto == 0)
        Falhar("send to", std::make_error_code(std::errc::timed_out));
    // MSG_NOSIGNAL: a printer that drops the link is an error to report, not a signal that ends the
    // program.
    ssize_t n = ::send(Fd(fSoquete), parte.data(), parte.size(), MSG_NOSIGNAL);
    if (n < 0) {
        // These errors send nothing and return 0, so the Send loop simply tries the part again.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        Falhar("send to", posix::UltimoErro());
    }
    return static_cast<std::size_t>(n);
}

std::size_t BluetoothSocket::NaFilaDoSistema() {
    int naFila = 0;
    // A failed FIONREAD counts as nothing queued, and a negative count is clamped to 0.
    if (::ioctl(Fd(fSoquete), FIONREAD, &naFila) != 0)
        naFila = 0;
    return static_cast<std::size_t>(naFila < 0 ? 0 : naFila);
}

void BluetoothSocket::DescartarEntrada() {
    std::string descartado;
    // At most 64 zero-wait reads are made, stopping at the first that brings no data, so a peer
    // that keeps sending cannot hold the purge forever.
    for (int i = 0; i < 64; ++i) {
        descartado.clear();
        if (posix::LerDisponivel(Fd(fSoquete), 0, descartado) != posix::Leitura::Dados)
            break;
    }
}

} // namespace platform
