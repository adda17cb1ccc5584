// First, alone: the header must compile by itself.
#include "device/OvraDeviceBlueTooth.h"

#include "BlueZPrivado.h"
#include "LogDoDevice.h"
#include "device/OvraDevice.h"
#include "device/OvraPortasImpressora.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testsupport::BlueZPrivado;
using testsupport::TempDir;

// Classes of device: a printer (imaging, printer), a phone (smartphone), and a laptop.
constexpr int kImpressora = 0x040680;
// Parear writes each of these values as the paired device's Class property. In the printer-only
// listing the tests expect only the device paired with kImpressora; the other two show up only
// when every paired device is asked for.
constexpr int kTelefone = 0x5a020c;
constexpr int kNotebook = 0x10010c;

// Each test gets its own private bus with a mocked BlueZ, plus a device that logs into a fresh
// temporary folder. When dbus-daemon or python3-dbusmock is missing, the test is skipped rather
// than failed.
class BlueZ : public testing::Test {
protected:
    void SetUp() override {
        std::string motivo = BlueZPrivado::Indisponivel();
        if (!motivo.empty())
            GTEST_SKIP() << motivo;
        // This is made only after the skip check, because the constructor starts dbus-daemon and
        // the mock and throws if BlueZ never answers. It also points DBUS_SYSTEM_BUS_ADDRESS at
        // the private bus, so the device's own D-Bus code talks to the mock.
        bluez = std::make_unique<BlueZPrivado>();
        device.SetArqLOG(pasta.file("device.log"));
    }

    // The hci0 adapter must come first, since every device call in BlueZPrivado names hci0. Three
    // devices are paired with their classes and a fourth is only added, so listing and connecting
    // can be shown to pass over an unpaired device.
    void Pareados() {
        bluez->AdicionarAdaptador();
        bluez->AdicionarDispositivo("00:11:22:33:44:01", "Impressora BT");
        bluez->Parear("00:11:22:33:44:01", kImpressora);
        bluez->AdicionarDispositivo("00:11:22:33:44:02", "Telefone");
        bluez->Parear("00:11:22:33:44:02", kTelefone);
        bluez->AdicionarDispositivo("00:11:22:33:44:03", "Notebook");
        bluez->Parear("00:11:22:33:44:03", kNotebook);
        // Seen nearby, never paired.
        bluez->AdicionarDispositivo("00:11:22:33:44:04", "Impressora Vizinha");
    }

    // The log is read afresh at each call, so a check sees what was logged up to that moment.
    std::vector<std::string> Log() { return LinhasDoLog(pasta.file("device.log")); }

    TempDir pasta;
    std::unique_ptr<BlueZPrivado> bluez;
    TOvraDevice device;
};

TEST_F(BlueZ, ListsPairedPrintersOrEveryPairedDevice) {
    Pareados();
    std::vector<std::string> impressoras;
    // With false only printers are listed, judged by the paired device's class. Each port is the
    // device's name behind the BTH: prefix.
    device.AcharPortasBlueTooth(impressoras, false);
    EXPECT_THAT(impressoras, ElementsAre("BTH:Impressora BT"));
    std::vector<std::string> todas;
    device.AcharPortasBlueTooth(todas, true);
    // The unpaired fourth device never appears, even when every paired device is asked for.
    EXPECT_THAT(todas, testing::UnorderedElementsAre("BTH:Impressora BT", "BTH:Telefone", "BTH:Notebook"));
    EXPECT_THAT(Log(), testing::Contains("BlueTooth Conectado!"));
    // The search logs its own name as the very first line of the log.
    EXPECT_EQ(Log().front(), "AcharPortasBlueTooth");
}

TEST_F(BlueZ, ThePrinterSearchOffersThePairedPrintersWithTheirAddresses) {
    Pareados();
    std::vector<TOvraPortaImpressora> bth;
    // ProcurarPortasImpressora returns every kind of port, so only the Bluetooth ones are kept.
    // For those, Descricao carries the device's address rather than its name.
    for (const TOvraPortaImpressora& p : ProcurarPortasImpressora(device))
        if (p.Tipo == dtBlueTooth)
            bth.push_back(p);
    ASSERT_EQ(bth.size(), 1u);
    EXPECT_EQ(bth[0].Porta, "BTH:Impressora BT");
    EXPECT_EQ(bth[0].Descricao, "00:11:22:33:44:01");
}

TEST_F(BlueZ, AnAdapterThatIsOffIsSwitchedOn) {
    Pareados();
    // Powered is set to false on hci0 after pairing. The printer is still listed, so the search
    // works with an adapter that starts powered off.
    bluez->DesligarAdaptador();
    std::vector<std::string> portas;
    device.AcharPortasBlueTooth(portas, false);
    EXPECT_THAT(portas, ElementsAre("BTH:Impressora BT"));
    EXPECT_THAT(Log(), testing::Contains("BlueTooth Conectado!"));
}

// There is no Pareados call here, so the mock has no adapter at all. Bluetooth then finds nothing
// and logs that it is disconnected, and AcharPortas does not throw.
TEST_F(BlueZ, WithoutAnAdapterNothingIsListed) {
    std::vector<std::string> portas;
    device.AcharPortas(portas); // and the other kinds of port are still asked for
    // rfind with position 0 can only match at the start, so this checks that no entry begins with
    // BTH:.
    EXPECT_TRUE(std::none_of(portas.begin(), portas.end(),
                             [](const std::string& p) { return p.rfind("BTH:", 0) == 0; }));
    EXPECT_THAT(Log(), testing::Contains("BlueTooth Desconetado!"));
}

TEST_F(BlueZ, OnlyAPairedDeviceOfThatNameIsConnected) {
    Pareados();
    // All four fail the same way: a device seen but never paired, a name found nowhere, the right
    // name in the wrong case, and an empty name. A port connects only when its name exactly
    // matches a paired device's name.
    struct Caso {
        std::string porta;
        std::string mensagem;
    } casos[] = {
        {"BTH:Impressora Vizinha", "Dispositivo [BTH:Impressora Vizinha] não encontrado ou não pareado"},
        {"BTH:Ninguem", "Dispositivo [BTH:Ninguem] não encontrado ou não pareado"},
        {"BTH:impressora bt", "Dispositivo [BTH:impressora bt] não encontrado ou não pareado"},
        {"BTH:", "Dispositivo [BTH:] não encontrado ou não pareado"},
    };
    for (const Caso& c : casos) {
        device.SetPorta(c.porta);
        EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, c.mensagem) << c.porta;
        // A failed activation leaves the device inactive.
        EXPECT_FALSE(device.Ativo());
    }
}

TEST_F(BlueZ, AFailedLinkNamesTheDeviceAndLogsTheReason) {
    Pareados();
    std::string endereco;
    // The socket connect is replaced by one that records the chosen device's address and then
    // throws, so the failure path runs without a radio.
    device.DeviceBlueTooth().ConectarSocket = [&](platform::BluetoothSocket&,
                                                  const platform::BluetoothDevice& d) {
        endereco = d.endereco;
        throw platform::PlatformError("cannot connect to 00:11:22:33:44:01: Host is down");
    };
    device.SetPorta("BTH:Impressora BT");
    // The message names the device by its name only. The platform's reason, which carries the
    // address, goes to the log indented by two spaces.
    EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, "Erro ao conectar com Dispositivo [Impressora BT]");
    EXPECT_EQ(endereco, "00:11:22:33:44:01");
    EXPECT_THAT(Log(), testing::Contains("  cannot connect to 00:11:22:33:44:01: Host is down"));
    EXPECT_FALSE(device.Ativo());
}

TEST(BlueZNegado, WithoutLeaveToUseBluetoothNothingIsListedOrConnected) {
    std::string motivo = BlueZPrivado::Indisponivel();
    if (!motivo.empty())
        GTEST_SKIP() << motivo;
    // true adds a mandatory policy that denies this process BlueZ's ObjectManager call. The
    // device's D-Bus questions then fail with permission denied instead of listing anything.
    BlueZPrivado bluez(true);
    bluez.AdicionarAdaptador();
    bluez.AdicionarDispositivo("00:11:22:33:44:01", "Impressora BT");
    bluez.Parear("00:11:22:33:44:01", kImpressora);
    TempDir pasta;
    TOvraDevice device;
    device.SetArqLOG(pasta.file("device.log"));
    device.SetPorta("BTH:Impressora BT");
    // PedirPermissoes reports false under that refusal. Ativar throws its own message, the listing
    // comes back empty without throwing, and the log records the exception's class and message.
    EXPECT_FALSE(device.PedirPermissoes());
    EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, "Sem Permissão para acesso a Dispositivos BlueTooth");
    std::vector<std::string> portas;
    device.AcharPortasBlueTooth(portas, true);
    EXPECT_TRUE(portas.empty());
    EXPECT_THAT(LinhasDoLog(pasta.file("device.log")),
                testing::Contains("EOvraDevice: Sem Permissão para acesso a Dispositivos BlueTooth"));
}

// The printer's end of the link is the other end of a socket pair.
class LinkBT : public BlueZ {
protected:
    // The whole BlueZ setup runs first, and this stops if that setup skipped: bluez is made only
    // when the test is not skipped, and Pareados dereferences it.
    void SetUp() override {
        BlueZ::SetUp();
        if (IsSkipped())
            return;
        Pareados();
        int fds[2];
        // fds[0] goes to the device and fds[1] stays here as the printer. The replaced connect
        // adopts fds[0] into the device's socket under the chosen device's address, so Ativar
        // succeeds without a radio.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        impressora = fds[1];
        device.DeviceBlueTooth().ConectarSocket = [fd = fds[0]](platform::BluetoothSocket& s,
                                                                const platform::BluetoothDevice& d) {
            s.Adopt(fd, d.endereco);
        };
        device.SetPorta("BTH:Impressora BT");
        device.SetTimeOutMilissegundos(2000);
        device.Ativar();
    }
    // impressora is -1 when a test has already closed it itself, so it is never closed twice.
    void TearDown() override {
        if (impressora >= 0)
            ::close(impressora);
    }

    // Reads until n bytes have come, stopping early when nothing arrives within 5 seconds or the
    // device's end is closed. A Ler(1) that returns empty therefore means the link was closed.
    std::string Ler(std::size_t n) {
        std::string lido;
        char bloco[4096];
        while (lido.size() < n) {
            pollfd p{impressora, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                break;
            // It never asks for more than is still missing, so bytes meant for a later Ler stay in
            // the socket.
            ssize_t r = ::read(impressora, bloco, std::min(sizeof bloco, n - lido.size()));
            if (r <= 0)
                break;
            lido.append(bloco, static_cast<std::size_t>(r));
        }
        return lido;
    }
    void Escrever(const std::string& s) {
        // The socket pair takes these few bytes in one write, so a short write counts as a failure
        // here.
        ASSERT_EQ(::write(impressora, s.data(), s.size()), ssize_t(s.size()));
    }

    int impressora = -1;
};

TEST_F(LinkBT, SendsInChunksAndReadsTheThreeWays) {
    // The receipt below is 12 bytes (escape, @, Recibo, NUL, 0xff, CR, LF), so with 4 bytes per
    // send it goes out as three chunks of 4, and the log shows BytesToSend:4.
    device.SetSendBytesCount(4);
    // The receipt is built in pieces so that the NUL stays inside the string. The NUL, 0xff and CR
    // LF show that the link passes those byte values untouched.
    const std::string recibo = std::string("\x1b@Recibo") + '\0' + "\xff\r\n";
    device.EnviaString(recibo);
    EXPECT_EQ(Ler(recibo.size()), recibo);
    EXPECT_THAT(Log(), testing::Contains("  TOvraDeviceBlueTooth.EnviaString"));
    EXPECT_THAT(Log(), testing::Contains("  BytesToSend:4"));

    // LeString(0, 1) takes one byte and LeByte takes the next as a number, 0x15. LeString with a
    // "\r" terminator then returns OK without the CR, which leaves the four bytes of MAIS waiting.
    Escrever("\x14\x15OK\rMAIS");
    EXPECT_EQ(device.LeString(0, 1), "\x14");
    EXPECT_EQ(device.LeByte(), 0x15);
    EXPECT_EQ(device.LeString(0, 0, "\r"), "OK");
    EXPECT_EQ(device.BytesParaLer(), 4);
    EXPECT_EQ(device.LeString(), "MAIS");
    // Nothing more is waiting, so this read fails with a timed-out PlatformError rather than
    // returning empty.
    EXPECT_THROW_MSG(device.LeString(20, 1), platform::PlatformError, HasSubstr("timed out"));
    Escrever("velho");
    // Limpar discards the five bytes that arrived but were never read.
    device.Limpar();
    EXPECT_EQ(device.BytesParaLer(), 0);
    device.Desativar();
    EXPECT_EQ(Ler(1), ""); // the printer sees the link closed
}

TEST_F(LinkBT, APrinterThatGoesAwayIsAnErrorNotASilentLoss) {
    ::close(impressora);
    impressora = -1;
    // Once the printer's end is closed, the read reports a reset and the send a broken pipe, so
    // neither returns empty or appears to succeed. Desativar still works afterwards and leaves the
    // device inactive.
    EXPECT_THROW_MSG(device.LeString(500), platform::PlatformError, HasSubstr("reset"));
    EXPECT_THROW_MSG(device.EnviaString("recibo"), platform::PlatformError, HasSubstr("Broken pipe"));
    device.Desativar();
    EXPECT_FALSE(device.Ativo());
}

} // namespace
