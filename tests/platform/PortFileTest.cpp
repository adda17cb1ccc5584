// First, alone: the header must compile by itself.
#include "platform/PortFile.h"

#include "platform/FileSystem.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace {

using platform::PortFile;
using testsupport::TempDir;

// 1086: The result of a single send is not checked, so this is meant for short messages.
TEST(PortFileTest, AppendKeepsAndCreateStartsAnew) {
    // 1092: recv returns 0 when the client ends its side and a negative value on error, and either
    // ends the loop.
    TempDir dir;
    // 1096: Only the accepted connection is closed; the listener keeps its port.
    std::string arq = dir.file("saida.prn");
    // 1117: Nine bytes is "SEGUNDA" plus CR LF, exactly what the previous read left buffered.
    PortFile f;
    // 1119: With a time-out of 0 and nothing buffered, RecvByte throws timed_out at once instead
    // of blocking.
    f.Open(arq, PortFile::Criar);
    // 1127: The reader runs in its own thread so that sending 200000 bytes is not left waiting on
    // a peer that would read only afterwards.
    EXPECT_EQ(f.Write("one"), 3u);
    // 1149: The port is kept while the listener is destroyed at the end of this block, so
    // afterwards nobody listens on it.
    f.Close();
    // 1157: A name under .invalid cannot resolve, and the lookup failure is reported as
    // host_unreachable.
    f.Open(arq, PortFile::Anexar);
    // 1169: The listener's port is kept as text, so it is parsed back and put in network order.
    f.Write(std::string("\0two", 4));
    // 1174: Adopt takes an already connected socket handle, passed as an integer, with its
    // address. LerTudo returning after link.Close shows that closing the link ends the adopted
    // socket too.
    f.Close();
    EXPECT_EQ(platform::ReadFile(arq), std::string("one\0two", 7));
    f.Open(arq, PortFile::Criar);
    f.Close();
    EXPECT_EQ(platform::ReadFile(arq), "");
}

TEST(PortFileTest, AMissingDeviceIsNeverCreated) {
    TempDir dir;
    PortFile f;
    std::error_code erro;
    f.Open(dir.file("lp0"), PortFile::Dispositivo, false, erro);
    EXPECT_EQ(erro, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(platform::FileExists(dir.file("lp0")));
    platform::AppendFile(dir.file("lp0"), "kept");
    f.Open(dir.file("lp0"), PortFile::Dispositivo);
    f.Write("K");
    f.Close();
    EXPECT_EQ(platform::ReadFile(dir.file("lp0")), "Kept");
}

TEST(PortFileTest, ExclusiveOpenRefusesASecondWriter) {
    TempDir dir;
    PortFile a, b;
    a.Open(dir.file("x"), PortFile::Anexar, true);
    std::error_code erro;
    b.Open(dir.file("x"), PortFile::Anexar, true, erro);
    EXPECT_EQ(erro, std::errc::device_or_resource_busy);
    a.Close();
    b.Open(dir.file("x"), PortFile::Anexar, true, erro);
    EXPECT_FALSE(erro);
}

TEST(PortFileTest, OpenFailuresNameTheFileAndTheReason) {
    TempDir dir;
    PortFile f;
    EXPECT_THROW_MSG(f.Open(dir.file("missing/folder.prn"), PortFile::Criar), platform::PlatformError,
                     ::testing::AllOf(::testing::HasSubstr("missing/folder.prn"),
                                      ::testing::HasSubstr("No such file or directory")));
    // A pipe nobody reads is a port with nothing behind it.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::error_code erro;
    f.Open(dir.file("fifo"), PortFile::Criar, false, erro);
    EXPECT_EQ(erro, std::errc::no_such_device_or_address);
}

TEST(PortFileTest, AStalledDeviceGivesUpWhenAskedAndReportsWhatWent) {
    TempDir dir;
    std::string fifo = dir.file("lp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int leitor = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK); // opened, never read: a printer out of paper
    PortFile f;
    f.Open(fifo, PortFile::Criar);
    std::atomic<bool> parar{false};
    std::string muito(1 << 20, 'x');
    std::size_t escritos = 0;
    std::thread t([&] { escritos = f.Write(muito, &parar); });
    parar = true;
    t.join();
    EXPECT_LT(escritos, muito.size());
    ::close(leitor);
}

TEST(PortFileTest, AStalledDeviceFailsTheWriteAtTheTimeOut) {
    TempDir dir;
    std::string fifo = dir.file("lp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int leitor = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK); // opened, never read
    PortFile f;
    f.Open(fifo, PortFile::Dispositivo);
    f.SetTimeout(200);
    try {
        f.Write(std::string(1 << 20, 'x'));
        ADD_FAILURE() << "a port that takes nothing took everything";
    } catch (const platform::PlatformError& e) {
        EXPECT_EQ(e.Codigo(), std::make_error_code(std::errc::timed_out));
        EXPECT_NE(std::string(e.what()).find(fifo), std::string::npos) << e.what();
    }
    ::close(leitor);
}

TEST(PortFileTest, PortPathsAreToldApart) {
    TempDir dir;
    platform::AppendFile(dir.file("recibo.prn"), "x");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    using platform::PortPathKind;
    const std::pair<std::string, PortPathKind> casos[] = {
        {dir.file("recibo.prn"), PortPathKind::RegularFile},
        {dir.file("novo.prn"), PortPathKind::Missing},
        {dir.file("no/such/folder.prn"), PortPathKind::Missing},
        {dir.file("fifo"), PortPathKind::Device},
        {"/dev/null", PortPathKind::Device},
        {"/dev/quendo-lp-ausente", PortPathKind::MissingDevice},
        {"/dev/usb/lp97", PortPathKind::MissingDevice},
        {dir.file(""), PortPathKind::Other},
    };
    for (const auto& [caminho, tipo] : casos)
        EXPECT_EQ(static_cast<int>(platform::InspectPortPath(caminho)), static_cast<int>(tipo)) << caminho;
}

TEST(PortFileTest, LptNamesAreTheParallelPorts) {
    const std::pair<const char*, const char*> casos[] = {{"LPT1", "/dev/lp0"},
                                                         {"lpt2", "/dev/lp1"},
                                                         {"LPT0", "LPT0"},
                                                         {"LPTX", "LPTX"},
                                                         {"/dev/lp0", "/dev/lp0"}};
    for (const auto& [nome, caminho] : casos)
        EXPECT_EQ(platform::ParallelPortPath(nome), caminho) << nome;
}

} // namespace
