// First, alone: the header must compile by itself.
#include "device/OvraDeviceTCP.h"

#include "device/OvraDevice.h"
#include "platform/FileSystem.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/Loopback.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Loopback;
using testsupport::MensagemDoErro;
using testsupport::TempDir;

// Returns false when the log file does not exist; otherwise it searches the whole file for the
// text.
bool LogTem(const std::string& arquivo, const std::string& trecho) {
    return platform::FileExists(arquivo) && platform::ReadFile(arquivo).find(trecho) != std::string::npos;
}

TEST(OvraDeviceTCPTest, SendsInChunksAndReadsEachMode) {
    TempDir dir;
    Loopback impressora;
    TOvraDevice device;
    device.SetArqLOG(dir.file("tcp.log"));
    device.SetPorta("TCP:127.0.0.1:" + impressora.PortaTexto());
    device.SetSendBytesCount(4);
    device.Ativar();
    // Ativar returns before the test accepts, so the connection is already complete, waiting in
    // the listener's backlog.
    impressora.Aceitar();
    // The log records the host and port separately, and its lines end in CRLF.
    EXPECT_TRUE(LogTem(dir.file("tcp.log"), "  IP:127.0.0.1, Porta:" + impressora.PortaTexto() + ")\r\n"));
    // With SendBytesCount 4, these 9 bytes go out as 4, 4 and 1; EnviaByte adds a tenth byte,
    // which is why 10 bytes are read.
    device.EnviaString("\x1b@Recibo\n");
    device.EnviaByte(0x0C);
    EXPECT_EQ(impressora.Ler(10), "\x1b@Recibo\n\x0C");
    EXPECT_TRUE(LogTem(dir.file("tcp.log"), "  BytesToSend:4\r\n"));
    EXPECT_TRUE(LogTem(dir.file("tcp.log"), "  BytesToSend:1\r\n"));

    impressora.Escrever("ST\x03"
                        "AB");
    // The "\x03" terminator is consumed and not returned, so "AB" is left and BytesParaLer reports
    // 2.
    EXPECT_EQ(device.LeString(500, 0, "\x03"), "ST");
    EXPECT_EQ(device.BytesParaLer(), 2);
    EXPECT_EQ(device.LeString(500, 1, ""), "A");
    EXPECT_EQ(device.LeByte(500), 'B');
    impressora.Escrever("pacote");
    // With no count and no terminator, LeString returns the whole of what arrived, "pacote".
    EXPECT_EQ(device.LeString(500), "pacote");
    device.Desativar();
    EXPECT_EQ(impressora.Ler(0), ""); // an orderly close
}

TEST(OvraDeviceTCPTest, LimparKeepsWhatIsStillBeingSent) {
    Loopback impressora;
    TOvraDevice device;
    device.SetPorta("TCP:127.0.0.1:" + impressora.PortaTexto());
    device.Ativar();
    impressora.Aceitar();
    impressora.Escrever("old");
    device.EnviaString("tail");
    // Reading the single byte 'o' leaves "ld" unread, which Limpar then discards.
    EXPECT_EQ(device.LeByte(500), 'o');
    device.Limpar();
    EXPECT_EQ(device.BytesParaLer(), 0);
    // Data already handed to send is not discarded: all four bytes of "tail" still arrive.
    EXPECT_EQ(impressora.Ler(4), "tail");
}

TEST(OvraDeviceTCPTest, IPv6LoopbackInBrackets) {
    namespace soquete = testsupport::soquete;
    [[maybe_unused]] soquete::Winsock winsock;
    soquete::Socket fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    socklen_t n = sizeof a;
    // If no IPv6 socket can be made or bound to ::1, the socket is closed and the check is skipped
    // instead of failed.
    if (fd == soquete::Nenhum || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        soquete::Fechar(fd);
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    }
    ::listen(fd, 1);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    TOvraDevice device;
    // The IPv6 address is written in brackets so its colons are not read as the port separator.
    device.SetPorta("TCP:[::1]:" + std::to_string(ntohs(a.sin6_port)));
    device.Ativar();
    // IP() returns the address without the brackets.
    EXPECT_EQ(device.DeviceTCP().IP(), "::1");
    device.Desativar();
    soquete::Fechar(fd);
}

TEST(OvraDeviceTCPTest, HostAloneUsesTheRawPrintingPort) {
    TempDir dir;
    TOvraDevice device;
    device.SetArqLOG(dir.file("tcp.log"));
    device.SetTimeOutMilissegundos(200);
    device.SetPorta("TCP:127.0.0.1");
    try {
        // Whether or not the connection succeeds, the port has already been resolved, so any
        // exception is swallowed and only the resolved port is checked.
        device.Ativar(); // nothing listens on 9100 here, most likely; either way the port is 9100
        device.Desativar();
    } catch (const std::exception&) {
    }
    EXPECT_EQ(device.DeviceTCP().PortaTCP(), "9100");
    // The default port shows in the log even when the connection failed.
    EXPECT_TRUE(LogTem(dir.file("tcp.log"), "  IP:127.0.0.1, Porta:9100)"));
}

TEST(OvraDeviceTCPTest, BadAddressesAreRefusedBeforeAnyConnection) {
    // The cases are: no host, an empty host before the port, an empty port, a non-numeric port, a
    // port of six digits, port 0, 65536 (one past the last valid port) and an unclosed IPv6
    // bracket.
    for (const char* porta : {"TCP:", "TCP::9100", "TCP:127.0.0.1:", "TCP:127.0.0.1:abc",
                              "TCP:127.0.0.1:910012", "TCP:127.0.0.1:0", "TCP:127.0.0.1:65536", "TCP:[::1"}) {
        TOvraDevice device;
        device.SetPorta(porta);
        // The message quotes the port text exactly as it was given, and the device stays inactive.
        EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, std::string("Endereço TCP inválido [") + porta + "]");
        EXPECT_FALSE(device.Ativo());
    }
}

TEST(OvraDeviceTCPTest, RefusedPortIsTheSocketsOwnError) {
    TempDir dir;
    TOvraDevice device;
    device.SetArqLOG(dir.file("tcp.log"));
    device.SetPorta("TCP:127.0.0.1:" + std::to_string(testsupport::PortaRecusada()));
    std::string mensagem = MensagemDoErro([&] { device.Ativar(); });
    // The message is the socket's own error text, not a message written by the device.
    EXPECT_NE(mensagem.find("Connection refused"), std::string::npos) << mensagem;
    EXPECT_FALSE(device.Ativo());
    // The same message is logged with a PlatformError prefix.
    EXPECT_TRUE(LogTem(dir.file("tcp.log"), "PlatformError: " + mensagem));
}

TEST(OvraDeviceTCPTest, AReceiptThePrinterDidNotTakeIsAnError) {
    struct Caso {
        const char* nome;
        std::size_t tamanho;
        bool resetar;
        const char* motivo;
    };
    // The first case sends 1<<20 = 1048576 bytes to a peer that reads nothing; the second sends 64
    // bytes and then resets the connection.
    const Caso casos[] = {
        {"a printer that stopped reading", 1 << 20, false, "Connection timed out"},
        {"a printer that reset the connection", 64, true, "Connection reset by peer"},
    };
#ifdef _WIN32
    GTEST_SKIP() << "Windows counts the bytes a peer has not acknowledged only through SIO_TCP_INFO "
                    "(Windows 10 1703 on), which Wine lacks";
#endif
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TempDir dir;
        Loopback impressora;
        impressora.EncolherRecepcao();
        TOvraDevice device;
        device.SetArqLOG(dir.file("tcp.log"));
        device.SetTimeOutMilissegundos(300);
        device.SetPorta("TCP:127.0.0.1:" + impressora.PortaTexto());
        device.Ativar();
        impressora.Aceitar();
        // The whole receipt may fit in the system's queue, or part of it may be refused in time:
        // either way printing it fails, by the send or by the deactivation.
        std::string mensagem = MensagemDoErro([&] {
            device.EnviaString(std::string(c.tamanho, 'x'));
            if (c.resetar)
                impressora.Resetar();
            device.Desativar();
        });
        // Both cases end in the same format: "cannot send to", then host:port, then the system's
        // reason.
        EXPECT_EQ(mensagem, "cannot send to 127.0.0.1:" + impressora.PortaTexto() + ": " + c.motivo);
        EXPECT_TRUE(LogTem(dir.file("tcp.log"), "PlatformError: " + mensagem + "\r\n"));
        MensagemDoErro([&] { device.Desativar(); }); // after a failed send: it fails again, and closes
        // After the second Desativar, both the device and its socket report closed.
        EXPECT_FALSE(device.Ativo());
        EXPECT_FALSE(device.Socket().IsConnected());
    }
}

TEST(OvraDeviceTCPTest, ReadTimeOutAndAPeerThatLeftAreErrors) {
    Loopback impressora;
    TOvraDevice device;
    device.SetPorta("TCP:127.0.0.1:" + impressora.PortaTexto());
    device.Ativar();
    impressora.Aceitar();
    // A 20 ms read with nothing sent throws PlatformError instead of returning an empty string.
    EXPECT_THROW(device.LeString(20, 1, ""), platform::PlatformError);
    impressora.Fechar();
    // After the peer closes, a read also throws rather than returning what it has.
    EXPECT_THROW(device.LeString(500), platform::PlatformError);
}

} // namespace
