// First, alone: the header must compile by itself.
#include "platform/FileSystem.h"

#include "platform/PlatformError.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;
using platform::PlatformError;
using testsupport::TempDir;

// Opens in binary mode so no line ending is translated, and truncates any earlier content. The
// temporary stream closes at the end of the statement, so the bytes are on disk before the next
// line reads them. A failed open is not reported here; a later check fails instead.
void Criar(const std::string& caminho, const std::string& conteudo = "") {
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

// Every entry of a folder, hidden ones included: what a left-over temporary file would show up in.
std::vector<std::string> Entradas(const std::string& pasta) {
    std::vector<std::string> nomes;
    for (const auto& entrada : fs::directory_iterator(pasta))
        nomes.push_back(entrada.path().filename().string());
    // Sorted so comparisons don't depend on the order the directory iterator yields entries in.
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

mode_t Permissoes(const std::string& caminho) {
    struct stat info {};
    EXPECT_EQ(::stat(caminho.c_str(), &info), 0);
    // Masking with 07777 drops the file type bits but keeps setuid, setgid and sticky, so a plain
    // file created with 0644 gives 0644, not 0100644. If stat fails, the failure is recorded and
    // the zeroed struct gives 0.
    return info.st_mode & 07777;
}

// Expects a PlatformError whose text names the file and gives the system's reason.
template <typename F> void EsperarErro(F&& acao, const std::string& caminho, const std::string& causa) {
    using ::testing::HasSubstr;
    // Both substrings must appear, so a message naming only the file, or only the system's reason,
    // fails.
    EXPECT_THROW_MSG(acao(), PlatformError, ::testing::AllOf(HasSubstr(caminho), HasSubstr(causa)));
}

TEST(FileSystemTest, PathPieces) {
    struct Caso {
        const char* caminho;
        const char* pasta;
        const char* nome;
    };
    // A trailing slash leaves an empty name, and the folder loses the slash. A doubled slash
    // collapses: "req//intpos.001" gives the folder "req". A bare name has an empty folder.
    const Caso casos[] = {
        {"/var/lib/quendo/intpos.001", "/var/lib/quendo", "intpos.001"},
        {"/var/lib/quendo/", "/var/lib/quendo", ""},
        {"/intpos.001", "/", "intpos.001"},
        {"intpos.001", "", "intpos.001"},
        {"req//intpos.001", "req", "intpos.001"},
        {"", "", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caminho);
        EXPECT_EQ(platform::ExtractFileDir(caso.caminho), caso.pasta);
        EXPECT_EQ(platform::ExtractFileName(caso.caminho), caso.nome);
    }

    // The delimiter is added only when missing, so "/tmp/" and "/" come back unchanged.
    EXPECT_EQ(platform::IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(platform::IncludeTrailingPathDelimiter("/tmp/"), "/tmp/");
    EXPECT_EQ(platform::IncludeTrailingPathDelimiter("/"), "/");
    // An empty folder is the current one, never the root.
    EXPECT_EQ(platform::IncludeTrailingPathDelimiter(""), "");
}

TEST(FileSystemTest, ExecutableDirectoryIsWhereTheProgramLies) {
    // Both sides go through fs::canonical, which resolves links and relative parts, so two
    // spellings of the same folder compare equal. It throws if either path does not exist.
    EXPECT_EQ(fs::canonical(platform::ExecutableDirectory()), fs::canonical(QUENDO_TEST_BINARY_DIR));
}

// ChooseApplicationDataDirectory receives the executable path, whether its folder is writable, and
// an environment lookup as arguments. That lets every case run without touching the real
// environment or disk.
TEST(FileSystemTest, ApplicationDataStaysBesideAPortableCopyAndGoesToTheUsersDataFolderOtherwise) {
    struct Caso {
        const char* executavel;
        bool gravavel;
        std::optional<std::string> xdg;
        std::optional<std::string> casa;
        const char* esperado;
    };
    // An unset variable (nenhum) is kept distinct from one set to the empty string; the cases with
    // "" rely on the difference.
    const std::optional<std::string> nenhum;
    // Example: "/srv/loja/quendo", not writable, with XDG_DATA_HOME "/dados/xdg" gives
    // "/dados/xdg/quendo": the XDG folder plus the program's file name. An XDG value ending in a
    // slash still yields a single separator before that name.
    const Caso casos[] = {
        // A portable copy in a folder its user may write to: beside it, whatever the environment.
        {"/home/ana/caixa/quendo", true, nenhum, "/home/ana", "/home/ana/caixa"},
        {"/home/ana/caixa/quendo", true, nenhum, nenhum, "/home/ana/caixa"},
        {"/srv/loja/quendo", true, "/dados", "/home/ana", "/srv/loja"},
        // A folder its user may not write to.
        {"/home/ana/caixa/quendo", false, nenhum, "/home/ana", "/home/ana/.local/share/quendo"},
        {"/srv/loja/quendo", false, "/dados/xdg", "/home/ana", "/dados/xdg/quendo"},
        // Installed: even root, who may write there, keeps nothing beside the program.
        {"/usr/bin/quendo", true, nenhum, "/root", "/root/.local/share/quendo"},
        {"/usr/local/bin/quendo", true, nenhum, "/root", "/root/.local/share/quendo"},
        {"/bin/quendo", true, nenhum, "/root", "/root/.local/share/quendo"},
        {"/sbin/quendo", true, nenhum, "/root", "/root/.local/share/quendo"},
        {"/opt/quendo/bin/quendo", true, nenhum, "/root", "/root/.local/share/quendo"},
        {"/usr/bin/quendo", false, "/home/ana/xdg/", "/home/ana", "/home/ana/xdg/quendo"},
        // A prefix counts only as a whole folder name.
        {"/usr2/quendo", true, nenhum, "/root", "/usr2"},
        {"/optica/quendo", true, nenhum, "/root", "/optica"},
        // The folder is named after the program that runs.
        {"/usr/bin/quendo_roteirizado", false, nenhum, "/home/ana",
         "/home/ana/.local/share/quendo_roteirizado"},
        // An empty or relative XDG_DATA_HOME is ignored; without a usable HOME nothing can be named.
        {"/usr/bin/quendo", false, "", "/home/ana", "/home/ana/.local/share/quendo"},
        {"/usr/bin/quendo", false, "xdg", "/home/ana", "/home/ana/.local/share/quendo"},
        {"/usr/bin/quendo", false, nenhum, "/", "/.local/share/quendo"},
        {"/usr/bin/quendo", false, nenhum, nenhum, ""},
        {"/usr/bin/quendo", false, nenhum, "", ""},
        {"/usr/bin/quendo", false, "xdg", "casa", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.executavel) + (caso.gravavel ? " writable" : " read-only") +
                     " XDG_DATA_HOME=" + caso.xdg.value_or("(unset)") +
                     " HOME=" + caso.casa.value_or("(unset)"));
        // The lookup answers only XDG_DATA_HOME and HOME, so asking for any other variable fails
        // the test.
        auto ambiente = [&](const std::string& nome) -> std::optional<std::string> {
            if (nome == "XDG_DATA_HOME")
                return caso.xdg;
            if (nome == "HOME")
                return caso.casa;
            // ADD_FAILURE is non-fatal; the lambda still returns nullopt and the remaining cases
            // keep running.
            ADD_FAILURE() << "asked for " << nome;
            return std::nullopt;
        };
        EXPECT_EQ(platform::ChooseApplicationDataDirectory(caso.executavel, caso.gravavel, ambiente),
                  caso.esperado);
    }

    // The tests run from the build folder, which their user may write to: a portable copy.
    EXPECT_EQ(platform::ApplicationDataDirectory(), platform::ExecutableDirectory());
}

TEST(FileSystemTest, ExistenceTellsFilesFromFolders) {
    TempDir pasta;
    Criar(pasta.file("arquivo"));
    fs::create_directory(pasta.file("subpasta"));
    struct Caso {
        std::string caminho;
        bool arquivo, diretorio;
    };
    const Caso casos[] = {
        {pasta.file("arquivo"), true, false},
        {pasta.file("subpasta"), false, true},
        {pasta.file("nada"), false, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caminho);
        // A missing path is neither a file nor a folder, and a folder never counts as a file.
        EXPECT_EQ(platform::FileExists(caso.caminho), caso.arquivo);
        EXPECT_EQ(platform::DirectoryExists(caso.caminho), caso.diretorio);
    }
}

TEST(FileSystemTest, ListFilesMatchesNamesInOrderAndIgnoresFolders) {
    TempDir pasta;
    for (const char* nome : {"intpos.002", "intpos.001", "IntPos.010", "intpos.sts", "outro.001", "[a].txt"})
        Criar(pasta.file(nome));
    fs::create_directory(pasta.file("intpos.dir"));
    // A link to a regular file is listed like its target. A link to a folder is left out, as the
    // folder itself is.
    fs::create_symlink(pasta.file("outro.001"), pasta.file("intpos.lnk"));
    fs::create_directory_symlink(pasta.file("intpos.dir"), pasta.file("intpos.dlk"));

    struct Caso {
        const char* mascara;
        std::vector<std::string> nomes;
    };
    // In byte order 'I' sorts before '[', which sorts before lowercase letters, so under "*"
    // "IntPos.010" comes first and "[a].txt" second. A mask with no wildcard must match the whole
    // name, so "intpos.00" matches nothing.
    const Caso casos[] = {
        // Byte order: capitals first. A link counts as what it points at.
        {"intpos.*", {"intpos.001", "intpos.002", "intpos.lnk", "intpos.sts"}},
        {"*.001", {"intpos.001", "outro.001"}},
        {"I*.0?0", {"IntPos.010"}}, // case matters, as it does to the system
        {"*", {"IntPos.010", "[a].txt", "intpos.001", "intpos.002", "intpos.lnk", "intpos.sts", "outro.001"}},
        {"[a].txt", {"[a].txt"}}, // brackets are plain characters in file names
        {"intpos.00", {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mascara);
        EXPECT_EQ(platform::ListFiles(pasta.path(), caso.mascara), caso.nomes);
    }
    // A missing folder gives an empty list rather than an exception.
    EXPECT_TRUE(platform::ListFiles(pasta.file("nao-existe"), "*").empty());
}

TEST(FileSystemTest, CreateDirectoriesMakesTheParents) {
    TempDir pasta;
    const std::string funda = pasta.file("a/b/c");
    platform::CreateDirectories(funda);
    EXPECT_TRUE(platform::DirectoryExists(funda));
    // Calling it again on an existing folder, spelled with a trailing slash, must not throw.
    platform::CreateDirectories(funda + "/"); // already there: nothing to do

    Criar(pasta.file("arquivo"));
    // A regular file in the middle of the path makes creation fail with ENOTDIR, and the error
    // names the full path that was asked for.
    EsperarErro([&] { platform::CreateDirectories(pasta.file("arquivo/sub")); }, pasta.file("arquivo/sub"),
                "Not a directory");
}

TEST(FileSystemTest, DeleteFileTellsWhetherThereWasOne) {
    TempDir pasta;
    Criar(pasta.file("arquivo"));
    // The result tells whether a file was removed: true the first time, false once it is gone. A
    // folder is not treated as absent; it throws instead.
    EXPECT_TRUE(platform::DeleteFile(pasta.file("arquivo")));
    EXPECT_FALSE(platform::FileExists(pasta.file("arquivo")));
    EXPECT_FALSE(platform::DeleteFile(pasta.file("arquivo")));
    EXPECT_THROW(platform::DeleteFile(pasta.path()), PlatformError);
}

TEST(FileSystemTest, ReadFileGivesEveryByte) {
    TempDir pasta;
    // The length 12 is given explicitly so the embedded NUL byte and the bytes after it are kept;
    // the C-string constructor would stop at the NUL. CR LF is included to show no text-mode
    // translation happens either way.
    const std::string bytes("linha 1\r\n\0\xE7\xFF", 12);
    Criar(pasta.file("dados"), bytes);
    EXPECT_EQ(platform::ReadFile(pasta.file("dados")), bytes);

    Criar(pasta.file("vazio"));
    EXPECT_EQ(platform::ReadFile(pasta.file("vazio")), "");
}

TEST(FileSystemTest, ReadFileFailuresNameTheFile) {
    TempDir pasta;
    const std::string ausente = pasta.file("ausente");
    EsperarErro([&] { platform::ReadFile(ausente); }, ausente, "No such file or directory");

    // The output string starts non-empty to show the non-throwing overload clears it on failure.
    // That overload reports through the error_code and returns false.
    std::string conteudo = "resto";
    std::error_code erro;
    EXPECT_FALSE(platform::ReadFile(ausente, conteudo, erro));
    EXPECT_EQ(erro, std::errc::no_such_file_or_directory);
    EXPECT_EQ(conteudo, "");

    // Opening a folder for reading fails with EISDIR, named with the folder's path.
    EsperarErro([&] { platform::ReadFile(pasta.path()); }, pasta.path(), "Is a directory");
}

TEST(FileSystemTest, WriteFileDurableReplacesTheContentAndLeavesNothingBehind) {
    TempDir pasta;
    const std::string alvo = pasta.file("intpos.001");

    platform::WriteFileDurable(alvo, "primeiro conteúdo, mais longo");
    // A umask can only be read by setting it, so it is set to 0 and restored at once. The expected
    // mode is 0644 minus the umask bits: a umask of 022 leaves 0644, and 077 leaves 0600.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    EXPECT_EQ(Permissoes(alvo), 0644 & ~mascara);

    fs::permissions(alvo, fs::perms::owner_read | fs::perms::owner_write);
    // This write replaces the file, yet the 0600 set just before must carry over rather than reset
    // to 0644.
    platform::WriteFileDurable(alvo, "segundo");

    EXPECT_EQ(platform::ReadFile(alvo), "segundo");
    EXPECT_EQ(Permissoes(alvo), 0600u); // whoever restricted the file keeps it restricted
    // Only the target remains, so nothing the write used on the side is left in the folder.
    EXPECT_EQ(Entradas(pasta.path()), std::vector<std::string>{"intpos.001"});

    // An empty content still replaces the file, leaving it empty rather than unchanged.
    platform::WriteFileDurable(alvo, "");
    EXPECT_EQ(platform::ReadFile(alvo), "");
}

TEST(FileSystemTest, WriteFileDurableFailuresNameTheFileAndLeaveNoTemporary) {
    TempDir pasta;
    fs::create_directory(pasta.file("uma-pasta"));
    struct Caso {
        std::string alvo;
        const char* causa;
    };
    const Caso casos[] = {
        {pasta.file("nao-existe/intpos.001"), "No such file or directory"},
        {pasta.file("uma-pasta"), "Is a directory"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.alvo);
        EsperarErro([&] { platform::WriteFileDurable(caso.alvo, "novo"); }, caso.alvo, caso.causa);
        // After each failure the folder is exactly as before: nothing beside the target, and
        // nothing inside the folder that was the target.
        EXPECT_EQ(Entradas(pasta.path()), std::vector<std::string>{"uma-pasta"});
        EXPECT_TRUE(fs::is_empty(pasta.file("uma-pasta")));
    }
}

// The tests run as root, so permissions cannot make a write fail; a file size limit can, and the
// write then fails half way through, which is the case that must leave the old content alone.
class LimiteDeTamanho {
public:
    // Saves the previous limit and SIGXFSZ action first; the destructor puts both back. Copying is
    // deleted, so the restore happens exactly once.
    explicit LimiteDeTamanho(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &fAnterior);
        fSinalAnterior = std::signal(SIGXFSZ, SIG_IGN); // a plain EFBIG instead of a killed process
        rlimit limite = fAnterior;
        // Only the soft limit changes. The hard limit is kept, which allows the destructor to
        // raise the soft limit back.
        limite.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~LimiteDeTamanho() {
        ::setrlimit(RLIMIT_FSIZE, &fAnterior);
        std::signal(SIGXFSZ, fSinalAnterior);
    }
    LimiteDeTamanho(const LimiteDeTamanho&) = delete;
    LimiteDeTamanho& operator=(const LimiteDeTamanho&) = delete;

private:
    rlimit fAnterior{};
    void (*fSinalAnterior)(int) = SIG_DFL;
};

TEST(FileSystemTest, AFailedDurableWriteKeepsTheOldContent) {
    TempDir pasta;
    const std::string alvo = pasta.file("intpos.001");
    platform::WriteFileDurable(alvo, "conteudo antigo");
    {
        // The limit is 1 << 20 = 1048576 bytes and the content one byte more, so the write fails
        // with EFBIG partway. The inner block removes the limit before the checks below.
        LimiteDeTamanho limite(1 << 20);
        EsperarErro([&] { platform::WriteFileDurable(alvo, std::string((1 << 20) + 1, 'x')); }, alvo,
                    "File too large");
    }
    // The old content is intact, and the partly written data left no extra entry in the folder.
    EXPECT_EQ(platform::ReadFile(alvo), "conteudo antigo");
    EXPECT_EQ(Entradas(pasta.path()), std::vector<std::string>{"intpos.001"});
}

TEST(FileSystemTest, ReadFileWithALimitRefusesALargerFileUnread) {
    TempDir pasta;
    Criar(pasta.file("justo"), std::string(100, 'x'));
    Criar(pasta.file("grande"), std::string(101, 'x'));
    std::string conteudo = "resto";
    std::error_code erro;
    // A file of exactly the limit, 100 bytes, is read. One of 101 is refused with file_too_large
    // and the output cleared.
    EXPECT_TRUE(platform::ReadFile(pasta.file("justo"), conteudo, erro, 100));
    EXPECT_EQ(conteudo, std::string(100, 'x'));
    EXPECT_FALSE(platform::ReadFile(pasta.file("grande"), conteudo, erro, 100));
    EXPECT_EQ(erro, std::errc::file_too_large);
    EXPECT_EQ(conteudo, "");

    // A size that stat cannot tell is held to the limit while reading.
    const std::string fifo = pasta.file("fifo");
    // stat cannot give a FIFO's size, so no check made before reading can refuse it. The reader
    // must stop once more than 100 of the 200 bytes arrive.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer runs in a child because its open blocks until a reader opens the FIFO. The child
    // ends with _exit, which skips exit handlers inherited from the test process.
    const pid_t escritor = ::fork();
    ASSERT_GE(escritor, 0);
    if (escritor == 0) {
        std::ofstream(fifo, std::ios::binary) << std::string(200, 'y');
        ::_exit(0);
    }
    EXPECT_FALSE(platform::ReadFile(fifo, conteudo, erro, 100));
    EXPECT_EQ(erro, std::errc::file_too_large);
    // The child is reaped so it does not outlive the test. Its status is not checked, so it passes
    // whether the write completed or was cut off when the reader closed early.
    int estado = 0;
    ::waitpid(escritor, &estado, 0);
}

TEST(FileSystemTest, ReadRegularFileRefusesWhatIsNoFileWithoutWaiting) {
    TempDir pasta;
    Criar(pasta.file("comum"), "dados");
    std::string conteudo;
    std::error_code erro;
    EXPECT_TRUE(platform::ReadRegularFile(pasta.file("comum"), conteudo, erro, 100));
    EXPECT_EQ(conteudo, "dados");

    // No writer ever comes to this FIFO: the read must not wait for one.
    const std::string fifo = pasta.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each non-regular target fails at once. A FIFO or character device gives not_supported, a
    // folder is_a_directory, a missing path no_such_file_or_directory. A blocking open of a FIFO
    // with no writer never returns, so the test hangs if the call opens it that way. /dev/zero
    // never ends, but the expected not_supported shows it is refused rather than read up to the
    // limit.
    const struct {
        std::string caminho;
        std::errc esperado;
    } casos[] = {
        {fifo, std::errc::not_supported},
        {"/dev/zero", std::errc::not_supported},
        {pasta.path(), std::errc::is_a_directory},
        {pasta.file("ausente"), std::errc::no_such_file_or_directory},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caminho);
        // Reset before each case to show that every failure clears the output.
        conteudo = "resto";
        EXPECT_FALSE(platform::ReadRegularFile(caso.caminho, conteudo, erro, 100));
        EXPECT_EQ(erro, caso.esperado);
        EXPECT_EQ(conteudo, "");
    }
}

TEST(FileSystemTest, RenameFileNoReplaceNeverOverwrites) {
    TempDir pasta;
    Criar(pasta.file("a"), "A");
    Criar(pasta.file("b"), "B");
    // An existing target makes the call return false and leaves both files untouched; a free name
    // makes it rename and return true. A missing source throws, naming the source path.
    EXPECT_FALSE(platform::RenameFileNoReplace(pasta.file("a"), pasta.file("b")));
    EXPECT_EQ(platform::ReadFile(pasta.file("a")), "A");
    EXPECT_EQ(platform::ReadFile(pasta.file("b")), "B");

    EXPECT_TRUE(platform::RenameFileNoReplace(pasta.file("a"), pasta.file("c")));
    EXPECT_EQ(Entradas(pasta.path()), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(platform::ReadFile(pasta.file("c")), "A");
    EsperarErro([&] { platform::RenameFileNoReplace(pasta.file("a"), pasta.file("d")); }, pasta.file("a"),
                "No such file or directory");
}

TEST(FileSystemTest, LeftoversOfAnInterruptedDurableWriteAreFoundAndNothingElse) {
    TempDir pasta;
    const std::string alvo = pasta.file("Ovra_001.tef");
    platform::WriteFileDurable(alvo, "conteudo antigo");
    // A writer killed half way: the size limit stops it with its temporary written in part.
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        rlimit limite{};
        ::getrlimit(RLIMIT_FSIZE, &limite);
        limite.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limite);
        const rlimit semCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &semCore);
        // The default action makes crossing the limit kill the child, as an interrupted writer
        // would die, instead of returning EFBIG.
        std::signal(SIGXFSZ, SIG_DFL);
        platform::WriteFileDurable(alvo, std::string(1 << 20, 'x'));
        ::_exit(0);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    // WIFSIGNALED confirms the child died by a signal, not by reaching _exit.
    ASSERT_TRUE(WIFSIGNALED(estado));
    auto sobras = platform::ListDurableWriteLeftovers(pasta.path(), "Ovra_*.tef");
    ASSERT_EQ(sobras.size(), 1u);
    const std::string doFilho = sobras[0];
    // rfind with position 0 is a starts-with test. The leftover's name begins with a dot, the
    // target's name, the child's process id and a dot.
    EXPECT_EQ(doFilho.rfind(".Ovra_001.tef." + std::to_string(filho) + ".", 0), 0u) << doFilho;
    EXPECT_EQ(platform::ReadFile(alvo), "conteudo antigo");

    // Near misses stay out, and so does the temporary of a writer that still runs.
    const std::string vivo = std::to_string(::getppid());
    // Each near miss breaks one part of that pattern. The cases are: no leading dot, a process id
    // that is not digits, a missing counter, an extra suffix, a name outside the mask, an empty
    // id. The last uses the id of the parent, which is still running.
    for (const std::string& nome :
         std::vector<std::string>{"Ovra_002.tef.1.0.tmp", ".Ovra_002.tef.x.0.tmp", ".Ovra_002.tef.1.tmp",
                                  ".Ovra_002.tef.1.0.tmp.bak", ".outro.tef.1.0.tmp", ".Ovra_002.tef..0.tmp",
                                  ".Ovra_002.tef." + vivo + ".0.tmp"})
        Criar(pasta.file(nome));
    // A process id no system hands out, and this process's own, name no running writer.
    Criar(pasta.file(".Ovra_003.tef.999999999999.7.tmp"));
    Criar(pasta.file(".Ovra_004.tef." + std::to_string(::getpid()) + ".2.tmp"));
    sobras = platform::ListDurableWriteLeftovers(pasta.path(), "Ovra_*.tef");
    // The expected list is in byte order, with the child's ".Ovra_001" leftover first.
    EXPECT_EQ(sobras, (std::vector<std::string>{doFilho, ".Ovra_003.tef.999999999999.7.tmp",
                                                ".Ovra_004.tef." + std::to_string(::getpid()) + ".2.tmp"}));
    // A missing folder gives an empty list rather than an exception.
    EXPECT_TRUE(platform::ListDurableWriteLeftovers(pasta.file("nao-existe"), "Ovra_*.tef").empty());
}

TEST(FileSystemTest, AppendFileCreatesThenAppends) {
    TempDir pasta;
    const std::string log = pasta.file("tef.log");
    platform::AppendFile(log, "linha 1\r\n");
    // The first call creates the file and the second adds after it, with the bytes kept as given.
    platform::AppendFile(log, "linha 2\r\n");
    EXPECT_EQ(platform::ReadFile(log), "linha 1\r\nlinha 2\r\n");

    const std::string semPasta = pasta.file("nao-existe/tef.log");
    // Missing parent folders are not created; the error names the full path.
    EsperarErro([&] { platform::AppendFile(semPasta, "x"); }, semPasta, "No such file or directory");
}

} // namespace
