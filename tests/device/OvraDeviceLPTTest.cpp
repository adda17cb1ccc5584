// First, alone: the header must compile by itself.
#include "device/OvraDeviceLPT.h"

#include "device/OvraDevice.h"
#include "platform/FileSystem.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using testsupport::TempDir;

TEST(OvraDeviceLPTTest, EachActivationStartsAFileAndEverySendIsKept) {
    TempDir dir;
    // Every one of these spellings makes a file port: no prefix, and FILE: and PREVIEW: in either
    // case.
    for (std::string prefixo : {"", "FILE:", "file:", "PREVIEW:", "preview:"}) {
        std::string arquivo = dir.file("recibo.prn");
        // Leftover content written before Ativar is there to show that activation empties the
        // file.
        platform::AppendFile(arquivo, "left from yesterday");
        TOvraDevice device;
        device.SetPorta(prefixo + arquivo);
        ASSERT_TRUE(device.IsTXTFilePort()) << prefixo;
        device.Ativar();
        // Activation empties the file at once, before any send.
        EXPECT_EQ(platform::ReadFile(arquivo), "");
        device.EnviaString(std::string("one\0", 4));
        device.EnviaString("two");
        device.Desativar();
        // Sends append in order, and the NUL survives because the first string is built with an
        // explicit length of 4.
        EXPECT_EQ(platform::ReadFile(arquivo), std::string("one\0two", 7));
        device.Ativar();
        device.EnviaString("three");
        // A second activation empties the file again, so only this send's bytes remain.
        EXPECT_EQ(platform::ReadFile(arquivo), "three");
    }
}

// A preview port is a file port that, once closed, hands its complete file to whoever draws it; a
// failure to draw fails the close and leaves the file.
TEST(OvraDeviceLPTTest, APreviewPortHandsItsFileOverWhenItCloses) {
    TempDir dir;
    TOvraDevice device;
    std::vector<std::pair<std::string, std::string>> entregues; // path, content at the time
    // The callback copies the file's content at the moment of the call, to show that the file is
    // handed over complete and only once.
    device.QuandoFecharPreview = [&](const std::string& arquivo) {
        entregues.emplace_back(arquivo, platform::ReadFile(arquivo));
    };
    device.SetPorta("PREVIEW:" + dir.file("recibo.bin"));
    device.Ativar();
    device.EnviaString("one");
    device.EnviaString("two");
    // Nothing is handed over while the port is still open.
    EXPECT_TRUE(entregues.empty());
    device.Desativar();
    ASSERT_EQ(entregues.size(), 1u);
    EXPECT_EQ(entregues[0], std::make_pair(dir.file("recibo.bin"), std::string("onetwo")));

    // A plain file port never calls it.
    device.SetPorta("FILE:" + dir.file("outro.bin"));
    device.Ativar();
    device.EnviaString("x");
    device.Desativar();
    EXPECT_EQ(entregues.size(), 1u);

    // With a callback that throws, Desativar raises EOvraDevice naming the port and the reason.
    // The device is still left inactive, and the file keeps what was written.
    device.QuandoFecharPreview = [](const std::string&) { throw std::runtime_error("disco cheio"); };
    device.SetPorta("PREVIEW:" + dir.file("recibo.bin"));
    device.Ativar();
    device.EnviaString("three");
    EXPECT_THROW_MSG(device.Desativar(), EOvraDevice,
                     "Prévia de PREVIEW:" + dir.file("recibo.bin") + " não gerada: disco cheio");
    EXPECT_FALSE(device.Ativo());
    EXPECT_EQ(platform::ReadFile(dir.file("recibo.bin")), "three");
}

TEST(OvraDeviceLPTTest, ChunksAreLogged) {
    TempDir dir;
    TOvraDevice device;
    device.SetArqLOG(dir.file("lpt.log"));
    platform::AppendFile(dir.file("saida.txt"), "old");
    device.SetPorta(dir.file("saida.txt"));
    // With three bytes per chunk, abcdefg goes out as 3, 3 and 1, and the log has a line for the
    // final chunk of 1.
    device.SetSendBytesCount(3);
    device.Ativar();
    device.EnviaString("abcdefg");
    EXPECT_EQ(platform::ReadFile(dir.file("saida.txt")), "abcdefg");
    std::string log = platform::ReadFile(dir.file("lpt.log"));
    // Log lines end in CR LF. The DeleteFile line shows that activation deletes the existing
    // regular file, which is how "old" disappears.
    EXPECT_NE(log.find("  NomeArq: " + dir.file("saida.txt") + "\r\n"), std::string::npos);
    EXPECT_NE(log.find("  DeleteFile(" + dir.file("saida.txt") + ")\r\n"), std::string::npos);
    EXPECT_NE(log.find("  TOvraDeviceLPT.EnviaString \r\n"), std::string::npos);
    EXPECT_NE(log.find("  BytesToSend:1\r\n"), std::string::npos);
}

TEST(OvraDeviceLPTTest, UnreachablePortsAndFilesSayWhy) {
    TempDir dir;
    {
        TOvraDevice device;
        device.SetPorta("LPT9");
        // An LPT name that cannot be opened fails activation with the port named in the message.
        EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, "Porta LPT9 não acessível");
        EXPECT_FALSE(device.Ativo());
    }
    {
        TOvraDevice device;
        device.SetPorta(dir.file("no/such/folder.txt"));
        EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, ::testing::HasSubstr("No such file or directory"));
        // With UsarStream set, the same missing folder fails with EOvraDeviceStream instead.
        device.DeviceLPT().UsarStream = true;
        EXPECT_THROW(device.Ativar(), EOvraDeviceStream);
    }
}

TEST(OvraDeviceLPTTest, StreamModeRefusesASecondWriter) {
    TempDir dir;
    TOvraDevice a, b;
    for (TOvraDevice* d : {&a, &b}) {
        d->SetPorta(dir.file("x.txt"));
        d->DeviceLPT().UsarStream = true;
    }
    a.Ativar();
    a.EnviaString("a");
    platform::PortFile dono;
    // While this second handle holds the file, opened to append with true, the device's stream
    // send is refused. After Close, sends go on, so only a and c reach the file and b is lost.
    dono.Open(dir.file("x.txt"), platform::PortFile::Anexar, true);
    EXPECT_THROW(a.EnviaString("b"), EOvraDeviceStream);
    dono.Close();
    a.EnviaString("c");
    EXPECT_EQ(platform::ReadFile(dir.file("x.txt")), "ac");
}

TEST(OvraDeviceLPTTest, ThreadedSendDeliversEverything) {
    TempDir dir;
    TOvraDevice device;
    int mensagens = 0;
    device.OnProcessMessages = [&] { ++mensagens; };
    device.SetPorta(dir.file("thread.txt"));
    device.DeviceLPT().UsarThread = true;
    device.Ativar();
    std::string texto;
    // 1000 bytes cycling through the values 0 to 250, NUL included, which must all come through in
    // order.
    for (int i = 0; i < 1000; ++i)
        texto += static_cast<char>(i % 251);
    device.EnviaString(texto);
    EXPECT_EQ(platform::ReadFile(dir.file("thread.txt")), texto);
    // OnProcessMessages is called at least once while the threaded send runs.
    EXPECT_GE(mensagens, 1);
}

TEST(OvraDeviceLPTTest, ThreadedSendGivesUpOnAStalledPortAndWaitsForItsWorker) {
    TempDir dir;
    std::string fifo = dir.file("lp0");
    // The FIFO is filled until a non-blocking write fails and the writer is then closed. The
    // reader stays open, so opening the port succeeds but no further byte fits.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int leitor = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK); // a printer that takes nothing more
    int escritor = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    std::string cheio(4096, 'x');
    while (::write(escritor, cheio.data(), cheio.size()) > 0) {
    }
    ::close(escritor);

    testsupport::FixedClock relogio(platform::TDateTime(46000.5));
    TOvraDevice device;
    device.SetPorta(fifo);
    device.SetDeviceType(dtParallel);
    device.DeviceLPT().UsarThread = true;
    device.Ativar();
    // The threaded send gives up with the write error, which names the port followed by a space.
    EXPECT_THROW_MSG(device.EnviaString("receipt"), EOvraDevice, "Erro gravando em: " + fifo + " ");
    // The worker is gone: draining the pipe shows nothing of the receipt was written after.
    std::string resto;
    char b[65536];
    ssize_t n;
    // This drains the pipe until it is empty. The filler was only x bytes, so any byte of the
    // receipt would show up here.
    while ((n = ::read(leitor, b, sizeof b)) > 0)
        resto.append(b, static_cast<std::size_t>(n));
    EXPECT_EQ(resto.find("receipt"), std::string::npos);
    ::close(leitor);
}

// A FIFO whose reader is open but takes nothing more: a printer out of paper.
class PortaParada {
public:
    explicit PortaParada(const std::string& caminho) {
        // A failure here is only recorded, so the test goes on and its own checks fail instead of
        // stopping at this point.
        EXPECT_EQ(::mkfifo(caminho.c_str(), 0600), 0);
        fLeitor = ::open(caminho.c_str(), O_RDONLY | O_NONBLOCK);
        int escritor = ::open(caminho.c_str(), O_WRONLY | O_NONBLOCK);
        std::string cheio(4096, 'x');
        while (::write(escritor, cheio.data(), cheio.size()) > 0) {
        }
        ::close(escritor);
    }
    ~PortaParada() { ::close(fLeitor); }
    // The printer takes what it holds: a send that waits for it can finish.
    void Esvaziar() {
        char b[65536];
        while (::read(fLeitor, b, sizeof b) > 0) {
        }
    }

private:
    int fLeitor = -1;
};

TEST(OvraDeviceLPTTest, ASendToAStalledPortGivesUpAtTheTimeOut) {
    // A parallel port and a file port must both give up on a stalled FIFO, so the time-out holds
    // for either type.
    for (TOvraDeviceType tipo : {dtParallel, dtFile}) {
        SCOPED_TRACE(DeviceTypeName(tipo));
        TempDir dir;
        std::string fifo = dir.file("lp0");
        PortaParada porta(fifo);
        TOvraDevice device;
        // With a 300 ms time-out the send should throw long before the 20 second guard below.
        device.SetTimeOutMilissegundos(300);
        device.SetPorta(fifo);
        device.SetDeviceType(tipo);
        device.Ativar();
        auto envio = std::async(std::launch::async, [&] {
            EXPECT_THROW_MSG(device.EnviaString("receipt"), EOvraDevice, "Erro gravando em: " + fifo + " ");
        });
        // Only a guard against hanging here for ever: the send is expected to give up by itself.
        if (envio.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the send never gave up on the stalled port";
            // Draining the pipe lets a hung send finish, so the future can be collected and the
            // test ends with a recorded failure instead of blocking.
            while (envio.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                porta.Esvaziar();
        }
        envio.get();
        // Giving up on one send does not deactivate the device.
        EXPECT_TRUE(device.Ativo());
    }
}

// Reads a FIFO from a thread of its own, as a printer behind a device node would.
class LeitorDeFifo {
public:
    explicit LeitorDeFifo(const std::string& caminho) {
        EXPECT_EQ(::mkfifo(caminho.c_str(), 0600), 0);
        // The reader is opened non-blocking so that it does not wait for a writer. It has to come
        // before the write-only open, because a non-blocking write-only open of a FIFO fails when
        // no reader has it open.
        fLeitor = ::open(caminho.c_str(), O_RDONLY | O_NONBLOCK);
        // Held open, so that the reader sees no end between the sends, each of which opens and closes.
        fEscritor = ::open(caminho.c_str(), O_WRONLY | O_NONBLOCK);
        fThread = std::thread([this] {
            char b[65536];
            pollfd p{fLeitor, POLLIN, 0};
            while (!fParar.load()) {
                // Polling in 20 ms steps lets the loop notice fParar soon after it is set.
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                ssize_t n = ::read(fLeitor, b, sizeof b);
                if (n > 0)
                    fLido.append(b, static_cast<std::size_t>(n));
            }
        });
    }
    ~LeitorDeFifo() {
        Parar();
        ::close(fEscritor);
        ::close(fLeitor);
    }
    // Everything that came, once the writers are done.
    std::string Parar() {
        if (fThread.joinable()) {
            fParar.store(true);
            fThread.join();
            char b[65536];
            ssize_t n;
            while ((n = ::read(fLeitor, b, sizeof b)) > 0)
                fLido.append(b, static_cast<std::size_t>(n));
        }
        return fLido;
    }

private:
    int fLeitor = -1;
    int fEscritor = -1;
    std::atomic<bool> fParar{false};
    std::string fLido;
    std::thread fThread;
};

// True only when the path exists and is of the given kind, such as S_IFIFO or S_IFCHR.
bool TipoDoNo(const std::string& caminho, mode_t tipo) {
    struct stat info {};
    return ::stat(caminho.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == tipo;
}

TEST(OvraDeviceLPTTest, ADeviceNodeAsAFilePortIsWrittenAsItIs) {
    TempDir dir;
    std::string fifo = dir.file("lp0");
    LeitorDeFifo impressora(fifo);
    // More than the pipe holds: the send waits for the printer to take it.
    std::string recibo(200000, 'r');
    recibo.back() = 'Z';
    {
        TOvraDevice device;
        device.SetArqLOG(dir.file("lpt.log"));
        device.SetPorta(fifo);
        ASSERT_TRUE(device.IsTXTFilePort());
        device.Ativar();
        device.EnviaString(recibo);
        device.Desativar();
        device.Ativar(); // a second activation does not start anything anew either
        device.EnviaString("2");
        device.Desativar();
    }
    EXPECT_TRUE(TipoDoNo(fifo, S_IFIFO));
    std::string lido = impressora.Parar();
    // The 200000 receipt bytes plus the single byte "2" from the second activation make 200001 in
    // all.
    EXPECT_EQ(lido.size(), recibo.size() + 1);
    EXPECT_TRUE(lido == recibo + "2") << "the bytes that came differ from the receipt";
    // No DeleteFile appears in the log: unlike a regular file port, the FIFO was neither deleted
    // nor replaced, as the S_IFIFO check above also shows.
    EXPECT_EQ(platform::ReadFile(dir.file("lpt.log")).find("DeleteFile"), std::string::npos);

    for (std::string porta : {"/dev/null", "FILE:/dev/null"}) {
        TOvraDevice device;
        device.SetPorta(porta);
        ASSERT_TRUE(device.IsTXTFilePort()) << porta;
        device.Ativar();
        EXPECT_NO_THROW(device.EnviaString("receipt")) << porta;
        device.Desativar();
        // Writing to /dev/null as a port leaves it a character device rather than turning it into
        // a regular file.
        EXPECT_TRUE(TipoDoNo("/dev/null", S_IFCHR)) << porta;
    }
}

TEST(OvraDeviceLPTTest, AMissingDeviceIsNotAccessibleAndNeverCreated) {
    // Each pair is the port as given and the path it names, with the FILE: prefix dropped.
    const std::pair<const char*, const char*> casos[] = {
        {"/dev/quendo-lp-ausente", "/dev/quendo-lp-ausente"},
        {"FILE:/dev/quendo-lp-ausente", "/dev/quendo-lp-ausente"},
        {"/dev/usb/lp97", "/dev/usb/lp97"},
    };
    for (const auto& [porta, caminho] : casos) {
        TOvraDevice device;
        device.SetPorta(porta);
        ASSERT_TRUE(device.IsTXTFilePort()) << porta;
        EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, std::string("Porta ") + porta + " não acessível");
        EXPECT_FALSE(device.Ativo());
        // Activation must not create a regular file at the missing device's path.
        EXPECT_FALSE(platform::FileExists(caminho)) << caminho;
        if (TipoDoNo(caminho, S_IFREG))
            ::unlink(caminho); // left by a build that made files among the devices
    }
}

TEST(OvraDeviceLPTTest, TheWorkerNeedsItsTransport) {
    // A null first argument is refused when TOvraThreadEnviaLPT is constructed, so the worker
    // never starts without something to send through.
    EXPECT_THROW_MSG(TOvraThreadEnviaLPT t(nullptr, "x"), EOvraDevice, "Uso Inválido da TOvraThreadEnviaLPT");
}

} // namespace
