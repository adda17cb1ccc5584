#include "OvraEscPosHookEpsonDLL.h"
#include "OvraEscPosBytes.h"

#include "platform/Text.h"

#include <algorithm>
#include <vector>

using namespace escpos::controle;

namespace {

constexpr std::int32_t kSucesso = 1;

// A real-time status byte always has bits 1 and 4 set and bits 0 and 7 clear; the Epson command set
// refuses any byte that lacks them, so the bytes made up here carry them too.
constexpr unsigned char kBitsFixosStatus = 0x12;

constexpr unsigned char Bit(int n) {
    return static_cast<unsigned char>(1u << n);
}

} // namespace

TEpsonUSBPrinter::TEpsonUSBPrinter() {
    fPrinterName = "EPSON";
    fLibName = COvraEpsonLibNome;
}

TEpsonUSBPrinter::~TEpsonUSBPrinter() {
    ShutdownSemErros();
}

void TEpsonUSBPrinter::LoadFunctions() {
    CarregarBiblioteca({{"IniciaPorta", reinterpret_cast<void**>(&fIniciaPorta)},
                        {"FechaPorta", reinterpret_cast<void**>(&fFechaPorta)},
                        {"ComandoTX", reinterpret_cast<void**>(&fComandoTX)},
                        {"Le_Status", reinterpret_cast<void**>(&fLeStatus)},
                        {"Le_Status_Slip", reinterpret_cast<void**>(&fLeStatusSlip)},
                        {"Le_Status_Gaveta", reinterpret_cast<void**>(&fLeStatusGaveta)},
                        {"LeModelo", reinterpret_cast<void**>(&fLeModelo)},
                        {"LeNumeroSerie", reinterpret_cast<void**>(&fLeNumeroSerie)},
                        {"LeMICR", reinterpret_cast<void**>(&fLeMICR)}});
}

void TEpsonUSBPrinter::UnloadLibrary() {
    fIniciaPorta = nullptr;
    fFechaPorta = nullptr;
    fComandoTX = nullptr;
    fLeStatus = nullptr;
    fLeStatusSlip = nullptr;
    fLeStatusGaveta = nullptr;
    fLeModelo = nullptr;
    fLeNumeroSerie = nullptr;
    fLeMICR = nullptr;
    // A request or model left over from the unloaded library must not answer for the next one.
    fPedido = Pedido::Nenhum;
    fModeloLido = false;
    fModelo.clear();
    TOvraPosPrinterHook::UnloadLibrary();
}

void TEpsonUSBPrinter::Open(const std::string& APort) {
    if (GetConnected())
        return;
    TOvraPosPrinterHook::Open(APort);
    const std::string porta = fPort;
    if (fIniciaPorta(porta.c_str()) != kSucesso) {
        fConnected = false;
        fPort.clear();
        ErroNaPorta(COvraHookErroAbrir, porta);
    }
}

void TEpsonUSBPrinter::Close() {
    if (!GetConnected())
        return;
    const std::string porta = fPort;
    const std::int32_t codigo = fFechaPorta();
    fPedido = Pedido::Nenhum;
    TOvraPosPrinterHook::Close();
    if (codigo != kSucesso)
        ErroNaPorta(COvraHookErroFechar, porta);
}

void TEpsonUSBPrinter::WriteData(const std::string& AData) {
    TOvraPosPrinterHook::WriteData(AData);
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(AData[i]); };
    // A two-byte request has no code byte, so its code is 0; that matches no case, and its read
    // answers nothing.
    auto terceiro = [&] { return AData.size() > 2 ? byte(2) : static_cast<unsigned char>(0); };
    if (AData.size() >= 2 && byte(0) == DLE && byte(1) == EOT) {
        fPedido = Pedido::Status;
        fCodigo = terceiro();
        return;
    }
    if (AData.size() >= 2 && byte(0) == GS && byte(1) == 'I') {
        fPedido = Pedido::Identificacao;
        fCodigo = terceiro();
        return;
    }
    if (AData.size() >= 2 && byte(0) == FS && byte(1) == 'b') {
        fPedido = Pedido::Identificacao;
        fCodigo = 98;
        return;
    }
    if (AData.empty())
        return;
    if (fComandoTX(AData.data(), static_cast<std::int32_t>(AData.size())) != kSucesso)
        ErroNaPorta(COvraHookErroEnviar, fPort);
}

std::string TEpsonUSBPrinter::ReadData(int NumBytes, int ATimeOut) {
    TOvraPosPrinterHook::ReadData(NumBytes, ATimeOut);
    const Pedido pedido = fPedido;
    // The request is cleared before it is answered, so each request gets exactly one answer, and a
    // later read with nothing pending returns empty.
    fPedido = Pedido::Nenhum;
    switch (pedido) {
    case Pedido::Status:
        return Status(fCodigo);
    case Pedido::Identificacao:
        return Identificacao(fCodigo);
    case Pedido::Nenhum:
        break;
    }
    return {};
}

std::string TEpsonUSBPrinter::Status(unsigned char ACodigo) {
    // Worked case: DLE EOT 1, with the drawer function answering 2, gives 0x12 | 0x04 = 0x16; any
    // other answer leaves 0x12.
    unsigned char b = kBitsFixosStatus;
    switch (ACodigo) {
    case 1:
        if (fLeStatusGaveta() == 2)
            b |= Bit(2);
        break;
    case 2:
        switch (fLeStatus()) {
        case 0:
            b |= Bit(6);
            break;
        case 9:
            b |= Bit(2);
            break;
        case 32:
            b |= Bit(5);
            break;
        default:
            break;
        }
        break;
    case 4:
        switch (fLeStatus()) {
        case 5:
            b |= Bit(2);
            break;
        case 32:
            b |= Bit(6);
            break;
        default:
            break;
        }
        break;
    case 5: {
        std::string slip;
        if (!LerTexto(fLeStatusSlip, kTamanhoSlip, slip))
            return {};
        // Padding to three characters with NUL lets a short or empty slip answer be indexed, and a
        // missing character counts as not '1'. For example, the answer "1" gives 0x12 | 0x06 |
        // 0x08 | 0x20 | 0x40 = 0x7E.
        slip.resize(3, '\0');
        b |= Bit(1) | Bit(2);
        if (slip[0] == '1')
            b |= Bit(3);
        if (slip[1] != '1')
            b |= Bit(5);
        if (slip[2] != '1')
            b |= Bit(6);
        break;
    }
    default:
        // A request the library has no function for goes unanswered, as on a printer without it.
        return {};
    }
    return std::string(1, static_cast<char>(b));
}

std::string TEpsonUSBPrinter::Identificacao(unsigned char ACodigo) {
    // Text answers end with a NUL, as the printer's own do, so a reader waiting for it stops at once.
    const std::string nul(1, '\0');
    switch (ACodigo) {
    case '2':
        // This answer is a single byte rather than text, so it carries no NUL; it depends only on
        // whether the model name contains H6000.
        return std::string(1, static_cast<char>(Modelo().find("H6000") != std::string::npos ? 10 : 2));
    case 'A':
        return "A" + nul;
    case 'B':
        return "_EPSON" + nul;
    case 'C':
        return "_" + Modelo() + nul;
    case 'D': {
        std::string serie;
        if (!LerTexto(fLeNumeroSerie, kTamanhoTexto, serie))
            return {};
        // Spaces around the serial number are trimmed before the leading underscore is added.
        return "_" + platform::Trim(serie) + nul;
    }
    default:
        return {};
    }
}

std::string TEpsonUSBPrinter::Modelo() {
    // The model does not change while the library is loaded: ask once.
    if (!fModeloLido) {
        std::string modelo;
        // A failed read leaves fModeloLido false, so the next call asks again; meanwhile the last
        // stored model is returned, which is empty after an unload.
        if (LerTexto(fLeModelo, kTamanhoTexto, modelo)) {
            fModelo = platform::Trim(modelo);
            fModeloLido = true;
        }
    }
    return fModelo;
}

bool TEpsonUSBPrinter::LerTexto(TLeTexto AFuncao, std::size_t ATamanho, std::string& ATexto) const {
    // One byte more than the library is told of, kept NUL, so no text read from it runs past it.
    std::vector<char> buffer(ATamanho + 1, '\0');
    if (AFuncao(buffer.data()) != kSucesso)
        return false;
    // The search stops at ATamanho, so the guard byte is never copied: a library that fills all 32
    // characters of a text buffer yields 32 characters.
    const auto fim = std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(ATamanho), '\0');
    ATexto.assign(buffer.begin(), fim);
    return true;
}
