#include "platform/FileSystem.h"

#include "platform/Environment.h"
#include "platform/FaultInjection.h"
#include "platform/FileNames.h"
#include "platform/FileSystemSistema.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>

namespace platform {

namespace {

std::error_code UltimoErro() {
    return {errno, std::generic_category()};
}

[[noreturn]] void Falhar(const std::string& acao, const std::string& caminho, std::error_code codigo) {
    throw PlatformError("cannot " + acao + " '" + caminho + "': " + TextoDoErro(codigo), codigo);
}

[[noreturn]] void Falhar(const std::string& acao, const std::string& caminho) {
    Falhar(acao, caminho, UltimoErro());
}

// Closes on every way out; errors from close matter only where data was written, and there the
// caller closes by hand through Fechar().
class Descritor {
public:
    explicit Descritor(int fd) : fFd(fd) {}
    ~Descritor() {
        if (fFd >= 0)
            ::close(fFd);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;

    int get() const { return fFd; }
    bool Fechar() {
        int fd = fFd;
        fFd = -1;
        // Linux frees the descriptor even when close reports EINTR, so it is never retried.
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int fFd;
};

bool EscreverTudo(int fd, std::string_view conteudo) {
    while (!conteudo.empty()) {
        ssize_t escritos = ::write(fd, conteudo.data(), conteudo.size());
        if (escritos < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (escritos == 0) { // nothing taken and no reason given: do not spin
            errno = EIO;
            return false;
        }
        conteudo.remove_prefix(static_cast<std::size_t>(escritos));
    }
    return true;
}

bool Sincronizar(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void SincronizarPasta(const std::string& caminho) {
    std::string pasta = ExtractFileDir(caminho);
    if (pasta.empty())
        pasta = ".";
    if (fault::FileSystemStep("flush folder", pasta))
        Falhar("flush folder of", caminho);
    Descritor fd(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        Falhar("open folder of", caminho);
    // Some file systems cannot flush a folder and say so with EINVAL; the rename is then as durable
    // as they make it.
    if (!Sincronizar(fd.get()) && errno != EINVAL)
        Falhar("flush folder of", caminho);
}

} // namespace

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            std::error_code codigo = UltimoErro();
            throw PlatformError("cannot read the current folder: " + TextoDoErro(codigo), codigo);
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

namespace {

std::string CaminhoDoExecutavel() {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t tamanho = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (tamanho < 0)
            Falhar("read", "/proc/self/exe");
        // readlink truncates silently; a full buffer may mean the path did not fit.
        if (static_cast<std::size_t>(tamanho) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(tamanho));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Where packages and administrators put programs: root may write there, yet nothing of a user's
// belongs beside the executable (a package's removal would leave it behind).
bool PastaInstalada(std::string_view pasta) {
    for (std::string_view raiz : {"/usr", "/bin", "/sbin", "/opt"})
        if (pasta.starts_with(raiz) && (pasta.size() == raiz.size() || pasta[raiz.size()] == '/'))
            return true;
    return false;
}

bool Absoluto(const std::optional<std::string>& caminho) {
    return caminho && !caminho->empty() && caminho->front() == '/';
}

// A session started without HOME (a service, su without -l) still has a home in the user database.
std::optional<std::string> CasaDoUsuario() {
    if (std::optional<std::string> casa = GetEnv("HOME"); Absoluto(casa))
        return casa;
    long tamanho = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(tamanho > 0 ? static_cast<std::size_t>(tamanho) : 16384, '\0');
    struct passwd registro {};
    struct passwd* achado = nullptr;
    if (::getpwuid_r(::getuid(), &registro, buffer.data(), buffer.size(), &achado) != 0 ||
        achado == nullptr || achado->pw_dir == nullptr)
        return std::nullopt;
    return std::string(achado->pw_dir);
}

} // namespace

std::string ExecutableDirectory() {
    return ExtractFileDir(CaminhoDoExecutavel());
}

std::string ChooseApplicationDataDirectory(const std::string& executavel, bool pastaGravavel,
                                           const EnvironmentReader& ambiente) {
    const std::string pasta = ExtractFileDir(executavel);
    if (pastaGravavel && !PastaInstalada(pasta))
        return pasta;
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored, as an empty one is.
    std::optional<std::string> base = ambiente("XDG_DATA_HOME");
    if (!Absoluto(base)) {
        const std::optional<std::string> casa = ambiente("HOME");
        if (!Absoluto(casa))
            return {};
        base = IncludeTrailingPathDelimiter(*casa) + ".local/share";
    }
    return IncludeTrailingPathDelimiter(*base) + ExtractFileName(executavel);
}

namespace {

std::string DecidirApplicationDataDirectory() {
    const std::string executavel = CaminhoDoExecutavel();
    const std::string pasta = ExtractFileDir(executavel);
    // Creating a file in a folder takes both write and search permission.
    const bool gravavel = ::access(pasta.c_str(), W_OK | X_OK) == 0;
    const std::string dados =
        ChooseApplicationDataDirectory(executavel, gravavel, [](const std::string& nome) {
            return nome == "HOME" ? CasaDoUsuario() : GetEnv(nome);
        });
    if (dados.empty())
        throw PlatformError("cannot name the user's data folder: neither XDG_DATA_HOME nor HOME is set",
                            std::make_error_code(std::errc::no_such_file_or_directory));
    if (dados != pasta && !DirectoryExists(dados)) {
        CreateDirectories(ExtractFileDir(dados));
        // The sale and the payments of this user are no other user's business (the XDG rules ask the
        // same of a data folder a program creates).
        if (::mkdir(dados.c_str(), 0700) != 0) {
            if (errno != EEXIST)
                Falhar("create folder", dados);
            if (!DirectoryExists(dados))
                Falhar("create folder", dados, std::make_error_code(std::errc::not_a_directory));
        }
    }
    return dados;
}

} // namespace

std::string ApplicationDataDirectory() {
    // Asked for by every file the program keeps; the answer holds for the whole run.
    static const std::string dados = DecidirApplicationDataDirectory();
    return dados;
}

bool FileExists(const std::string& caminho) {
    struct stat info {};
    return ::stat(caminho.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& caminho) {
    struct stat info {};
    return ::stat(caminho.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> ListFiles(const std::string& pasta, const std::string& mascara) {
    if (fault::FileSystemStep("list", pasta))
        Falhar("list", pasta);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(pasta.c_str()), ::closedir);
    if (!dir) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        Falhar("list", pasta);
    }
    std::vector<std::string> nomes;
    while (const dirent* entrada = ::readdir(dir.get())) {
        std::string_view nome = entrada->d_name;
        if (!nomes::Casa(nome, mascara))
            continue;
        bool regular = entrada->d_type == DT_REG;
        // Links count by what they point at; some file systems do not fill d_type at all.
        if (entrada->d_type == DT_LNK || entrada->d_type == DT_UNKNOWN) {
            struct stat info {};
            regular = ::fstatat(::dirfd(dir.get()), entrada->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (regular)
            nomes.emplace_back(nome);
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

void CreateDirectories(const std::string& pasta) {
    if (pasta.empty())
        return;
    if (fault::FileSystemStep("create folder", pasta))
        Falhar("create folder", pasta);
    // Each prefix ending before a separator is a parent; the whole path is the last one.
    std::size_t pos = 0;
    for (;;) {
        pos = pasta.find(PathDelim, pos + 1);
        std::string parte = pasta.substr(0, pos);
        if (::mkdir(parte.c_str(), 0777) != 0) {
            if (errno != EEXIST)
                Falhar("create folder", pasta);
            if (!DirectoryExists(parte))
                Falhar("create folder", pasta, std::make_error_code(std::errc::not_a_directory));
        }
        if (pos == std::string::npos)
            return;
    }
}

bool DeleteFile(const std::string& caminho) {
    if (fault::FileSystemStep("delete", caminho))
        Falhar("delete", caminho);
    if (::unlink(caminho.c_str()) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    Falhar("delete", caminho);
}

bool sistema::OutroProcessoVivo(std::uint64_t id) {
    if (id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()))
        return false;
    const auto processo = static_cast<pid_t>(id);
    if (processo == ::getpid())
        return false;
    return ::kill(processo, 0) == 0 || errno == EPERM;
}

bool sistema::Ler(const std::string& caminho, std::string& conteudo, std::error_code& erro,
                  std::size_t limite, bool soArquivoComum) {
    conteudo.clear();
    if (fault::FileSystemStep("read", caminho)) {
        erro = UltimoErro();
        return false;
    }
    // Opening a FIFO for reading waits for a writer unless it is asked not to; what it is, is
    // known only once it is open (a check before the open could be overtaken by a swap of the path).
    const int modo = O_RDONLY | O_CLOEXEC | (soArquivoComum ? O_NONBLOCK | O_NOCTTY : 0);
    Descritor fd(::open(caminho.c_str(), modo));
    if (fd.get() < 0) {
        erro = UltimoErro();
        return false;
    }
    if (soArquivoComum) {
        struct stat tipo {};
        if (::fstat(fd.get(), &tipo) != 0) {
            erro = UltimoErro();
            return false;
        }
        if (!S_ISREG(tipo.st_mode)) {
            erro = S_ISDIR(tipo.st_mode) ? std::make_error_code(std::errc::is_a_directory)
                                         : std::make_error_code(std::errc::not_supported);
            return false;
        }
    }
    const std::error_code grandeDemais = std::make_error_code(std::errc::file_too_large);
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) {
        if (static_cast<std::uintmax_t>(info.st_size) > limite) {
            erro = grandeDemais;
            return false;
        }
        conteudo.reserve(static_cast<std::size_t>(info.st_size));
    }
    char bloco[65536];
    for (;;) {
        ssize_t lidos = ::read(fd.get(), bloco, sizeof bloco);
        if (lidos == 0)
            break;
        if (lidos < 0) {
            if (errno == EINTR)
                continue;
            erro = UltimoErro();
            conteudo.clear();
            return false;
        }
        // A file that grows while it is read, or one whose size stat cannot tell (a pipe), is held
        // to the same limit.
        if (static_cast<std::size_t>(lidos) > limite - conteudo.size()) {
            erro = grandeDemais;
            conteudo.clear();
            return false;
        }
        conteudo.append(bloco, static_cast<std::size_t>(lidos));
    }
    erro.clear();
    return true;
}

void WriteFileDurable(const std::string& caminho, std::string_view conteudo) {
    struct stat anterior {};
    const bool existia = ::stat(caminho.c_str(), &anterior) == 0;

    if (fault::FileSystemStep("create temp", caminho))
        Falhar("write", caminho);
    std::string temporario;
    int criado = -1;
    for (int tentativa = 0; criado < 0 && tentativa < 100; ++tentativa) {
        temporario = nomes::NomeTemporario(caminho, static_cast<std::uint64_t>(::getpid()));
        // 0644 through open lets the kernel apply the umask, as for any new file of the program.
        criado = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (criado < 0 && errno != EEXIST)
            break;
    }
    if (criado < 0)
        Falhar("write", caminho);
    Descritor fd(criado);

    auto desistir = [&](std::error_code codigo) {
        ::unlink(temporario.c_str());
        Falhar("write", caminho, codigo);
    };
    // Whoever set the old file's permissions (a shared folder, a restricted log) keeps them.
    if (existia && ::fchmod(fd.get(), anterior.st_mode & 07777) != 0)
        desistir(UltimoErro());
    // Each step counts on its own for the failure injection, so a stop between any two is reachable.
    if (fault::FileSystemStep("write temp", temporario) || !EscreverTudo(fd.get(), conteudo))
        desistir(UltimoErro());
    if (fault::FileSystemStep("flush temp", temporario) || !Sincronizar(fd.get()) || !fd.Fechar())
        desistir(UltimoErro());
    if (fault::FileSystemStep("rename", caminho) || ::rename(temporario.c_str(), caminho.c_str()) != 0)
        desistir(UltimoErro());
    // The rename lives in the folder; until the folder reaches the disk a crash may undo it.
    SincronizarPasta(caminho);
}

bool RenameFileNoReplace(const std::string& origem, const std::string& destino) {
    bool feito = false;
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, origem.c_str(), AT_FDCWD, destino.c_str(), RENAME_NOREPLACE) == 0)
        feito = true;
    else if (errno == EEXIST)
        return false;
    else if (errno != EINVAL && errno != ENOSYS)
        Falhar("rename", origem);
#endif
    // A file system that cannot refuse by itself: nothing else writes to the folder meanwhile.
    if (!feito) {
        if (FileExists(destino) || DirectoryExists(destino))
            return false;
        if (::rename(origem.c_str(), destino.c_str()) != 0)
            Falhar("rename", origem);
    }
    return true;
}

void AppendFile(const std::string& caminho, std::string_view conteudo) {
    if (fault::FileSystemStep("append", caminho))
        Falhar("append to", caminho);
    Descritor fd(::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0)
        Falhar("append to", caminho);
    if (!EscreverTudo(fd.get(), conteudo) || !fd.Fechar())
        Falhar("append to", caminho);
}

} // namespace platform
