#pragma once

#include "OvraEscPosHook.h"

#include <cstdint>

// The Elgin library's file name.
#ifdef _WIN32
inline constexpr const char* COvraElginLibNome = "HprtPrinter.dll";
#else
inline constexpr const char* COvraElginLibNome = "libHprtPrinter.so";
#endif

// Elgin USB printers through "HprtPrinter.dll". Its texts are 16-bit wide strings on every
// platform, whatever the compiler's wchar_t is.
class TElginUSBPrinter : public TOvraPosPrinterHook {
public:
    // What one read asks the library for.
    static constexpr std::uint32_t kTamanhoLeitura = 1024;

    TElginUSBPrinter();
    ~TElginUSBPrinter() override;

    std::string ClassName() const override { return "TElginUSBPrinter"; }
    // Initialised means that the library gave a printer handle.
    bool GetInitialized() const override { return fHandle != nullptr; }
    void LoadFunctions() override;
    void UnloadLibrary() override;
    void Init() override;
    void Open(const std::string& APort) override;
    void Close() override;
    void WriteData(const std::string& AData) override;
    std::string ReadData(int NumBytes, int ATimeOut) override;

    using TPrtPrinterCreatorW = std::int32_t(OVRA_VENDOR_CALL*)(void** printer, const char16_t* model);
    using TPrtPortOpenW = std::int32_t(OVRA_VENDOR_CALL*)(void* printer, const char16_t* portSetting);
    using TPrtPortClose = std::int32_t(OVRA_VENDOR_CALL*)(void* printer);
    using TPrtDirectIO = std::int32_t(OVRA_VENDOR_CALL*)(void* printer, const unsigned char* writeData,
                                                         std::uint32_t writeNum, unsigned char* readData,
                                                         std::uint32_t readNum, std::uint32_t* readedNum);

private:
    TPrtPrinterCreatorW fPrtPrinterCreatorW = nullptr;
    TPrtPortOpenW fPrtPortOpenW = nullptr;
    TPrtPortClose fPrtPortClose = nullptr;
    TPrtDirectIO fPrtDirectIO = nullptr;
    void* fHandle = nullptr;
};
