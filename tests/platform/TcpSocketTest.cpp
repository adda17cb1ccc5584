// First, alone: the header must compile by itself.
#include "platform/TcpSocket.h"

#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/Loopback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using platform::PlatformError;
using platform::TcpSocket;
using testsupport::Loopback;

template <typename F> std::error_code CodigoDoErro(F&& acao) {
    try {
        acao();
    } catch (const PlatformError& e) {
        return e.Codigo();
    }
    return {};
}

TEST(TcpSocketTest, SendsAndReadsEachModeOverLoopback) {
    Loopback servidor;
    TcpSocket s;
    s.Connect("127.0.0.1", servidor.PortaTexto());
    servidor.Aceitar();
    s.Send(std::string("\x1b@texto\0", 8));
    s.SendByte('\n');
    EXPECT_EQ(servidor.Ler(9), std::string("\x1b@texto\0\n", 9));

    servidor.Escrever("OK\r\nXY1");
    EXPECT_EQ(s.RecvUntil("\r\n", 500), "OK");
    EXPECT_EQ(s.RecvExact(2, 500), "XY");
    EXPECT_EQ(s.BytesWaiting(), 1u);
    EXPECT_EQ(s.RecvByte(500), '1');
}

TEST(TcpSocketTest, PartialArrivalsAreJoinedAndATimeOutLosesNothing) {
    Loopback servidor;
    TcpSocket s;
    s.Connect("localhost", servidor.PortaTexto());
    servidor.Aceitar();
    servidor.Escrever("AB");
    EXPECT_EQ(CodigoDoErro([&] { s.RecvExact(3, 20); }), std::errc::timed_out);
    servidor.Escrever("C");
    EXPECT_EQ(s.RecvExact(3, 500), "ABC");
    servidor.Escrever("late");
    EXPECT_EQ(s.RecvPacket(500), "late");
}

TEST(TcpSocketTest, PurgeInputDropsOnlyWhatCame) {
    Loopback servidor;
    TcpSocket s;
    s.Connect("127.0.0.1", servidor.PortaTexto());
    servidor.Aceitar();
    servidor.Escrever("stale");
    EXPECT_EQ(s.RecvByte(500), 's');
    s.PurgeInput();
    EXPECT_EQ(s.BytesWaiting(), 0u);
    s.Send("still sent");
    EXPECT_EQ(servidor.Ler(10), "still sent");
}

TEST(TcpSocketTest, RefusedPortAndClosedPeerAreErrors) {
    TcpSocket s;
    std::error_code erro;
    s.Connect("127.0.0.1", std::to_string(testsupport::PortaRecusada()), erro);
    EXPECT_EQ(erro, std::errc::connection_refused);
    EXPECT_THROW_MSG(s.Connect("127.0.0.1", std::to_string(testsupport::PortaRecusada())), PlatformError,
                     ::testing::HasSubstr("Connection refused"));

    Loopback servidor;
    s.Connect("127.0.0.1", servidor.PortaTexto());
    servidor.Aceitar();
    servidor.Fechar();
    EXPECT_EQ(CodigoDoErro([&] { s.RecvPacket(500); }), std::errc::connection_reset);
}

TEST(TcpSocketTest, ConnectGivesUpAtTheTimeOutWhenTheBacklogIsFull) {
    Loopback servidor(0);
    // Nobody accepts: once the queue is full the listener ignores new connection requests.
    [[maybe_unused]] testsupport::soquete::Winsock winsock;
    std::vector<testsupport::soquete::Socket> enchimento;
    for (int i = 0; i < 8; ++i)
        enchimento.push_back(testsupport::soquete::ConectarSemEsperar(servidor.Porta()));
    TcpSocket s;
    s.SetTimeout(50);
    std::error_code erro;
    s.Connect("127.0.0.1", servidor.PortaTexto(), erro);
    EXPECT_EQ(erro, std::errc::timed_out) << erro.message();
    EXPECT_EQ(platform::TextoDoErro(erro), "Connection timed out") << "the same text on every system";
    for (auto fd : enchimento)
        testsupport::soquete::Fechar(fd);
}

TEST(TcpSocketTest, CloseLetsThePeerReceiveTheWholeTail) {
    Loopback servidor;
    std::string recibo(1 << 20, 'x');
    recibo.back() = 'Z';
    std::string recebido;
    TcpSocket s;
    s.Connect("127.0.0.1", servidor.PortaTexto());
    servidor.Aceitar();
    servidor.Escrever("unread status"); // unread input would turn a plain close into a reset
    std::thread leitor([&] { recebido = servidor.Ler(0); });
    s.Send(recibo);
    s.Close();
    leitor.join();
    EXPECT_EQ(recebido.size(), recibo.size());
    EXPECT_EQ(recebido, recibo);
}

TEST(TcpSocketTest, CloseReportsWhatThePeerNeverAcknowledged) {
    struct Caso {
        const char* nome;
        std::size_t tamanho;
        bool resetar;
        std::errc esperado;
    };
    const Caso casos[] = {
        {"a printer that stopped reading", 1 << 20, false, std::errc::timed_out},
        {"a printer that reset the connection", 64, true, std::errc::connection_reset},
    };
#ifdef _WIN32
    GTEST_SKIP() << "Windows counts the bytes a peer has not acknowledged only through SIO_TCP_INFO "
                    "(Windows 10 1703 on), which Wine lacks; without it a close leaves them to the system";
#endif
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Loopback impressora;
        impressora.EncolherRecepcao();
        TcpSocket s;
        s.SetTimeout(300);
        s.Connect("127.0.0.1", impressora.PortaTexto());
        impressora.Aceitar();
        // The kernel may take the whole receipt into its queue or refuse part of it in time: either
        // way the loss is reported, by the send or by the close.
        std::error_code envio = CodigoDoErro([&] { s.Send(std::string(c.tamanho, 'x')); });
        if (c.resetar)
            impressora.Resetar();
        std::error_code fechamento = CodigoDoErro([&] { s.Close(); });
        EXPECT_EQ(envio ? envio : fechamento, std::make_error_code(c.esperado));
        EXPECT_FALSE(s.IsConnected());
    }
}

TEST(TcpSocketTest, FinishWaitsUntilThePeerHasEverything) {
    Loopback servidor;
    TcpSocket s;
    s.Connect("127.0.0.1", servidor.PortaTexto());
    servidor.Aceitar();
    s.Send("job");
    std::error_code erro;
    s.Finish(erro);
    EXPECT_FALSE(erro) << erro.message();
    EXPECT_TRUE(s.IsConnected());
    EXPECT_EQ(servidor.Ler(0), "job"); // the end of the stream reached the printer
    s.Close(erro);
    EXPECT_FALSE(erro) << erro.message();
}

TEST(TcpSocketTest, UnknownServiceIsAnError) {
    TcpSocket s;
    std::error_code erro;
    s.Connect("127.0.0.1", "no-such-service", erro);
    EXPECT_TRUE(erro);
    EXPECT_FALSE(s.IsConnected());
}

} // namespace
