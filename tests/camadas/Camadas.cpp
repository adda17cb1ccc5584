#include "Camadas.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

namespace camadas {

namespace fs = std::filesystem;

namespace {

// The house, from the bottom up, and where each folder's includes point besides its own folder.
// A folder reaches what the folders it points to reach as well: tef/paygoweb uses platform/
// through tef/, never device/.
struct Pasta {
    std::string_view nome;
    std::vector<std::string_view> aponta;
};
const std::vector<Pasta> Casa = {
    {"platform", {}},
    {"device", {"platform"}},
    {"posprinter", {"device", "platform"}},
    {"tef", {"platform"}},
    {"tef/paygoweb", {"tef"}},
    {"tef/sitef", {"tef"}},
    {"app", {"platform", "device", "posprinter", "tef", "tef/paygoweb", "tef/sitef"}},
    // The stand-ins are built the way the vendors' libraries are: nothing of ours inside them.
    {"testlibs", {}},
};

// Not product: nothing of the product includes them.
const std::vector<std::string_view> ForaDoProduto = {"tests", "bench"};

// The drivers stand on tef/, and the component stands on the drivers it chooses: tef/ may not
// include a driver, except in the one module that creates them. Everything else in tef/ sees a
// driver through its base class only, which is what lets the drivers build on tef_base while the
// component's library links them; a second file of tef/ knowing a driver would bring the cycle
// back.
const std::vector<std::string_view> Drivers = {"tef/paygoweb", "tef/sitef"};
constexpr std::string_view FabricaDeDrivers = "tef/OvraTEFAPICriarTEF.cpp";

constexpr std::string_view Fontes[] = {".h",   ".hh", ".hpp", ".hxx", ".inl",
                                       ".ipp", ".c",  ".cc",  ".cpp", ".cxx"};

// The headers a program reaches the operating system through (POSIX, Linux, Win32 and the system
// libraries the platform layer wraps). Compared without case: Win32 code writes <Windows.h> too.
constexpr std::string_view HeadersDoSistema[] = {
    "unistd.h",
    "termios.h",
    "termio.h",
    "dlfcn.h",
    "fcntl.h",
    "poll.h",
    "pthread.h",
    "iconv.h",
    "langinfo.h",
    "dirent.h",
    "glob.h",
    "netdb.h",
    "spawn.h",
    "pwd.h",
    "grp.h",
    "syslog.h",
    "semaphore.h",
    "sched.h",
    "strings.h",
    "libgen.h",
    "pty.h",
    "utmp.h",
    "ifaddrs.h",
    "wordexp.h",
    "fnmatch.h",
    "regex.h",
    "aio.h",
    "mqueue.h",
    "libudev.h",
    "windows.h",
    "winsock2.h",
    "ws2tcpip.h",
    "winspool.h",
    "windef.h",
    "winbase.h",
    "winnt.h",
    "winuser.h",
    "winioctl.h",
    "setupapi.h",
    "shlobj.h",
    "shellapi.h",
    "objbase.h",
    "tchar.h",
    "io.h",
    "direct.h",
    "process.h",
    "conio.h",
    // The standard library's own way to the file system: files are opened, listed and checked
    // through platform/, which knows what a path may be (a FIFO, a device) and how to fail.
    "filesystem",
};
constexpr std::string_view PrefixosDoSistema[] = {"sys/",  "cups/",  "bluetooth/", "netinet/",
                                                  "arpa/", "net/",   "linux/",     "asm/",
                                                  "mach/", "iokit/", "libusb"};

bool ComecaCom(std::string_view texto, std::string_view inicio) {
    return texto.substr(0, inicio.size()) == inicio;
}

std::string Minusculas(std::string_view texto) {
    std::string r(texto);
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return r;
}

bool HeaderDoSistema(std::string_view nome) {
    const std::string n = Minusculas(nome);
    return std::any_of(std::begin(HeadersDoSistema), std::end(HeadersDoSistema),
                       [&](std::string_view h) { return n == h; }) ||
           std::any_of(std::begin(PrefixosDoSistema), std::end(PrefixosDoSistema),
                       [&](std::string_view p) { return ComecaCom(n, p); });
}

// <QString>, <QtWidgets/QDialog>, and the headers uic and moc write for the application.
bool HeaderQt(std::string_view nome) {
    auto maiuscula = [&](std::size_t i) {
        return nome.size() > i && std::isupper(static_cast<unsigned char>(nome[i])) != 0;
    };
    if (ComecaCom(nome, "Qt") && maiuscula(2))
        return true;
    if (nome.find_first_of("/.") == std::string_view::npos && ComecaCom(nome, "Q") && maiuscula(1))
        return true;
    return ComecaCom(nome, "ui_") || ComecaCom(nome, "moc_");
}

// The folder of the house (or of the tests) a path of the tree lies in: the longest that holds it.
std::string_view PastaDe(std::string_view caminho) {
    std::string_view melhor;
    auto considerar = [&](std::string_view pasta) {
        if ((caminho == pasta || ComecaCom(caminho, std::string(pasta) + "/")) &&
            pasta.size() > melhor.size())
            melhor = pasta;
    };
    for (const Pasta& p : Casa)
        considerar(p.nome);
    for (std::string_view p : ForaDoProduto)
        considerar(p);
    return melhor;
}

const Pasta* NaCasa(std::string_view nome) {
    for (const Pasta& p : Casa)
        if (p.nome == nome)
            return &p;
    return nullptr;
}

// Every folder `nome` may include, its own and those its arrows reach, directly or not.
std::set<std::string_view> Alcance(std::string_view nome) {
    std::set<std::string_view> visto{nome};
    std::vector<std::string_view> fila{nome};
    while (!fila.empty()) {
        const Pasta* p = NaCasa(fila.back());
        fila.pop_back();
        if (p == nullptr)
            continue;
        for (std::string_view a : p->aponta)
            if (visto.insert(a).second)
                fila.push_back(a);
    }
    return visto;
}

std::string ListaDePastas(std::string_view nome) {
    std::string r;
    for (const Pasta& p : Casa) {
        if (p.nome == nome || !Alcance(nome).contains(p.nome))
            continue;
        r += (r.empty() ? "" : ", ") + std::string(p.nome) + "/";
    }
    return r;
}

struct Inclusao {
    char abre = '"';
    std::string nome;
};

// `#include "x"` or `#include <x>`, spaces allowed around the '#'. An include written through a
// macro names no file here and is not read. An include inside a /* */ comment is read as any
// other: comment one out with //.
std::optional<Inclusao> LerInclusao(std::string_view linha) {
    auto pularEspacos = [&] {
        while (!linha.empty() && (linha.front() == ' ' || linha.front() == '\t'))
            linha.remove_prefix(1);
    };
    pularEspacos();
    if (!ComecaCom(linha, "#"))
        return std::nullopt;
    linha.remove_prefix(1);
    pularEspacos();
    if (!ComecaCom(linha, "include"))
        return std::nullopt;
    linha.remove_prefix(7);
    pularEspacos();
    if (linha.empty() || (linha.front() != '"' && linha.front() != '<'))
        return std::nullopt;
    const char abre = linha.front();
    const auto fim = linha.find(abre == '"' ? '"' : '>', 1);
    if (fim == std::string_view::npos)
        return std::nullopt;
    return Inclusao{abre, std::string(linha.substr(1, fim - 1))};
}

// The file of the tree an include names, relative to the root; nothing for a header of the
// compiler, the system or a library. A quoted name is looked for beside the including file first,
// then from the root (the include path of every target); a name that starts with a folder of the
// house counts as that folder's even before the file exists.
std::optional<std::string> NoArvore(const fs::path& raiz, const std::string& arquivo, const Inclusao& inc) {
    auto dentro = [](const fs::path& p) { return !p.empty() && !p.is_absolute() && *p.begin() != ".."; };
    std::error_code erro;
    if (inc.abre == '"') {
        const fs::path aoLado = (fs::path(arquivo).parent_path() / inc.nome).lexically_normal();
        if (dentro(aoLado) && fs::is_regular_file(raiz / aoLado, erro))
            return aoLado.generic_string();
    }
    const fs::path daRaiz = fs::path(inc.nome).lexically_normal();
    if (!dentro(daRaiz))
        return std::nullopt;
    const std::string caminho = daRaiz.generic_string();
    if (fs::is_regular_file(raiz / daRaiz, erro) || !PastaDe(caminho).empty())
        return caminho;
    return std::nullopt;
}

std::string Escrito(const Inclusao& inc) {
    return inc.abre == '"' ? "\"" + inc.nome + "\"" : "<" + inc.nome + ">";
}

// Why an include of `pasta` (the including file's folder) is wrong; empty when it is not.
std::string Motivo(const std::string& arquivo, std::string_view pasta, const Inclusao& inc,
                   const std::optional<std::string>& alvo) {
    const std::string de = std::string(pasta) + "/";
    if (!alvo) {
        if (pasta != "app" && HeaderQt(inc.nome))
            return "Qt header " + Escrito(inc) + " outside app/";
        if (pasta != "platform" && HeaderDoSistema(inc.nome))
            return "operating-system header " + Escrito(inc) + " outside platform/";
        return {};
    }
    const std::string_view destino = PastaDe(*alvo);
    if (destino.empty() || destino == pasta)
        return {};
    if (std::find(ForaDoProduto.begin(), ForaDoProduto.end(), destino) != ForaDoProduto.end())
        return "product code includes " + std::string(destino) + "/ (" + *alvo + ")";
    if (pasta == "testlibs")
        return "testlibs/ includes product code (" + *alvo + "): the stand-ins link nothing of the product";
    if (pasta == "tef" && std::find(Drivers.begin(), Drivers.end(), destino) != Drivers.end()) {
        if (arquivo == FabricaDeDrivers)
            return {};
        return "tef/ includes the driver header " + *alvo + ": only " + std::string(FabricaDeDrivers) +
               ", the factory that creates the drivers, may";
    }
    if (Alcance(pasta).contains(destino))
        return {};
    const std::string pode = ListaDePastas(pasta);
    return de + " includes " + *alvo + ": " + de +
           (pode.empty() ? " includes nothing of the house outside itself" : " may include " + pode);
}

} // namespace

Resultado Verificar(const fs::path& raiz) {
    std::vector<std::string> arquivos;
    for (const Pasta& p : Casa) {
        if (p.nome.find('/') != std::string_view::npos)
            continue; // read with the folder that holds it
        std::error_code erro;
        if (!fs::is_directory(raiz / p.nome, erro))
            continue; // a folder the house does not have yet
        for (auto it = fs::recursive_directory_iterator(raiz / p.nome, erro);
             !erro && it != fs::recursive_directory_iterator(); it.increment(erro)) {
            const std::string ext = it->path().extension().string();
            if (it->is_regular_file(erro) &&
                std::find(std::begin(Fontes), std::end(Fontes), ext) != std::end(Fontes))
                arquivos.push_back(it->path().lexically_relative(raiz).generic_string());
        }
    }
    std::sort(arquivos.begin(), arquivos.end());

    Resultado r;
    for (const std::string& arquivo : arquivos) {
        ++r.arquivos;
        const std::string_view pasta = PastaDe(arquivo);
        std::ifstream f(raiz / arquivo, std::ios::binary);
        std::string linha;
        for (int n = 1; std::getline(f, linha); ++n) {
            const auto inc = LerInclusao(linha);
            if (!inc)
                continue;
            ++r.inclusoes;
            const std::string motivo = Motivo(arquivo, pasta, *inc, NoArvore(raiz, arquivo, *inc));
            if (!motivo.empty())
                r.violacoes.push_back({arquivo, n, motivo});
        }
    }
    return r;
}

std::string Formatar(const Violacao& v) {
    return v.arquivo + ":" + std::to_string(v.linha) + ": " + v.motivo;
}

} // namespace camadas
