#include "OvraEscElgin.h"

#include "OvraPosRespostas.h"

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
    return Bytes({0x1B, 0x76, 0x6E, TempoGaveta()});
}

void TOvraEscElgin::LerStatus(TOvraPosPrinterStatus& AStatus) {
    try {
        if (auto b = PedirByte(PosPrinter(), Bytes({0x05})))
            AplicarBitsStatus(*b, kStatus, AStatus);
    } catch (const std::exception&) {
        AStatus.Incluir(stErroLeitura);
    }
}
