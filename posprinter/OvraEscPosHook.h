#pragma once

// A receipt printer reached through its maker's library instead of a port: the hook loads the
// library and carries the device's open, close, write and read through the library's functions.

#include "OvraPosPrinter.h"
#include "platform/DynamicLibrary.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class EOvraPosPrinterHook : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The port messages both makers' hooks raise.
inline constexpr const char* COvraHookErroAbrir = "Erro ao Abrir porta %s da impressora %s";
inline constexpr const char* COvraHookErroFechar = "Erro ao Fechar a porta %s da impressora %s";
inline constexpr const char* COvraHookErroEnviar = "Erro ao Enviar Dados para porta %s da impressora %s";
inline constexpr const char* COvraHookErroLer = "Erro ao Ler Dados da porta %s da impressora %s";

class TOvraPosPrinterHook {
public:
    TOvraPosPrinterHook() = default;
    // Derived hooks shut themselves down: a base destructor could not reach their library calls.
    virtual ~TOvraPosPrinterHook();
    TOvraPosPrinterHook(const TOvraPosPrinterHook&) = delete;
    TOvraPosPrinterHook& operator=(const TOvraPosPrinterHook&) = delete;

    virtual std::string ClassName() const { return "TOvraPosPrinterHook"; }

    virtual bool GetInitialized() const { return fInitialized; }
    virtual bool GetConnected() const { return fConnected; }
    // Raise EOvraPosPrinterHook unless the library is initialised / the port connected.
    virtual void CheckInitialized() const;
    virtual void CheckConnected() const;
    virtual void LoadFunctions();
    virtual void UnloadLibrary();
    virtual void Init();
    virtual void Shutdown();
    virtual void Open(const std::string& APort);
    virtual void Close();
    virtual void WriteData(const std::string& AData);
    virtual std::string ReadData(int NumBytes, int ATimeOut);

    const std::string& PrinterName() const { return fPrinterName; }
    const std::string& LibName() const { return fLibName; }
    TOvraPosPrinterModelo PosPrinterModel() const { return fPosPrinterModel; }
    const std::string& Port() const { return fPort; }
    bool Initialized() const { return GetInitialized(); }
    bool Connected() const { return GetConnected(); }

    // The folder the makers' libraries are loaded from: the program's own unless a test points
    // elsewhere (an empty folder restores the program's). Always an absolute path, so that the
    // system's search never supplies a library of the same name from somewhere else.
    static std::string LibraryFolder();
    static void SetLibraryFolder(const std::string& APasta);
    // LibraryFolder() + ALibName.
    static std::string LibraryPath(const std::string& ALibName);

protected:
    // Loads the library file and resolves each named entry point into its slot; a missing one
    // raises "Erro ao carregar a função: %s na Biblioteca: %s" and leaves the library unloaded.
    struct Entrada {
        const char* Nome;
        void** Endereco;
    };
    void CarregarBiblioteca(const std::vector<Entrada>& AEntradas);
    // Shutdown for destructors: errors of a library that is going away are not the caller's.
    void ShutdownSemErros() noexcept;
    // One of the port messages below, filled in with the port and the maker.
    [[noreturn]] void ErroNaPorta(std::string_view AFormato, const std::string& APorta) const;

    std::string fPrinterName = "NONE";
    std::string fLibName;
    TOvraPosPrinterModelo fPosPrinterModel = ppEscPosEpson;
    std::string fPort;
    bool fInitialized = false;
    bool fConnected = false;
    platform::DynamicLibrary fLibrary;
};

// A hook class as the registry knows it: what `Ativar` needs to choose and create one.
struct TOvraPosPrinterHookClass {
    std::string ClassName;
    std::string Brand; // "NONE" for the base class
    std::string LibName;
    std::function<std::unique_ptr<TOvraPosPrinterHook>()> Criar;

    // The maker's library lies in the library folder.
    bool CanInitilize() const;
};

// The registered hook classes in their order; the program's own (Elgin, then Epson) are there from
// the start.
const std::vector<TOvraPosPrinterHookClass>& HooksRegistrados();
// Registering a class already there (by class name) has no effect.
void RegistrarHook(const TOvraPosPrinterHookClass& AClasse);
