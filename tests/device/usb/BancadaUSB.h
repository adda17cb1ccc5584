#pragma once

// A USB bus made of recordings: umockdev puts the recorded sysfs and device nodes in place of the
// real ones, so the real libusb code lists and opens the recorded printers. ImpressoraUSB serves a
// recorded node: the bulk transfers libusb submits on a usbdevfs node (a printer without the kernel's
// printer driver), or the writes to the driver's /dev/usb/lp node. It keeps what was written, answers
// reads from a queue, and can be unplugged after a given number of bytes, as a cable pulled
// mid-receipt.
//
// The program must run under umockdev's preload library; main() starts it again under it.

#include "platform/FileSystem.h"

#include <umockdev.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>

namespace testsupport {

class ImpressoraUSB {
public:
    ImpressoraUSB() : fBase(umockdev_ioctl_base_new()) {
        g_signal_connect(fBase, "handle-ioctl", G_CALLBACK(&ImpressoraUSB::TratarIoctl), this);
        g_signal_connect(fBase, "handle-write", G_CALLBACK(&ImpressoraUSB::TratarEscrita), this);
    }
    ~ImpressoraUSB() {
        std::lock_guard<std::mutex> trava(fTrava);
        for (auto* u : fProntas)
            g_object_unref(u);
        for (auto* u : fLeiturasPendentes)
            g_object_unref(u);
        g_object_unref(fBase);
    }
    ImpressoraUSB(const ImpressoraUSB&) = delete;
    ImpressoraUSB& operator=(const ImpressoraUSB&) = delete;

    UMockdevIoctlBase* Base() const { return fBase; }

    std::string Recebido() {
        std::lock_guard<std::mutex> trava(fTrava);
        return fRecebido;
    }
    // What the printer sends back, one transfer each.
    void Responder(const std::string& bytes) {
        std::lock_guard<std::mutex> trava(fTrava);
        fRespostas.push_back(bytes);
    }
    // From now on, the printer is gone once it has taken `bytes` more.
    void DesligarDepoisDe(std::size_t bytes) {
        std::lock_guard<std::mutex> trava(fTrava);
        fLimite = fRecebido.size() + bytes;
    }

private:
    static gboolean TratarIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* cliente, gpointer dados) {
        return static_cast<ImpressoraUSB*>(dados)->Tratar(cliente);
    }

    // A write to the kernel's printer node (a printer held by its driver).
    static gboolean TratarEscrita(UMockdevIoctlBase*, UMockdevIoctlClient* cliente, gpointer dados) {
        auto* eu = static_cast<ImpressoraUSB*>(dados);
        std::lock_guard<std::mutex> trava(eu->fTrava);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(cliente);
        if (eu->fRecebido.size() >= eu->fLimite) {
            Concluir(cliente, -1, ENODEV);
            return TRUE;
        }
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(arg->data_len),
                                              eu->fLimite - eu->fRecebido.size());
        eu->fRecebido.append(reinterpret_cast<const char*>(arg->data), n);
        Concluir(cliente, static_cast<long>(n), 0);
        return TRUE;
    }

    static void Concluir(UMockdevIoctlClient* cliente, long resultado, int erro) {
        umockdev_ioctl_client_complete(cliente, resultado, erro);
    }

    gboolean Tratar(UMockdevIoctlClient* cliente) {
        std::lock_guard<std::mutex> trava(fTrava);
        const unsigned long pedido = umockdev_ioctl_client_get_request(cliente);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(cliente);
        GError* erro = nullptr;
        if (pedido == USBDEVFS_SUBMITURB) {
            if (fRecebido.size() >= fLimite) {
                Concluir(cliente, -1, ENODEV);
                return TRUE;
            }
            UMockdevIoctlData* urbDados = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), &erro);
            auto* urb = reinterpret_cast<usbdevfs_urb*>(urbDados->data);
            UMockdevIoctlData* buffer =
                umockdev_ioctl_data_resolve(urbDados, G_STRUCT_OFFSET(usbdevfs_urb, buffer),
                                            static_cast<gsize>(urb->buffer_length), &erro);
            urb->status = 0;
            if (urb->endpoint & USB_DIR_IN_) {
                fLeiturasPendentes.push_back(static_cast<UMockdevIoctlData*>(g_object_ref(urbDados)));
                AtenderLeituras();
            } else {
                std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(urb->buffer_length),
                                                      fLimite - fRecebido.size());
                fRecebido.append(reinterpret_cast<const char*>(buffer->data), n);
                urb->actual_length = static_cast<int>(n);
                if (n < static_cast<std::size_t>(urb->buffer_length))
                    urb->status = -ESHUTDOWN; // the cable went while this transfer was on its way
                fProntas.push_back(static_cast<UMockdevIoctlData*>(g_object_ref(urbDados)));
            }
            Concluir(cliente, 0, 0);
            return TRUE;
        }
        if (pedido == USBDEVFS_DISCARDURB) {
            // The caller gave up waiting for an answer: the read comes back cancelled.
            std::uint64_t endereco = 0;
            std::memcpy(&endereco, arg->data,
                        std::min<std::size_t>(sizeof endereco, static_cast<std::size_t>(arg->data_len)));
            for (auto i = fLeiturasPendentes.begin(); i != fLeiturasPendentes.end(); ++i)
                if ((*i)->client_addr == endereco) {
                    auto* urb = reinterpret_cast<usbdevfs_urb*>((*i)->data);
                    urb->status = -ENOENT;
                    urb->actual_length = 0;
                    fProntas.push_back(*i);
                    fLeiturasPendentes.erase(i);
                    Concluir(cliente, 0, 0);
                    return TRUE;
                }
            Concluir(cliente, -1, EINVAL);
            return TRUE;
        }
        if (pedido == USBDEVFS_REAPURB || pedido == USBDEVFS_REAPURBNDELAY) {
            if (fProntas.empty()) {
                Concluir(cliente, -1, fRecebido.size() >= fLimite ? ENODEV : EAGAIN);
                return TRUE;
            }
            UMockdevIoctlData* urbDados = fProntas.front();
            fProntas.pop_front();
            UMockdevIoctlData* destino = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), &erro);
            umockdev_ioctl_data_set_ptr(destino, 0, urbDados);
            g_object_unref(urbDados);
            Concluir(cliente, 0, 0);
            return TRUE;
        }
        // Claiming and releasing the interface, asking the capabilities: all granted.
        Concluir(cliente, 0, 0);
        return TRUE;
    }

    void AtenderLeituras() {
        while (!fLeiturasPendentes.empty() && !fRespostas.empty()) {
            UMockdevIoctlData* urbDados = fLeiturasPendentes.front();
            fLeiturasPendentes.pop_front();
            auto* urb = reinterpret_cast<usbdevfs_urb*>(urbDados->data);
            GError* erro = nullptr;
            UMockdevIoctlData* buffer =
                umockdev_ioctl_data_resolve(urbDados, G_STRUCT_OFFSET(usbdevfs_urb, buffer),
                                            static_cast<gsize>(urb->buffer_length), &erro);
            std::string resposta = fRespostas.front();
            fRespostas.pop_front();
            std::size_t n =
                std::min<std::size_t>(resposta.size(), static_cast<std::size_t>(urb->buffer_length));
            std::memcpy(buffer->data, resposta.data(), n);
            urb->actual_length = static_cast<int>(n);
            fProntas.push_back(urbDados);
        }
    }

    static constexpr unsigned USB_DIR_IN_ = 0x80;

    UMockdevIoctlBase* fBase;
    std::mutex fTrava;
    std::string fRecebido;
    std::size_t fLimite = std::numeric_limits<std::size_t>::max();
    std::deque<std::string> fRespostas;
    std::deque<UMockdevIoctlData*> fLeiturasPendentes;
    std::deque<UMockdevIoctlData*> fProntas;
};

// The recorded bus for one test; gone with the object.
class BancadaUSB {
public:
    BancadaUSB() : fBancada(umockdev_testbed_new()) {}
    ~BancadaUSB() { g_object_unref(fBancada); }
    BancadaUSB(const BancadaUSB&) = delete;
    BancadaUSB& operator=(const BancadaUSB&) = delete;

    // A recording from tests/device/usb ("impressoras.umockdev"); its "#" lines are notes.
    void Carregar(const std::string& gravacao) {
        std::string texto = platform::ReadFile(std::string(QUENDO_USB_GRAVACOES) + "/" + gravacao);
        std::string semNotas;
        std::size_t inicio = 0;
        while (inicio < texto.size()) {
            std::size_t fim = texto.find('\n', inicio);
            std::string linha =
                texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio + 1);
            if (linha.rfind("#", 0) != 0 && !(semNotas.empty() && linha == "\n"))
                semNotas += linha;
            inicio = fim == std::string::npos ? texto.size() : fim + 1;
        }
        GError* erro = nullptr;
        if (!umockdev_testbed_add_from_string(fBancada, semNotas.c_str(), &erro))
            throw std::runtime_error(gravacao + ": " + erro->message);
    }

    // The recorded usbdevfs node (for example "/dev/bus/usb/001/005") is served by `impressora`.
    void Ligar(const std::string& no, ImpressoraUSB& impressora) {
        GError* erro = nullptr;
        if (!umockdev_testbed_attach_ioctl(fBancada, no.c_str(), impressora.Base(), &erro))
            throw std::runtime_error(no + ": " + erro->message);
    }

    // What was written to a recorded character node ("/dev/usb/lp0"), which umockdev serves as a
    // terminal: the bytes that arrived, up to `n` of them (it stops early only when nothing more
    // comes for a long while).
    std::string Lido(const std::string& no, std::size_t n) {
        int fd = umockdev_testbed_get_dev_fd(fBancada, no.c_str());
        if (fd < 0)
            throw std::runtime_error(no + ": not a recorded character node");
        std::string lido;
        char bloco[4096];
        while (lido.size() < n) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                break;
            ssize_t r = ::read(fd, bloco, std::min(sizeof bloco, n - lido.size()));
            if (r <= 0)
                break;
            lido.append(bloco, static_cast<std::size_t>(r));
        }
        return lido;
    }

private:
    UMockdevTestbed* fBancada;
};

} // namespace testsupport
