// First, alone: the header must compile by itself.
#include "platform/FileSystem.h"

#include "platform/Bluetooth.h"
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "platform/PortFile.h"
#include "platform/SerialPort.h"
#include "platform/Spooler.h"
#include "platform/TcpSocket.h"
#include "platform/UsbPrinter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

// Winsock before windows.h, which would otherwise bring in the old Winsock 1 header.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
// The system's headers make these macros for their own functions; the program's keep their names.
#undef DeleteFile
#undef StartDoc

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>

namespace {

using testsupport::TempDir;

void Gravar(const std::string& caminho, const std::string& conteudo) {
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

// ---- files and folders ----------------------------------------------------------------------

TEST(FileSystemWin32Test, PathPiecesUseTheBackslash) {
    struct Caso {
        const char* caminho;
        const char* pasta;
        const char* nome;
    };
    const Caso casos[] = {
        {"C:\\TEF\\Req\\intpos.001", "C:\\TEF\\Req", "intpos.001"},
        {"C:\\TEF\\\\intpos.001", "C:\\TEF", "intpos.001"},
        {"intpos.001", "", "intpos.001"},
        {"\\intpos.001", "\\", "intpos.001"},
        // '/' separates folders on Windows too.
        {"C:/TEF/Req/intpos.001", "C:/TEF/Req", "intpos.001"},
        {"C:\\TEF/intpos.001", "C:\\TEF", "intpos.001"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caminho);
        EXPECT_EQ(platform::ExtractFileDir(caso.caminho), caso.pasta);
        EXPECT_EQ(platform::ExtractFileName(caso.caminho), caso.nome);
    }
    EXPECT_EQ(platform::IncludeTrailingPathDelimiter("C:\\TEF"), "C:\\TEF\\");
    EXPECT_EQ(platform::IncludeTrailingPathDelimiter("C:/TEF/"), "C:/TEF/");
}

TEST(FileSystemWin32Test, DurableWriteReplacesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    const std::string arquivo = dir.file("intpos.001");
    platform::WriteFileDurable(arquivo, "000-000 = CRT\r\n");
    platform::WriteFileDurable(arquivo, std::string("000-000 = ADM\r\n\0\xE7", 17));
    EXPECT_EQ(platform::ReadFile(arquivo), std::string("000-000 = ADM\r\n\0\xE7", 17));
    EXPECT_EQ(platform::ListFiles(dir.path(), "*"), std::vector<std::string>{"intpos.001"});
    EXPECT_TRUE(platform::ListDurableWriteLeftovers(dir.path(), "intpos.*").empty());
    // A file once written is an ordinary one: not left hidden as the temporary was.
    const DWORD atributos = ::GetFileAttributesA(arquivo.c_str());
    EXPECT_EQ(atributos & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(FileSystemWin32Test, LeftoversOfWritersThatAreGoneAreListed) {
    TempDir dir;
    Gravar(dir.file(".intpos.001.4294967295.0.tmp"), "meio"); // no process has that id
    Gravar(dir.file(".intpos.001." + std::to_string(::GetCurrentProcessId()) + ".3.tmp"), "meio");
    Gravar(dir.file(".venda.ini.4294967295.0.tmp"), "meio"); // another target
    Gravar(dir.file(".intpos.001.x.0.tmp"), "meio");         // not a name the writer gives
    std::vector<std::string> esperadas{".intpos.001." + std::to_string(::GetCurrentProcessId()) + ".3.tmp",
                                       ".intpos.001.4294967295.0.tmp"};
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(platform::ListDurableWriteLeftovers(dir.path(), "intpos.*"), esperadas);
}

TEST(FileSystemWin32Test, ListingMatchesOnlyFilesByTheSharedMaskRules) {
    TempDir dir;
    for (const char* nome : {"intpos.002", "intpos.001", "intpos", "INTPOS.003", "x.intpos.001"})
        Gravar(dir.file(nome), "x");
    platform::CreateDirectories(dir.file("intpos.sts"));
    // "*.*" takes a name without a dot on Windows' own rules; here a mask means the same on both systems.
    EXPECT_EQ(platform::ListFiles(dir.path(), "intpos.*"),
              (std::vector<std::string>{"intpos.001", "intpos.002"}));
    EXPECT_EQ(platform::ListFiles(dir.path(), "intpos.00?"),
              (std::vector<std::string>{"intpos.001", "intpos.002"}));
    EXPECT_TRUE(platform::ListFiles(dir.file("nao-existe"), "*").empty());
}

TEST(FileSystemWin32Test, FoldersFilesAndTheirFailures) {
    TempDir dir;
    const std::string funda = dir.file("a") + "\\b\\c";
    platform::CreateDirectories(funda);
    platform::CreateDirectories(funda); // already there: nothing to do
    EXPECT_TRUE(platform::DirectoryExists(funda));
    EXPECT_FALSE(platform::FileExists(funda));

    // A file where a folder is asked for.
    Gravar(dir.file("arquivo"), "x");
    try {
        platform::CreateDirectories(dir.file("arquivo") + "\\sub");
        ADD_FAILURE() << "a folder was made under a file";
    } catch (const platform::PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find("arquivo"), std::string::npos) << e.what();
    }

    const std::string log = dir.file("log.txt");
    platform::AppendFile(log, "um\r\n");
    platform::AppendFile(log, "dois\r\n");
    EXPECT_EQ(platform::ReadFile(log), "um\r\ndois\r\n");

    std::string conteudo;
    std::error_code erro;
    EXPECT_FALSE(platform::ReadFile(dir.file("nao-existe"), conteudo, erro));
    EXPECT_EQ(erro, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(platform::ReadFile(log, conteudo, erro, 5));
    EXPECT_EQ(erro, std::errc::file_too_large);
    EXPECT_FALSE(platform::ReadRegularFile(dir.path(), conteudo, erro, 100));
    EXPECT_EQ(erro, std::errc::is_a_directory);
    EXPECT_FALSE(platform::ReadRegularFile("NUL", conteudo, erro, 100));
    EXPECT_EQ(erro, std::errc::not_supported);

    EXPECT_TRUE(platform::DeleteFile(log));
    EXPECT_FALSE(platform::DeleteFile(log));

    Gravar(dir.file("origem"), "o");
    Gravar(dir.file("destino"), "d");
    EXPECT_FALSE(platform::RenameFileNoReplace(dir.file("origem"), dir.file("destino")));
    EXPECT_EQ(platform::ReadFile(dir.file("destino")), "d");
    EXPECT_TRUE(platform::RenameFileNoReplace(dir.file("origem"), dir.file("novo")));
    EXPECT_EQ(platform::ReadFile(dir.file("novo")), "o");
}

TEST(FileSystemWin32Test, NamesBeyondTheAnsiPageSurvive) {
    TempDir dir;
    const std::string pasta = dir.file("Transações ✓");
    platform::CreateDirectories(pasta);
    platform::WriteFileDurable(pasta + "\\cupom ç.txt", "ok");
    EXPECT_EQ(platform::ListFiles(pasta, "*.txt"), std::vector<std::string>{"cupom ç.txt"});
    EXPECT_EQ(platform::ReadFile(pasta + "\\cupom ç.txt"), "ok");
}

TEST(FileSystemWin32Test, TheProgramsFolderHoldsTheProgram) {
    const std::string pasta = platform::ExecutableDirectory();
    EXPECT_TRUE(
        platform::FileExists(platform::IncludeTrailingPathDelimiter(pasta) + "platform_win32_tests.exe"))
        << pasta;
    EXPECT_TRUE(platform::DirectoryExists(platform::CurrentDirectory()));
}

TEST(FileSystemWin32Test, ApplicationDataStaysBesideAPortableCopyAndLeavesProgramFiles) {
    struct Caso {
        const char* executavel;
        bool gravavel;
        const char* localAppData;
        const char* esperado;
    };
    const Caso casos[] = {
        {"D:\\Loja\\quendo.exe", true, "C:\\Users\\ana\\AppData\\Local", "D:\\Loja"},
        {"D:\\Loja\\quendo.exe", false, "C:\\Users\\ana\\AppData\\Local",
         "C:\\Users\\ana\\AppData\\Local\\quendo"},
        // Installed, in any of the Program Files folders and whatever the case or separator.
        {"C:\\Program Files\\Quendo\\Quendo.EXE", true, "C:\\Users\\ana\\AppData\\Local",
         "C:\\Users\\ana\\AppData\\Local\\Quendo"},
        {"c:/program files (x86)/Quendo/quendo.exe", true, "C:\\Users\\ana\\AppData\\Local\\",
         "C:\\Users\\ana\\AppData\\Local\\quendo"},
        {"C:\\Program Files\\quendo.exe", true, "C:\\L", "C:\\L\\quendo"},
        // A prefix counts only as a whole folder name.
        {"C:\\Program Files Extra\\quendo.exe", true, "C:\\L", "C:\\Program Files Extra"},
        {"D:\\Loja\\quendo.exe", false, "", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.executavel) + (caso.gravavel ? " writable" : " read-only"));
        auto ambiente = [&](const std::string& nome) -> std::optional<std::string> {
            if (nome == "LOCALAPPDATA")
                return std::string(caso.localAppData);
            if (nome == "ProgramFiles" || nome == "ProgramW6432")
                return std::string("C:\\Program Files");
            if (nome == "ProgramFiles(x86)")
                return std::string("C:\\Program Files (x86)\\");
            return std::nullopt;
        };
        EXPECT_EQ(platform::ChooseApplicationDataDirectory(caso.executavel, caso.gravavel, ambiente),
                  caso.esperado);
    }

    // The tests run from the build folder, which their user may write to: a portable copy.
    EXPECT_EQ(platform::ApplicationDataDirectory(), platform::ExecutableDirectory());
}

// ---- the loader -------------------------------------------------------------------------------

TEST(DynamicLibraryWin32Test, TheStandInLoadsThroughTheWindowsLoader) {
    std::string caminho = std::string(QUENDO_STANDIN_DIR) + "\\completa\\PGWebLib.dll";
    std::string comBarras = caminho;
    std::replace(comBarras.begin(), comBarras.end(), '\\', '/');
    // As configured, with either separator.
    for (const std::string& c : {caminho, comBarras}) {
        SCOPED_TRACE(c);
        platform::DynamicLibrary biblioteca;
        biblioteca.Load(c);
        EXPECT_TRUE(biblioteca.Loaded());
        // The entry points are exported under their bare names, as the vendor's DLL exports them.
        EXPECT_NE(biblioteca.Symbol("PW_iInit"), nullptr);
        EXPECT_NE(biblioteca.Symbol("PW_iGetResult"), nullptr);
        EXPECT_EQ(biblioteca.Symbol("PW_naoExiste"), nullptr);
        biblioteca.Free();
        EXPECT_EQ(biblioteca.Symbol("PW_iInit"), nullptr);
    }
}

TEST(DynamicLibraryWin32Test, FailuresCarryTheSystemsTextAndACode) {
    TempDir dir;
    Gravar(dir.file("falsa.dll"), "not a library");
    struct Caso {
        std::string caminho;
        std::errc codigo;
    };
    const Caso casos[] = {
        {dir.file("ausente.dll"), std::errc::no_such_file_or_directory},
        {dir.file("falsa.dll"), std::errc::executable_format_error},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caminho);
        platform::DynamicLibrary biblioteca;
        std::error_code erro;
        EXPECT_FALSE(biblioteca.Load(caso.caminho, erro));
        EXPECT_EQ(erro, caso.codigo);
        EXPECT_FALSE(biblioteca.Loaded());
        // The path, then the system's own words after it.
        EXPECT_EQ(biblioteca.ErrorText().rfind(caso.caminho + ": ", 0), 0u) << biblioteca.ErrorText();
        EXPECT_GT(biblioteca.ErrorText().size(), caso.caminho.size() + 2);
    }
}

// ---- the environment --------------------------------------------------------------------------

TEST(EnvironmentWin32Test, TheProcessAndTheRuntimeSeeTheSameValue) {
    platform::SetEnv("QUENDO_TESTE_AMBIENTE", "São Paulo");
    EXPECT_EQ(platform::GetEnv("QUENDO_TESTE_AMBIENTE"), "São Paulo");
    // Code that reads through the C runtime (a vendor library) sees it as well.
    ASSERT_NE(std::getenv("QUENDO_TESTE_AMBIENTE"), nullptr);
    // An empty value is a value, not an unset variable (the C runtime alone cannot hold one).
    platform::SetEnv("QUENDO_TESTE_AMBIENTE", "");
    EXPECT_EQ(platform::GetEnv("QUENDO_TESTE_AMBIENTE"), "");
    platform::UnsetEnv("QUENDO_TESTE_AMBIENTE");
    EXPECT_EQ(platform::GetEnv("QUENDO_TESTE_AMBIENTE"), std::nullopt);
    EXPECT_EQ(std::getenv("QUENDO_TESTE_AMBIENTE"), nullptr);
}

TEST(EnvironmentWin32Test, TheUsersVariableGoesToTheRegistry) {
    const char* nome = "QUENDO_TESTE_USUARIO";
    ASSERT_TRUE(platform::SetUserEnv(nome, "True"));
    EXPECT_EQ(platform::GetEnv(nome), "True");
    wchar_t valor[16] = {};
    DWORD tamanho = sizeof valor;
    ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, L"Environment", L"QUENDO_TESTE_USUARIO", RRF_RT_REG_SZ,
                             nullptr, valor, &tamanho),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(valor), L"True");
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Environment", L"QUENDO_TESTE_USUARIO");
    platform::UnsetEnv(nome);
}

// ---- ports written as files -------------------------------------------------------------------

TEST(PortFileWin32Test, FilesAreCreatedAppendedAndHeldExclusively) {
    TempDir dir;
    const std::string caminho = dir.file("impressora.prn");
    {
        platform::PortFile porta;
        porta.Open(caminho, platform::PortFile::Criar);
        EXPECT_EQ(porta.Write("primeiro\r\n"), 10u);
    }
    {
        platform::PortFile porta;
        porta.Open(caminho, platform::PortFile::Anexar, true);
        EXPECT_EQ(porta.Write(std::string(10000, 'x')), 10000u);
        platform::PortFile outra;
        std::error_code erro;
        outra.Open(caminho, platform::PortFile::Anexar, true, erro);
        EXPECT_EQ(erro, std::errc::device_or_resource_busy);
        EXPECT_FALSE(outra.IsOpen());
    }
    EXPECT_EQ(platform::ReadFile(caminho), "primeiro\r\n" + std::string(10000, 'x'));

    // A device that is not there stays missing: no file is made in its place.
    platform::PortFile dispositivo;
    std::error_code erro;
    dispositivo.Open(dir.file("lpt-ausente"), platform::PortFile::Dispositivo, false, erro);
    EXPECT_EQ(erro, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(platform::FileExists(dir.file("lpt-ausente")));
}

TEST(PortFileWin32Test, WhatAPortsPathNames) {
    TempDir dir;
    Gravar(dir.file("arquivo.prn"), "x");
    struct Caso {
        std::string caminho;
        platform::PortPathKind tipo;
    };
    const Caso casos[] = {
        {dir.file("arquivo.prn"), platform::PortPathKind::RegularFile},
        {dir.file("nao-existe.prn"), platform::PortPathKind::Missing},
        {dir.path(), platform::PortPathKind::Other},
        {"NUL", platform::PortPathKind::Device},
        {"\\\\.\\LPT9", platform::PortPathKind::MissingDevice},
        {"COM199", platform::PortPathKind::MissingDevice},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caminho);
        EXPECT_EQ(platform::InspectPortPath(caso.caminho), caso.tipo);
    }
}

TEST(PortFileWin32Test, PortNamesBecomeDevicePaths) {
    struct Caso {
        const char* nome;
        const char* caminho;
    };
    const Caso paralelas[] = {
        {"LPT1", "\\\\.\\LPT1"}, {"lpt12", "\\\\.\\LPT12"},          {"LPT0", "LPT0"},
        {"LPTx", "LPTx"},        {"\\\\srv\\fila", "\\\\srv\\fila"},
    };
    for (const auto& caso : paralelas)
        EXPECT_EQ(platform::ParallelPortPath(caso.nome), caso.caminho) << caso.nome;
    const Caso seriais[] = {
        {"COM1", "\\\\.\\COM1"},
        {"com10", "\\\\.\\COM10"},
        {"COM", "COM"},
        {"COM1a", "COM1a"},
    };
    for (const auto& caso : seriais)
        EXPECT_EQ(platform::SerialPortPath(caso.nome), caso.caminho) << caso.nome;
}

// ---- serial ports and the spooler -------------------------------------------------------------

TEST(SerialPortWin32Test, AMissingPortSaysSo) {
    platform::SerialPort porta;
    try {
        porta.Open("COM199");
        ADD_FAILURE() << "COM199 opened";
    } catch (const platform::SerialError& e) {
        EXPECT_TRUE(e.PortaInexistente()) << e.what();
        EXPECT_FALSE(e.AcessoNegado()) << e.what();
        EXPECT_NE(std::string(e.what()).find("COM199"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(porta.IsOpen());
}

TEST(SerialPortWin32Test, BytesThroughAPort) {
    GTEST_SKIP() << "Wine maps COM ports to the host's serial devices and offers no connected pair of "
                    "ports to write to and read from; the serial side is exercised on Linux with a "
                    "pseudo-terminal and needs a Windows machine with a port pair (com0com) here";
}

TEST(SpoolerWin32Test, UnknownPrinterIsNotOpened) {
    platform::SpoolerPrinter impressora;
    EXPECT_FALSE(impressora.Open("Quendo impressora que nao existe"));
    EXPECT_THROW(impressora.StartDoc("cupom", "RAW"), platform::PlatformError);
}

TEST(SpoolerWin32Test, RawJobReachesThePrinter) {
    GTEST_SKIP() << "Wine's print spooler hands jobs to the host's CUPS, where the test machine has no "
                    "queue of its own; the Linux tests print RAW jobs to a private cupsd";
}

// ---- USB and Bluetooth printers -----------------------------------------------------------------

TEST(UsbPrinterWin32Test, ListingAnswersAndAMissingInterfaceSaysSo) {
    // Wine has no USB printing driver: the list is empty there, and listing must still not fail.
    EXPECT_NO_THROW(platform::ListUsbPrinters());
    const std::string caminho = R"(\\?\usb#vid_0000&pid_0000#quendo#{28d78fad-5a12-11d1-ae5b-0000f803a8c2})";
    platform::UsbPrinter impressora;
    std::error_code erro;
    impressora.Open(caminho, erro);
    EXPECT_TRUE(erro);
    EXPECT_FALSE(impressora.IsOpen());
    try {
        impressora.Write("recibo");
        ADD_FAILURE() << "a write to a printer never opened succeeded";
    } catch (const platform::PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find(caminho), std::string::npos) << e.what();
    }
}

// A file stands for the driver's device: a receipt longer than one request reaches it whole and in
// order, and the printer closes.
TEST(UsbPrinterWin32Test, AReceiptLongerThanOneRequestArrivesWhole) {
    TempDir dir;
    const std::string destino = dir.file("usb.prn");
    Gravar(destino, "");
    std::string recibo;
    for (int i = 0; i < 10000; ++i)
        recibo += static_cast<char>('A' + i % 26);
    platform::UsbPrinter impressora;
    impressora.Open(destino);
    ASSERT_TRUE(impressora.IsOpen());
    EXPECT_EQ(impressora.Via(), "node");
    impressora.Write(recibo.substr(0, 5000));
    impressora.Write(recibo.substr(5000));
    impressora.Close();
    EXPECT_FALSE(impressora.IsOpen());
    EXPECT_EQ(platform::ReadFile(destino), recibo);
}

TEST(BluetoothWin32Test, WithoutARadioNothingIsListedAndALinkFailsWithTheReason) {
    // Wine, like a desktop without Bluetooth, has no radio.
    platform::BluetoothAdapter adaptador;
    EXPECT_TRUE(adaptador.Permitido());
    EXPECT_FALSE(adaptador.Ligar());
    EXPECT_TRUE(adaptador.Dispositivos().empty());

    platform::BluetoothSocket link;
    std::error_code erro;
    link.Connect("00:11:22:33:44:5G", erro);
    EXPECT_EQ(erro, std::errc::invalid_argument);
    link.SetTimeout(500);
    link.Connect("00:11:22:33:44:55", erro);
    EXPECT_TRUE(erro);
    EXPECT_FALSE(erro.message().empty());
    EXPECT_FALSE(link.IsConnected());
    EXPECT_THROW(link.Send("x"), platform::PlatformError);
}

// ---- TCP ------------------------------------------------------------------------------------------

// A listener on 127.0.0.1 and a free port, standing in for a network printer.
class Ouvinte {
public:
    Ouvinte() {
        WSADATA dados{};
        ::WSAStartup(MAKEWORD(2, 2), &dados);
        fOuvinte = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int n = sizeof a;
        if (::bind(fOuvinte, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fOuvinte, 4) != 0 ||
            ::getsockname(fOuvinte, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            throw std::runtime_error("no loopback listener");
        fPorta = std::to_string(ntohs(a.sin_port));
    }
    ~Ouvinte() {
        if (fCliente != INVALID_SOCKET)
            ::closesocket(fCliente);
        ::closesocket(fOuvinte);
        ::WSACleanup();
    }
    const std::string& Porta() const { return fPorta; }
    void Aceitar() { fCliente = ::accept(fOuvinte, nullptr, nullptr); }
    void Escrever(const std::string& s) { ::send(fCliente, s.data(), static_cast<int>(s.size()), 0); }
    // Everything until the client ends its side.
    std::string LerTudo() {
        std::string s;
        char b[4096];
        int n;
        while ((n = ::recv(fCliente, b, sizeof b, 0)) > 0)
            s.append(b, static_cast<std::size_t>(n));
        return s;
    }
    void Fechar() {
        ::closesocket(fCliente);
        fCliente = INVALID_SOCKET;
    }

private:
    SOCKET fOuvinte = INVALID_SOCKET;
    SOCKET fCliente = INVALID_SOCKET;
    std::string fPorta;
};

TEST(TcpSocketWin32Test, ConversationWithAPrinter) {
    Ouvinte servidor;
    platform::TcpSocket socket;
    socket.Connect("127.0.0.1", servidor.Porta());
    servidor.Aceitar();
    ASSERT_TRUE(socket.IsConnected());

    // Two answers in one packet: the second stays for the next read.
    servidor.Escrever("\x10OK\r\nSEGUNDA\r\n");
    EXPECT_EQ(socket.RecvUntil("\r\n", 2000), "\x10OK");
    EXPECT_EQ(socket.RecvExact(9, 2000), "SEGUNDA\r\n");
    try {
        socket.RecvByte(0);
        ADD_FAILURE() << "a byte came from nowhere";
    } catch (const platform::PlatformError& e) {
        EXPECT_EQ(e.Codigo(), std::errc::timed_out) << e.what();
    }

    const std::string recibo(200000, 'R');
    std::string recebido;
    std::thread leitor([&] { recebido = servidor.LerTudo(); });
    socket.Send(recibo);
    socket.Close(); // waits until the printer has it all
    leitor.join();
    EXPECT_EQ(recebido.size(), recibo.size());
    EXPECT_FALSE(socket.IsConnected());
}

TEST(TcpSocketWin32Test, APeerThatGoesAwayAndAPortNobodyListensOn) {
    std::string porta;
    {
        Ouvinte servidor;
        platform::TcpSocket socket;
        socket.Connect("127.0.0.1", servidor.Porta());
        servidor.Aceitar();
        servidor.Fechar();
        try {
            socket.RecvPacket(2000);
            ADD_FAILURE() << "read from a closed peer";
        } catch (const platform::PlatformError& e) {
            EXPECT_EQ(e.Codigo(), std::errc::connection_reset) << e.what();
        }
        porta = servidor.Porta();
    }
    platform::TcpSocket socket;
    std::error_code erro;
    socket.Connect("127.0.0.1", porta, erro);
    EXPECT_TRUE(erro) << "connected to a port nobody listens on";
    EXPECT_FALSE(socket.IsConnected());
    socket.Connect("nome-que-nao-existe.invalid", "9100", erro);
    EXPECT_EQ(erro, std::errc::host_unreachable);
}

} // namespace

TEST(BluetoothWin32Test, AnAdoptedLinkCarriesTheConversation) {
    // The link's data path over a connected stream socket, as the RFCOMM socket would give it.
    Ouvinte impressora;
    SOCKET cliente = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<u_short>(std::stoi(impressora.Porta())));
    ASSERT_EQ(::connect(cliente, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    impressora.Aceitar();

    platform::BluetoothSocket link;
    link.Adopt(static_cast<std::intptr_t>(cliente), "00:11:22:33:44:55");
    ASSERT_TRUE(link.IsConnected());
    impressora.Escrever("\x10OK\r\nresto");
    EXPECT_EQ(link.RecvUntil("\r\n", 2000), "\x10OK");
    EXPECT_EQ(link.RecvExact(5, 2000), "resto");
    link.Send("recibo");
    link.Close();
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(impressora.LerTudo(), "recibo");
}
