// The virtual printer: the real quendo-preview listening, the program's own printer transports
// printing to it and asking its status.

#include "posprinter/OvraImpressoraVirtual.h"
#include "posprinter/OvraPosPrinter.h"
#include "posprinter/OvraPreview.h"

#include "device/OvraDevice.h"
#include "platform/FileSystem.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/ReciboTipico.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using testsupport::TempDir;

// quendo-preview [opcoes] --escutar, its standard output read line by line.
class Escuta {
public:
    Escuta(const std::string& porta, const std::string& pasta, std::vector<std::string> opcoes = {}) {
        int tubo[2];
        if (::pipe2(tubo, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
        std::vector<std::string> argumentos{QUENDO_PREVIEW_TOOL};
        argumentos.insert(argumentos.end(), opcoes.begin(), opcoes.end());
        argumentos.insert(argumentos.end(), {"--escutar", porta, pasta});
        std::vector<char*> argv;
        for (std::string& a : argumentos)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int r = ::posix_spawn(&fPid, argv[0], &acoes, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&acoes);
        ::close(tubo[1]);
        fSaida = tubo[0];
        if (r != 0)
            throw std::runtime_error("quendo-preview did not start");
    }
    ~Escuta() {
        if (fPid > 0)
            Parar();
        ::close(fSaida);
    }

    // The next line it writes (without its line break); empty when it ended without one, or wrote
    // nothing for a minute.
    std::string Linha() {
        for (;;) {
            if (const auto fim = fLido.find('\n'); fim != std::string::npos) {
                std::string linha = fLido.substr(0, fim);
                fLido.erase(0, fim + 1);
                return linha;
            }
            pollfd p{fSaida, POLLIN, 0};
            char bloco[512];
            const ssize_t n = ::poll(&p, 1, 60000) > 0 ? ::read(fSaida, bloco, sizeof bloco) : 0;
            if (n <= 0)
                return {};
            fLido.append(bloco, static_cast<std::size_t>(n));
        }
    }

    // Where its first line says it listens (the port's name, with the port the system chose); empty
    // when the first line is not that one.
    std::string Endereco() {
        const std::string linha = Linha(), prefixo = "quendo-preview: listening on ";
        if (linha.rfind(prefixo, 0) != 0)
            return {};
        return linha.substr(prefixo.size(), linha.find(',') - prefixo.size());
    }

    // SIGTERM; the exit code.
    int Parar() {
        ::kill(fPid, SIGTERM);
        int status = 0;
        ::waitpid(fPid, &status, 0);
        fPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t fPid = -1;
    int fSaida = -1;
    std::string fLido;
};

// Two pseudo-terminal pairs wired as a null-modem cable: what one side's port sends the other's
// reads. quendo-preview opens one end, the printer component the other.
class CaboSerial {
public:
    CaboSerial() : fFio([this] { Copiar(); }) {}
    ~CaboSerial() {
        fParar = true;
        fFio.join();
    }
    const std::string& LadoA() const { return fA.Nome(); }
    const std::string& LadoB() const { return fB.Nome(); }

private:
    void Copiar() {
        pollfd p[2] = {{fA.Mestre(), POLLIN, 0}, {fB.Mestre(), POLLIN, 0}};
        while (!fParar) {
            if (::poll(p, 2, 20) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & POLLIN))
                    continue;
                char bloco[4096];
                const ssize_t n = ::read(p[i].fd, bloco, sizeof bloco);
                for (ssize_t feitos = 0; n > 0 && feitos < n;) {
                    const ssize_t k =
                        ::write(p[1 - i].fd, bloco + feitos, static_cast<std::size_t>(n - feitos));
                    if (k <= 0)
                        break;
                    feitos += k;
                }
            }
        }
    }

    testsupport::PseudoTerminal fA, fB;
    std::atomic<bool> fParar{false};
    std::thread fFio; // last: it starts once the pairs are there
};

// The printer component on `porta` (Epson, 48 columns, code page 850), keeping what it sends.
struct Impressora {
    TOvraPosPrinter p;
    std::string enviado;
    explicit Impressora(const std::string& porta) {
        p.SetModelo(ppEscPosEpson);
        p.SetPaginaDeCodigo(pc850);
        p.SetColunasFonteNormal(48);
        p.SetPorta(porta);
        p.OnEnviarStringDevice = [this](const std::string& s, bool& tratado) {
            enviado += s;
            tratado = false; // and the port sends it
        };
    }
};

const std::string kInfoVirtual =
    "Fabricante=Quendo\r\nFirmware=1.00\r\nModelo=Quendo Virtual\r\nSerial=QV00000001\r\n"
    "Guilhotina=1\r\nCheque=0\r\n MICR=0\r\nAutenticacao=0\r\n";

// A receipt printed, its status and its identity asked, all on one connection: the status and
// identity are those of a ready printer, and the picture is the receipt's alone (the requests draw
// nothing), numbered after the pictures already in the folder.
void ImprimirEConferir(Impressora& impressora, Escuta& escuta, const std::string& pasta,
                       const std::string& esperado) {
    TOvraPosPrinter& p = impressora.p;
    p.SetVerificarImpressora(true); // asks the status before printing, and refuses a printer in trouble
    p.Ativar();
    p.Imprimir(testsupport::ReciboTipico());
    EXPECT_TRUE(p.LerStatusImpressora().Vazio());
    EXPECT_EQ(p.LerInfoImpressora(), kInfoVirtual);
    p.Desativar();
    const std::string linha = escuta.Linha();
    const std::string caminho = pasta + platform::PathDelim + esperado;
    ASSERT_EQ(linha.substr(0, caminho.size() + 2), caminho + ": ") << linha;
    EXPECT_EQ(platform::ReadFile(caminho),
              preview::PreviewParaPng(preview::RenderizarEscPos(impressora.enviado)));
}

TEST(OvraImpressoraVirtualTest, PrintsThroughTheTcpPortOnePicturePerConnection) {
    TempDir dir;
    platform::WriteFileDurable(dir.file("recibo-0041.png"), "an earlier picture");
    Escuta escuta("TCP:127.0.0.1:0", dir.path());
    const std::string porta = escuta.Endereco();
    ASSERT_EQ(porta.rfind("TCP:127.0.0.1:", 0), 0u) << porta;

    Impressora primeira(porta);
    ImprimirEConferir(primeira, escuta, dir.path(), "recibo-0042.png");
    Impressora segunda(porta);
    segunda.p.SetColunasFonteNormal(42);
    ImprimirEConferir(segunda, escuta, dir.path(), "recibo-0043.png");
    EXPECT_EQ(platform::ReadFile(dir.file("recibo-0041.png")), "an earlier picture");
    EXPECT_EQ(escuta.Parar(), 0);
}

// Each request's answer comes as soon as the request is in, through the program's own TCP port:
// a request split across sends, and requests with nothing to answer, change nothing. A connection
// that only asked draws no picture.
TEST(OvraImpressoraVirtualTest, AnswersStatusRequestsAsTheyArrive) {
    TempDir dir;
    Escuta escuta("TCP:127.0.0.1:0", dir.path());
    const std::string porta = escuta.Endereco();
    ASSERT_FALSE(porta.empty());
    TOvraDevice d;
    d.SetPorta(porta);
    d.SetTimeOutMilissegundos(10000);
    d.Ativar();
    const std::pair<std::vector<std::string>, std::string> casos[] = {
        {{"\x10\x04\x01"}, "\x16"},
        {{"\x10\x04\x02"}, "\x12"},
        {{"\x10\x04\x03"}, "\x12"},
        {{"\x10\x04\x04"}, "\x12"},
        {{"\x10", "\x04", "\x04"}, "\x12"},
        {{"\x1d\x49\x01"}, "\x40"},
        {{"\x1d\x49\x02"}, "\x02"},
        {{"\x1d\x49\x33"}, "\x01"},
        {{"\x1d\x49\x41"}, std::string("_1.00\0", 6)},
        {{"\x1d\x49\x42"}, std::string("_Quendo\0", 8)},
        {{"\x1d\x49\x43"}, std::string("_Quendo Virtual\0", 16)},
        {{"\x1d\x49\x44"}, std::string("_QV00000001\0", 12)},
        {{"\x1d\x72\x01"}, std::string("\0", 1)},
        {{"\x1d\x72\x02"}, "\x01"},
        // No slip station, no such ID: no answer, and the next request's is the one read.
        {{"\x10\x04\x05", "\x1d\x49\x7f", "\x10\x04\x01"}, "\x16"},
    };
    for (const auto& [envios, resposta] : casos) {
        for (const std::string& envio : envios)
            d.EnviaString(envio);
        EXPECT_EQ(d.LeString(0, static_cast<int>(resposta.size())), resposta) << envios.front().size();
    }
    EXPECT_EQ(d.BytesParaLer(), 0);
    d.Desativar();
    EXPECT_EQ(escuta.Linha(), "(nothing to draw): 51 bytes");
    EXPECT_TRUE(platform::ListFiles(dir.path(), "*").empty());
}

// SIGTERM while a program is still connected: the job is drawn with what came, and the exit is clean.
TEST(OvraImpressoraVirtualTest, AStopDrawsTheJobUnderWay) {
    TempDir dir;
    Escuta escuta("TCP:127.0.0.1:0", dir.path());
    const std::string porta = escuta.Endereco();
    ASSERT_FALSE(porta.empty());
    TOvraDevice d;
    d.SetPorta(porta);
    d.SetTimeOutMilissegundos(10000);
    d.Ativar();
    const std::string recibo = "\x1b@Pedido 42\nR$ 10,00\n";
    d.EnviaString(recibo + "\x10\x04\x04");
    ASSERT_EQ(d.LeString(0, 1), "\x12"); // so everything before it was read
    EXPECT_EQ(escuta.Parar(), 0);
    EXPECT_EQ(escuta.Linha(),
              dir.file("recibo-0001.png") + ": " + std::to_string(recibo.size() + 3) + " bytes");
    EXPECT_EQ(platform::ReadFile(dir.file("recibo-0001.png")),
              preview::PreviewParaPng(preview::RenderizarEscPos(recibo)));
}

// A serial printer through a pseudo-terminal: the job ends when the line falls silent.
TEST(OvraImpressoraVirtualTest, PrintsThroughASerialPort) {
    TempDir dir;
    CaboSerial cabo;
    Escuta escuta(cabo.LadoA(), dir.path());
    EXPECT_EQ(escuta.Linha(), "quendo-preview: listening on " + cabo.LadoA() + ", pictures in " + dir.path());
    Impressora impressora(cabo.LadoB());
    ImprimirEConferir(impressora, escuta, dir.path(), "recibo-0001.png");
    EXPECT_EQ(escuta.Parar(), 0);
}

// The serial settings in the printer port's own form: the port is opened with them, and a wrong one
// is refused with its reason before anything is listened to.
TEST(OvraImpressoraVirtualTest, TheSerialSettingsAreThePortsOwn) {
    TempDir dir;
    CaboSerial cabo;
    {
        Escuta escuta(cabo.LadoA(), dir.path(), {"--serial", "BAUD=115200 DATA=7 PARITY=E STOP=2"});
        ASSERT_EQ(escuta.Linha(),
                  "quendo-preview: listening on " + cabo.LadoA() + ", pictures in " + dir.path());
        const int fd = ::open(cabo.LadoA().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        ASSERT_EQ(::tcgetattr(fd, &t), 0);
        ::close(fd);
        // A pseudo-terminal keeps the speed and the stop bits it is given; its character is always 8
        // bits without parity.
        EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B115200));
        EXPECT_TRUE(t.c_cflag & CSTOPB);
        EXPECT_EQ(escuta.Parar(), 0);
    }
    Escuta errada(cabo.LadoA(), dir.path(), {"--serial", "BAUD=10"});
    EXPECT_EQ(errada.Linha(), "");
    EXPECT_EQ(errada.Parar(), 1);
}

// What the status reader keeps between reads: a request split at any byte is answered once, when
// its last byte comes.
TEST(OvraImpressoraVirtualTest, ARequestSplitAnywhereIsAnsweredOnce) {
    const std::string fluxo = std::string("\x1b@\x1d\x49\x43") + "x\x10\x04\x01\x1d\x1d\x72\x01";
    const std::string esperado = std::string("_Quendo Virtual\0", 16) + "\x16" + std::string("\0", 1);
    for (std::size_t corte = 0; corte <= fluxo.size(); ++corte) {
        preview::TOvraRespostasDeStatus r;
        std::string respostas = r.Responder(fluxo.substr(0, corte));
        respostas += r.Responder(fluxo.substr(corte));
        EXPECT_EQ(respostas, esperado) << corte;
    }
}

} // namespace
