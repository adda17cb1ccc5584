#pragma once

#include "OvraEscPosHook.h"

#include <cstdint>

// The Epson library's file name.
#ifdef _WIN32
inline constexpr const char* COvraEpsonLibNome = "InterfaceEpsonNF.dll";
#else
inline constexpr const char* COvraEpsonLibNome = "libInterfaceEpsonNF.so";
#endif

// Epson USB printers through "InterfaceEpsonNF.dll". The library takes the printer's commands but
// answers status and identification through functions of its own, so this hook answers the Epson
// command set's status and identification requests itself, from those functions.
class TEpsonUSBPrinter : public TOvraPosPrinterHook {
public:
    // The library's text buffers: the model and the serial number, and the slip status.
    static constexpr std::size_t kTamanhoTexto = 32;
    static constexpr std::size_t kTamanhoSlip = 4;

    TEpsonUSBPrinter();
    ~TEpsonUSBPrinter() override;

    std::string ClassName() const override { return "TEpsonUSBPrinter"; }
    void LoadFunctions() override;
    void UnloadLibrary() override;
    void Open(const std::string& APort) override;
    void Close() override;
    void WriteData(const std::string& AData) override;
    std::string ReadData(int NumBytes, int ATimeOut) override;

    // Every function answers 1 for success, except the status readers, which answer the status.
    using TIniciaPorta = std::int32_t(OVRA_VENDOR_CALL*)(const char* porta);
    using TFechaPorta = std::int32_t(OVRA_VENDOR_CALL*)();
    using TComandoTX = std::int32_t(OVRA_VENDOR_CALL*)(const char* comando, std::int32_t tamanho);
    using TLeStatus = std::int32_t(OVRA_VENDOR_CALL*)();
    using TLeTexto = std::int32_t(OVRA_VENDOR_CALL*)(char* buffer);

private:
    enum class Pedido { Nenhum, Status, Identificacao };
    std::string Status(unsigned char ACodigo);
    std::string Identificacao(unsigned char ACodigo);
    // The text a library function put in a buffer of `ATamanho` characters, up to its first NUL
    // and never past the buffer; empty when the call failed.
    bool LerTexto(TLeTexto AFuncao, std::size_t ATamanho, std::string& ATexto) const;
    std::string Modelo();

    TIniciaPorta fIniciaPorta = nullptr;
    TFechaPorta fFechaPorta = nullptr;
    TComandoTX fComandoTX = nullptr;
    TLeStatus fLeStatus = nullptr;
    TLeTexto fLeStatusSlip = nullptr;
    TLeStatus fLeStatusGaveta = nullptr;
    TLeTexto fLeModelo = nullptr;
    TLeTexto fLeNumeroSerie = nullptr;
    TLeTexto fLeMICR = nullptr;

    Pedido fPedido = Pedido::Nenhum;
    unsigned char fCodigo = 0;
    bool fModeloLido = false;
    std::string fModelo;
};
