// First, alone: the header must compile by itself.
#include "platform/TcpListener.h"

#include "platform/TcpSocket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::PlatformError;
using platform::TcpListener;
using platform::TcpSocket;

std::error_code CodigoAoLer(TcpSocket& s) {
    try {
        s.RecvPacket(5000);
    } catch (const PlatformError& e) {
        return e.Codigo();
    }
    return {};
}

// A port the system chose; each connection in turn is taken, talks both ways, and its end is seen
// as the peer gone. Nobody waiting: no connection.
TEST(TcpListenerTest, TakesEachConnectionOnAPortTheSystemChose) {
    TcpListener ouvinte;
    ouvinte.Listen("127.0.0.1", "0");
    ASSERT_TRUE(ouvinte.IsListening());
    const std::string porta = std::to_string(ouvinte.Port());
    ASSERT_NE(porta, "0");
    TcpSocket servidor;
    EXPECT_FALSE(ouvinte.Accept(servidor, 0));
    EXPECT_FALSE(servidor.IsConnected());
    for (const std::string texto : {"primeiro", "segundo"}) {
        TcpSocket cliente;
        // Where the system cannot say what the peer acknowledged (Wine), closing waits out the
        // time-out for the peer's own close, which comes after.
        cliente.SetTimeout(500);
        cliente.Connect("127.0.0.1", porta);
        ASSERT_TRUE(ouvinte.Accept(servidor, 5000));
        cliente.Send(texto);
        EXPECT_EQ(servidor.RecvExact(texto.size(), 5000), texto);
        servidor.Send(std::string("\x10\x04\x01", 3));
        EXPECT_EQ(cliente.RecvExact(3, 5000), std::string("\x10\x04\x01", 3));
        cliente.Close();
        EXPECT_EQ(CodigoAoLer(servidor), std::errc::connection_reset);
    }
    // A port taken is refused with the system's reason, naming the address.
    TcpListener outro;
    try {
        outro.Listen("127.0.0.1", porta);
        ADD_FAILURE() << "a second listener on the same port";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.Codigo(), std::errc::address_in_use);
        EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + porta), std::string::npos) << e.what();
    }
    ouvinte.Close();
    EXPECT_FALSE(ouvinte.IsListening());
    TcpSocket recusado;
    std::error_code erro;
    recusado.Connect("127.0.0.1", porta, erro);
    EXPECT_TRUE(erro);
}

} // namespace
