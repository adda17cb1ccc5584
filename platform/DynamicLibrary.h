#pragma once

#include <string>
#include <system_error>

// The calling convention of the vendors' entry points, for the function types of a library's
// exports: stdcall on 32-bit Windows (where the 32-bit build checks it), the platform's own elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define OVRA_VENDOR_CALL __stdcall
#else
#define OVRA_VENDOR_CALL
#endif

namespace platform {

// A dynamic library loaded by path; freed when the object dies or Free is called.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& outra) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& outra) noexcept;

    // Throws PlatformError with the system's text; the error_code form reports it in `erro` and
    // keeps the text for ErrorText().
    void Load(const std::string& caminho);
    bool Load(const std::string& caminho, std::error_code& erro);

    // nullptr when the library does not export the name.
    void* Symbol(const char* nome) const;
    template <typename F> F Function(const char* nome) const { return reinterpret_cast<F>(Symbol(nome)); }

    void Free();
    bool Loaded() const { return fHandle != nullptr; }
    const std::string& Path() const { return fCaminho; }
    const std::string& ErrorText() const { return fErro; }

private:
    void* fHandle = nullptr;
    std::string fCaminho;
    std::string fErro;
};

} // namespace platform
