#include "platform/FileSystem.h"

#include "Win32.h"
#include "platform/Environment.h"
#include "platform/FaultInjection.h"
#include "platform/FileNames.h"
#include "platform/FileSystemSistema.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

// The system's headers define DeleteFile as a macro for their own function; ours keeps its name.
#undef DeleteFile

namespace platform {

namespace {

[[noreturn]] void Falhar(const std::string& acao, const std::string& caminho, std::error_code codigo) {
    throw PlatformError("cannot " + acao + " '" + caminho + "': " + TextoDoErro(codigo), codigo);
}

[[noreturn]] void Falhar(const std::string& acao, const std::string& caminho) {
    Falhar(acao, caminho, win32::UltimoErro());
}

DWORD Atributos(const std::string& caminho) {
    return ::GetFileAttributesW(win32::Largo(caminho).c_str());
}

bool EscreverTudo(HANDLE h, std::string_view conteudo) {
    while (!conteudo.empty()) {
        const DWORD parte = static_cast<DWORD>(std::min<std::size_t>(conteudo.size(), 1u << 30));
        DWORD escritos = 0;
        if (::WriteFile(h, conteudo.data(), parte, &escritos, nullptr) == 0)
            return false;
        if (escritos == 0) { // nothing taken and no reason given: do not spin
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        conteudo.remove_prefix(escritos);
    }
    return true;
}

} // namespace

std::string CurrentDirectory() {
    DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring buffer(n, L'\0');
    n = ::GetCurrentDirectoryW(n, buffer.data());
    if (n == 0) {
        std::error_code codigo = win32::UltimoErro();
        throw PlatformError("cannot read the current folder: " + TextoDoErro(codigo), codigo);
    }
    buffer.resize(n);
    std::string pasta = win32::Utf8(buffer);
    // The root of a drive ("C:\") keeps its separator; every other folder comes without one.
    if (pasta.size() > 3 && pasta.back() == PathDelim)
        pasta.pop_back();
    return pasta;
}

namespace {

std::string CaminhoDoExecutavel() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            Falhar("read", "the program's path");
        // A full buffer means the path was cut.
        if (n < buffer.size()) {
            buffer.resize(n);
            return win32::Utf8(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Paths as Windows compares them: either separator, no trailing one, letters in one case (the
// Program Files folders' names are ASCII in every language).
std::string PastaComparavel(std::string_view pasta) {
    std::string resultado(pasta);
    for (char& c : resultado) {
        if (c == '/')
            c = '\\';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    while (!resultado.empty() && resultado.back() == '\\')
        resultado.pop_back();
    return resultado;
}

// Where installers put programs. An administrator may write there, and a 32-bit program without a
// manifest would see its writes silently sent elsewhere: nothing of a user's belongs there.
bool PastaInstalada(const std::string& pasta, const EnvironmentReader& ambiente) {
    const std::string alvo = PastaComparavel(pasta);
    for (const char* variavel : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
        const std::string raiz = PastaComparavel(ambiente(variavel).value_or(""));
        if (!raiz.empty() && alvo.starts_with(raiz) &&
            (alvo.size() == raiz.size() || alvo[raiz.size()] == '\\'))
            return true;
    }
    return false;
}

// The folder's permissions are the system's to judge (access lists, a read-only share): a file is
// made there and gone when its handle closes.
bool PastaGravavel(const std::string& pasta) {
    const std::string teste =
        IncludeTrailingPathDelimiter(pasta) + ".gravavel." + std::to_string(::GetCurrentProcessId()) + ".tmp";
    win32::Handle h(
        ::CreateFileW(win32::Largo(teste).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return h.Valido();
}

} // namespace

std::string ExecutableDirectory() {
    return ExtractFileDir(CaminhoDoExecutavel());
}

std::string ChooseApplicationDataDirectory(const std::string& executavel, bool pastaGravavel,
                                           const EnvironmentReader& ambiente) {
    const std::string pasta = ExtractFileDir(executavel);
    if (pastaGravavel && !PastaInstalada(pasta, ambiente))
        return pasta;
    const std::string base = ambiente("LOCALAPPDATA").value_or("");
    if (base.empty())
        return {};
    std::string nome = ExtractFileName(executavel);
    if (nome.size() > 4 && PastaComparavel(nome.substr(nome.size() - 4)) == ".exe")
        nome.resize(nome.size() - 4);
    return IncludeTrailingPathDelimiter(base) + nome;
}

namespace {

std::string DecidirApplicationDataDirectory() {
    const std::string executavel = CaminhoDoExecutavel();
    const std::string pasta = ExtractFileDir(executavel);
    const std::string dados = ChooseApplicationDataDirectory(executavel, PastaGravavel(pasta), GetEnv);
    if (dados.empty())
        throw PlatformError("cannot name the user's data folder: LOCALAPPDATA is not set",
                            std::make_error_code(std::errc::no_such_file_or_directory));
    // Under the user's profile the folder inherits the profile's permissions: that user's alone.
    if (dados != pasta && !DirectoryExists(dados))
        CreateDirectories(dados);
    return dados;
}

} // namespace

std::string ApplicationDataDirectory() {
    // Asked for by every file the program keeps; the answer holds for the whole run (and finding it
    // out makes a file in the program's folder).
    static const std::string dados = DecidirApplicationDataDirectory();
    return dados;
}

bool FileExists(const std::string& caminho) {
    DWORD a = Atributos(caminho);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& caminho) {
    DWORD a = Atributos(caminho);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> ListFiles(const std::string& pasta, const std::string& mascara) {
    if (fault::FileSystemStep("list", pasta))
        Falhar("list", pasta);
    // The system's own mask rules differ (a "*.*" that takes names without a dot, short 8.3 names that
    // match too), so every name is listed and matched by the rules both systems share.
    WIN32_FIND_DATAW achado{};
    const std::wstring padrao = win32::Largo(IncludeTrailingPathDelimiter(pasta.empty() ? "." : pasta) + "*");
    HANDLE busca =
        ::FindFirstFileExW(padrao.c_str(), FindExInfoBasic, &achado, FindExSearchNameMatch, nullptr, 0);
    if (busca == INVALID_HANDLE_VALUE) {
        const DWORD falha = ::GetLastError();
        if (falha == ERROR_FILE_NOT_FOUND || falha == ERROR_PATH_NOT_FOUND || falha == ERROR_DIRECTORY)
            return {};
        Falhar("list", pasta, win32::Codigo(falha));
    }
    std::vector<std::string> nomes;
    do {
        if ((achado.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
            continue;
        std::string nome = win32::Utf8(achado.cFileName);
        if (nomes::Casa(nome, mascara))
            nomes.push_back(std::move(nome));
    } while (::FindNextFileW(busca, &achado) != 0);
    const DWORD fim = ::GetLastError();
    ::FindClose(busca);
    if (fim != ERROR_NO_MORE_FILES)
        Falhar("list", pasta, win32::Codigo(fim));
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

void CreateDirectories(const std::string& pasta) {
    if (pasta.empty())
        return;
    if (fault::FileSystemStep("create folder", pasta))
        Falhar("create folder", pasta);
    // Each prefix ending before a separator is a parent; the whole path is the last one. A drive
    // ("C:") and the server and share of a network path are there or not: they are never made.
    std::size_t inicio = 0;
    if (pasta.rfind("\\\\", 0) == 0) {
        inicio = pasta.find(PathDelim, 2);
        inicio = inicio == std::string::npos ? pasta.size() : pasta.find(PathDelim, inicio + 1);
        if (inicio == std::string::npos)
            return;
    } else if (pasta.size() >= 2 && pasta[1] == ':') {
        inicio = 2;
    }
    std::size_t pos = inicio;
    for (;;) {
        pos = pasta.find_first_of("\\/", pos + 1);
        std::string parte = pasta.substr(0, pos);
        if (parte.size() > inicio && !DirectoryExists(parte) &&
            ::CreateDirectoryW(win32::Largo(parte).c_str(), nullptr) == 0) {
            const DWORD falha = ::GetLastError();
            if (falha != ERROR_ALREADY_EXISTS)
                Falhar("create folder", pasta, win32::Codigo(falha));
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
    if (::DeleteFileW(win32::Largo(caminho).c_str()) != 0)
        return true;
    const DWORD falha = ::GetLastError();
    if (falha == ERROR_FILE_NOT_FOUND || falha == ERROR_PATH_NOT_FOUND)
        return false;
    Falhar("delete", caminho, win32::Codigo(falha));
}

bool sistema::OutroProcessoVivo(std::uint64_t id) {
    if (id > std::numeric_limits<DWORD>::max())
        return false;
    const auto processo = static_cast<DWORD>(id);
    if (processo == ::GetCurrentProcessId())
        return false;
    win32::Handle h(::OpenProcess(SYNCHRONIZE, FALSE, processo));
    if (!h.Valido())
        return ::GetLastError() == ERROR_ACCESS_DENIED; // there, but not ours to look at
    // A process that ended keeps its id while a handle to it is open; only a running one writes.
    return ::WaitForSingleObject(h.get(), 0) == WAIT_TIMEOUT;
}

bool sistema::Ler(const std::string& caminho, std::string& conteudo, std::error_code& erro,
                  std::size_t limite, bool soArquivoComum) {
    conteudo.clear();
    if (fault::FileSystemStep("read", caminho)) {
        erro = std::make_error_code(std::errc::no_space_on_device);
        return false;
    }
    // Shared for writing and deleting: a log or a TEF file another program holds open is still read,
    // as a reader on POSIX would read it.
    win32::Handle h(::CreateFileW(win32::Largo(caminho).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.Valido()) {
        erro = win32::UltimoErro();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool temInfo = ::GetFileInformationByHandle(h.get(), &info) != 0;
    if (temInfo && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        erro = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    if (soArquivoComum && ::GetFileType(h.get()) != FILE_TYPE_DISK) {
        erro = std::make_error_code(std::errc::not_supported);
        return false;
    }
    const std::error_code grandeDemais = std::make_error_code(std::errc::file_too_large);
    if (temInfo) {
        const std::uint64_t tamanho = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
        if (tamanho > limite) {
            erro = grandeDemais;
            return false;
        }
        conteudo.reserve(static_cast<std::size_t>(tamanho));
    }
    char bloco[65536];
    for (;;) {
        DWORD lidos = 0;
        if (::ReadFile(h.get(), bloco, sizeof bloco, &lidos, nullptr) == 0) {
            const DWORD falha = ::GetLastError();
            if (falha == ERROR_BROKEN_PIPE) // the writer of a pipe is gone: the end
                break;
            erro = win32::Codigo(falha);
            conteudo.clear();
            return false;
        }
        if (lidos == 0)
            break;
        // A file that grows while it is read is held to the same limit.
        if (lidos > limite - conteudo.size()) {
            erro = grandeDemais;
            conteudo.clear();
            return false;
        }
        conteudo.append(bloco, lidos);
    }
    erro.clear();
    return true;
}

void WriteFileDurable(const std::string& caminho, std::string_view conteudo) {
    if (fault::FileSystemStep("create temp", caminho))
        Falhar("write", caminho, std::make_error_code(std::errc::no_space_on_device));
    std::string temporario;
    win32::Handle h;
    for (int tentativa = 0; !h.Valido() && tentativa < 100; ++tentativa) {
        temporario = nomes::NomeTemporario(caminho, ::GetCurrentProcessId());
        // Hidden, as the dot in front hides it on POSIX, so that a user browsing the TEF folder does
        // not pick it up. CREATE_NEW: a name in use is never written over.
        h = win32::Handle(::CreateFileW(win32::Largo(temporario).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (!h.Valido() && ::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (!h.Valido())
        Falhar("write", caminho);

    auto desistir = [&](std::error_code codigo) {
        h.Fechar();
        ::DeleteFileW(win32::Largo(temporario).c_str());
        Falhar("write", caminho, codigo);
    };
    auto falhaDoPasso = [](bool injetada) {
        return injetada ? std::make_error_code(std::errc::no_space_on_device) : win32::UltimoErro();
    };
    // Each step counts on its own for the failure injection, so a stop between any two is reachable.
    if (bool injetada = fault::FileSystemStep("write temp", temporario);
        injetada || !EscreverTudo(h.get(), conteudo))
        desistir(falhaDoPasso(injetada));
    if (bool injetada = fault::FileSystemStep("flush temp", temporario);
        injetada || ::FlushFileBuffers(h.get()) == 0 || !h.Fechar())
        desistir(falhaDoPasso(injetada));
    // The file takes the target's place with its hidden mark cleared; it becomes visible only once
    // it is whole. Write-through: the call returns when the rename has reached the disk, which is
    // what flushing the folder does on POSIX.
    if (bool injetada = fault::FileSystemStep("rename", caminho);
        injetada || ::SetFileAttributesW(win32::Largo(temporario).c_str(), FILE_ATTRIBUTE_NORMAL) == 0 ||
        ::MoveFileExW(win32::Largo(temporario).c_str(), win32::Largo(caminho).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        desistir(falhaDoPasso(injetada));
    // The step is kept, so that a crash plan counts the same calls on both systems.
    if (fault::FileSystemStep("flush folder", ExtractFileDir(caminho)))
        Falhar("flush folder of", caminho, std::make_error_code(std::errc::no_space_on_device));
}

bool RenameFileNoReplace(const std::string& origem, const std::string& destino) {
    // Without MOVEFILE_REPLACE_EXISTING the system itself refuses an existing target.
    if (::MoveFileExW(win32::Largo(origem).c_str(), win32::Largo(destino).c_str(), 0) != 0)
        return true;
    const DWORD falha = ::GetLastError();
    if (falha == ERROR_ALREADY_EXISTS || falha == ERROR_FILE_EXISTS)
        return false;
    Falhar("rename", origem, win32::Codigo(falha));
}

void AppendFile(const std::string& caminho, std::string_view conteudo) {
    if (fault::FileSystemStep("append", caminho))
        Falhar("append to", caminho, std::make_error_code(std::errc::no_space_on_device));
    // FILE_APPEND_DATA alone: every write goes to the end, whoever else appends meanwhile.
    win32::Handle h(::CreateFileW(win32::Largo(caminho).c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.Valido())
        Falhar("append to", caminho);
    if (!EscreverTudo(h.get(), conteudo) || !h.Fechar())
        Falhar("append to", caminho);
}

} // namespace platform
