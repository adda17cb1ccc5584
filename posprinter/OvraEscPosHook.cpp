/*
 * Holds the shared state and life cycle of hooks that drive printers through a shared library: the
 * folder where libraries are looked for, the registered hook classes, and how a hook loads its
 * functions, opens and closes. A hook goes through Init, Open, WriteData and ReadData, then Close
 * and Shutdown, and each step checks the state the one before left. The library folder is
 * process-wide and guarded by a mutex. The registry starts with two built-in hook classes, each
 * with a factory, and grows through RegistrarHook.
 */
#include "OvraEscPosHook.h"

#include "OvraEscPosHookElginDLL.h"
#include "OvraEscPosHookEpsonDLL.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex& TravaPasta() {
    static std::mutex trava;
    return trava;
}

std::string& PastaEscolhida() {
    static std::string pasta;
    return pasta;
}

std::vector<TOvraPosPrinterHookClass>& Registro() {
    static std::vector<TOvraPosPrinterHookClass> registro{
        {"TElginUSBPrinter", "ELGIN", COvraElginLibNome,
         [] { return std::unique_ptr<TOvraPosPrinterHook>(std::make_unique<TElginUSBPrinter>()); }},
        {"TEpsonUSBPrinter", "EPSON", COvraEpsonLibNome,
         [] { return std::unique_ptr<TOvraPosPrinterHook>(std::make_unique<TEpsonUSBPrinter>()); }},
    };
    return registro;
}

} // namespace

TOvraPosPrinterHook::~TOvraPosPrinterHook() = default;

// An empty chosen folder means the executable's directory; either way the result ends with a path
// delimiter, so LibraryPath can append a file name.
std::string TOvraPosPrinterHook::LibraryFolder() {
    std::lock_guard trava(TravaPasta());
    const std::string& pasta = PastaEscolhida();
    return platform::IncludeTrailingPathDelimiter(pasta.empty() ? platform::ExecutableDirectory() : pasta);
}

void TOvraPosPrinterHook::SetLibraryFolder(const std::string& APasta) {
    std::lock_guard trava(TravaPasta());
    // The folder is trimmed, so a blank string resets it to the executable's directory.
    PastaEscolhida() = platform::Trim(APasta);
}

std::string TOvraPosPrinterHook::LibraryPath(const std::string& ALibName) {
    return LibraryFolder() + ALibName;
}

void TOvraPosPrinterHook::CheckInitialized() const {
    if (!GetInitialized())
        throw EOvraPosPrinterHook(ClassName() + " não foi inicializada");
}

void TOvraPosPrinterHook::CheckConnected() const {
    if (!GetConnected())
        throw EOvraPosPrinterHook("Não conectado a impressora " + fPrinterName);
}

void TOvraPosPrinterHook::LoadFunctions() {}

void TOvraPosPrinterHook::UnloadLibrary() {
    fLibrary.Free();
}

// Repeated calls do nothing; fInitialized is set only after LoadFunctions returns, so a load that
// throws leaves the hook uninitialised for a later Init to retry.
void TOvraPosPrinterHook::Init() {
    if (GetInitialized())
        return;
    LoadFunctions();
    fInitialized = true;
    fConnected = false;
    fPort.clear();
}

void TOvraPosPrinterHook::Shutdown() {
    if (!GetInitialized())
        return;
    // Fim's destructor runs after Close whether or not Close throws, so the library is unloaded
    // and the hook marked uninitialised on both paths.
    struct Fim {
        TOvraPosPrinterHook& h;
        ~Fim() {
            h.UnloadLibrary();
            h.fInitialized = false;
        }
    } fim{*this};
    Close();
}

void TOvraPosPrinterHook::ShutdownSemErros() noexcept {
    try {
        Shutdown();
    } catch (...) {
        // The library is unloaded and the hook uninitialised all the same (Shutdown's own cleanup).
    }
}

void TOvraPosPrinterHook::Open(const std::string& APort) {
    if (GetConnected())
        return;
    // The first three characters pick the port: "usb1" or "DLL" in any case become "USB", and any
    // other name is kept as given.
    const std::string inicio = platform::UpperAscii(std::string_view(APort).substr(0, 3));
    fPort = inicio == "USB" || inicio == "DLL" ? std::string("USB") : APort;
    try {
        CheckInitialized();
    } catch (...) {
        // A failed open leaves no port behind.
        fPort.clear();
        throw;
    }
    fConnected = true;
}

void TOvraPosPrinterHook::Close() {
    if (!GetConnected())
        return;
    fPort.clear();
    fConnected = false;
}

// The base versions only check the connection; they send and read nothing.
void TOvraPosPrinterHook::WriteData(const std::string&) {
    CheckConnected();
}

std::string TOvraPosPrinterHook::ReadData(int, int) {
    CheckConnected();
    return {};
}

void TOvraPosPrinterHook::CarregarBiblioteca(const std::vector<Entrada>& AEntradas) {
    // The library comes from the current library folder joined with fLibName.
    const std::string caminho = LibraryPath(fLibName);
    std::error_code erro;
    if (!fLibrary.Load(caminho, erro))
        throw EOvraPosPrinterHook("Erro ao carregar a Biblioteca: " + caminho + " (" + fLibrary.ErrorText() +
                                  ")");
    // Addresses are resolved in order; at the first missing symbol every address is cleared and
    // the library freed before throwing, so no entry is left pointing into an unloaded library.
    for (const Entrada& e : AEntradas) {
        *e.Endereco = fLibrary.Symbol(e.Nome);
        if (*e.Endereco == nullptr) {
            for (const Entrada& limpar : AEntradas)
                *limpar.Endereco = nullptr;
            fLibrary.Free();
            throw EOvraPosPrinterHook(std::string("Erro ao carregar a função: ") + e.Nome +
                                      " na Biblioteca: " + fLibName);
        }
    }
}

// The first "%s" takes the port and the next the printer name, and a missing marker skips its
// value; the method always throws.
void TOvraPosPrinterHook::ErroNaPorta(std::string_view AFormato, const std::string& APorta) const {
    std::string texto(AFormato);
    for (const std::string* valor : {&APorta, &fPrinterName}) {
        const auto marca = texto.find("%s");
        if (marca != std::string::npos)
            texto.replace(marca, 2, *valor);
    }
    throw EOvraPosPrinterHook(texto);
}

// True only for a non-empty library name whose file exists in the current library folder.
bool TOvraPosPrinterHookClass::CanInitilize() const {
    return !LibName.empty() && platform::FileExists(TOvraPosPrinterHook::LibraryPath(LibName));
}

const std::vector<TOvraPosPrinterHookClass>& HooksRegistrados() {
    return Registro();
}

// Duplicates are judged by ClassName alone: the first registration of a name stays and later ones
// are ignored.
void RegistrarHook(const TOvraPosPrinterHookClass& AClasse) {
    auto& registro = Registro();
    if (std::none_of(registro.begin(), registro.end(),
                     [&](const TOvraPosPrinterHookClass& c) { return c.ClassName == AClasse.ClassName; }))
        registro.push_back(AClasse);
}
