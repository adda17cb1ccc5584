#include "OvraEscElgin.h"
#include "OvraEscPosBytes.h"
#include "OvraEscPosGraficos.h"

#include <algorithm>
#include <iterator>

#include "OvraPosRespostas.h"

using namespace escpos::controle;

namespace {
// ENQ: one byte.
constexpr TOvraBitStatus kStatus[] = {{0, false, stOffLine},
                                      {1, true, stSemPapel},
                                      {2, true, stGavetaAberta},
                                      {3, false, stTampaAberta},
                                      {4, true, stPoucoPapel}};
} // namespace

TOvraEscElgin::TOvraEscElgin(TOvraPosPrinter& AOwner) : TOvraEscBematech(AOwner) {
    ModeloStr = "EscElgin"; // the table is Bematech's
}

std::string TOvraEscElgin::ComandoGaveta(int) {
    // One drawer output, whatever drawer is asked for.
    return Bytes({ESC, 0x76, 0x6E, TempoGaveta()});
}

void TOvraEscElgin::LerStatus(TOvraPosPrinterStatus& AStatus) {
    try {
        if (auto b = PedirByte(PosPrinter(), Bytes({ENQ})))
            AplicarBitsStatus(*b, kStatus, AStatus);
    } catch (const std::exception&) {
        AStatus.Incluir(stErroLeitura);
    }
}

// The data ends at a NUL, so data holding one would end early and leave its tail to run as commands.
std::string TOvraEscElgin::ComandoQrCode(const std::string& ACodigo) {
    if (ACodigo.find('\0') != std::string::npos)
        throw EPosPrinterException("QRCode com byte NUL nos dados");
    const TOvraConfigQRCode& cfg = PosPrinter().ConfigQRCode;
    const auto c = static_cast<unsigned char>("LMQH"[cfg.ErrorLevel()]);
    return Bytes({GS, 0x6F, 0x00, static_cast<unsigned char>(cfg.LarguraModulo()), 0x00,
                  static_cast<unsigned char>(cfg.Tipo())}) +
           Bytes({GS, 0x6B, 0x0B, c, 0x41, 0x2C}) + ACodigo + Bytes({0x00});
}
