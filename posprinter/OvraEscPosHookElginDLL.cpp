/*
 * Drives an Elgin printer through the maker's library. Init loads the entry points and asks the
 * library for a printer handle; Open passes that handle the port as UTF-16 text; writes and reads
 * both go through the library's single direct I/O call. The handle is what marks the hook as
 * initialised. UnloadLibrary clears the handle together with every resolved function, so the next
 * Init loads the library and creates the printer object again. Open and the data calls all use the
 * handle that Init stored.
 */
#include "OvraEscPosHookElginDLL.h"

#include <vector>

namespace {

// The library's texts are UTF-16; ours are UTF-8. A broken sequence becomes U+FFFD.
std::u16string ParaUtf16(const std::string& texto) {
    std::u16string r;
    std::size_t i = 0;
    while (i < texto.size()) {
        const auto b = static_cast<unsigned char>(texto[i]);
        // Each pass decodes one UTF-8 sequence: the lead byte gives its length n (0 for a byte
        // that cannot start a sequence) and its payload bits. For example, 0xC3 0xA9 gives n = 2
        // and c = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        const std::size_t n = b < 0x80           ? 1
                              : (b >> 5) == 0x06 ? 2
                              : (b >> 4) == 0x0E ? 3
                              : (b >> 3) == 0x1E ? 4
                                                 : 0;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        bool valido = n != 0 && i + n <= texto.size();
        for (std::size_t k = 1; valido && k < n; ++k) {
            const auto cont = static_cast<unsigned char>(texto[i + k]);
            valido = (cont & 0xC0) == 0x80;
            c = (c << 6) | (cont & 0x3F);
        }
        // For a broken, truncated, out-of-range or surrogate sequence only the lead byte is
        // consumed, so the bytes after it are tried again as new sequences.
        if (!valido || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            r += u'\uFFFD';
            ++i;
            continue;
        }
        // Code points above 0xFFFF become a surrogate pair: U+1F600 gives 0xF600, then 0xD83D and
        // 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            r += static_cast<char16_t>(0xD800 + (c >> 10));
            r += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else
            r += static_cast<char16_t>(c);
        i += n;
    }
    return r;
}

} // namespace

TElginUSBPrinter::TElginUSBPrinter() {
    fPrinterName = "ELGIN";
    fLibName = COvraElginLibNome;
}

TElginUSBPrinter::~TElginUSBPrinter() {
    ShutdownSemErros();
}

void TElginUSBPrinter::LoadFunctions() {
    CarregarBiblioteca({{"PrtPrinterCreatorW", reinterpret_cast<void**>(&fPrtPrinterCreatorW)},
                        {"PrtPortOpenW", reinterpret_cast<void**>(&fPrtPortOpenW)},
                        {"PrtPortClose", reinterpret_cast<void**>(&fPrtPortClose)},
                        {"PrtDirectIO", reinterpret_cast<void**>(&fPrtDirectIO)}});
}

void TElginUSBPrinter::UnloadLibrary() {
    fHandle = nullptr;
    fPrtPrinterCreatorW = nullptr;
    fPrtPortOpenW = nullptr;
    fPrtPortClose = nullptr;
    fPrtDirectIO = nullptr;
    TOvraPosPrinterHook::UnloadLibrary();
}

void TElginUSBPrinter::Init() {
    if (GetInitialized())
        return;
    LoadFunctions();
    void* handle = nullptr;
    const std::int32_t codigo = fPrtPrinterCreatorW(&handle, u"i7");
    if (codigo != 0 || handle == nullptr) {
        // Without a printer object the library is of no use: let it go until the next attempt.
        UnloadLibrary();
        throw EOvraPosPrinterHook("Erro ao criar instância do Objeto da impressora ELGIN: " +
                                  std::to_string(codigo));
    }
    // Storing the handle is what makes GetInitialized true, and a new printer object starts with
    // no port open.
    fHandle = handle;
    fInitialized = true;
    fConnected = false;
    fPort.clear();
}

void TElginUSBPrinter::Open(const std::string& APort) {
    if (GetConnected())
        return;
    TOvraPosPrinterHook::Open(APort);
    // The port is copied here because fPort is cleared before the error message that names it is
    // built.
    const std::string porta = fPort;
    if (fPrtPortOpenW(fHandle, ParaUtf16(porta).c_str()) != 0) {
        fConnected = false;
        fPort.clear();
        ErroNaPorta(COvraHookErroAbrir, porta);
    }
}

void TElginUSBPrinter::Close() {
    if (!GetConnected())
        return;
    const std::string porta = fPort;
    // The library is asked to close first, but the base Close runs whatever it answers, so the
    // hook counts as disconnected even when the close error is then raised.
    const std::int32_t codigo = fPrtPortClose(fHandle);
    TOvraPosPrinterHook::Close();
    if (codigo != 0)
        ErroNaPorta(COvraHookErroFechar, porta);
}

void TElginUSBPrinter::WriteData(const std::string& AData) {
    TOvraPosPrinterHook::WriteData(AData);
    if (AData.empty())
        return;
    // A refused write means the receipt did not reach the printer: the caller must hear of it.
    if (fPrtDirectIO(fHandle, reinterpret_cast<const unsigned char*>(AData.data()),
                     static_cast<std::uint32_t>(AData.size()), nullptr, 0, nullptr) != 0)
        ErroNaPorta(COvraHookErroEnviar, fPort);
}

std::string TElginUSBPrinter::ReadData(int NumBytes, int ATimeOut) {
    TOvraPosPrinterHook::ReadData(NumBytes, ATimeOut);
    // The library is always offered kTamanhoLeitura bytes, whatever NumBytes asks for, so one read
    // returns between 0 and 1024 bytes.
    std::vector<unsigned char> buffer(kTamanhoLeitura);
    std::uint32_t lidos = 0;
    const std::int32_t codigo = fPrtDirectIO(fHandle, nullptr, 0, buffer.data(), kTamanhoLeitura, &lidos);
    // A count beyond the buffer is not an answer we can trust, nor may we read past what we own.
    if (codigo != 0 || lidos > kTamanhoLeitura)
        ErroNaPorta(COvraHookErroLer, fPort);
    return std::string(reinterpret_cast<const char*>(buffer.data()), lidos);
}
