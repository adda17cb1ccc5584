#pragma once

#include "PlatformError.h"

#include <memory>
#include <string>

namespace platform {

class TcpSocket;

// A TCP server's listening socket: the side of a network printer, which waits for the programs that
// print to it. Every operation throws PlatformError with the system's text.
class TcpListener {
public:
    TcpListener();
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on the first address of the host that takes it ("127.0.0.1", "::1", "0.0.0.0"; empty:
    // every address), at the service port; port "0" lets the system choose a free one (see Port).
    void Listen(const std::string& host, const std::string& porta);
    bool IsListening() const;
    // The port listened on, as the system assigned it.
    int Port() const;

    // Waits at most `milissegundos` for a program to connect; true when one did, and `cliente` is
    // then that connection (any connection it held is closed first). False when none came in time.
    bool Accept(TcpSocket& cliente, int milissegundos);

    // Stops listening; connections already accepted go on.
    void Close();

private:
    [[noreturn]] void Falhar(const std::string& acao, std::error_code codigo) const;

    struct Estado;
    std::unique_ptr<Estado> fEstado;
    std::string fEndereco;
};

} // namespace platform
