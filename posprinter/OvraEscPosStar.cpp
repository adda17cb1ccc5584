/*
 * Adapts the Epson command generator to Star printers in ESC/POS emulation. The constructor swaps
 * in Star's beep. The overrides prefix the code-page command, build the drawer pulse from the
 * owner's drawer settings, read paper and drawer status through two GS r requests, and report
 * cutter and cheque capability from the printer-type byte.
 */
#include "OvraEscPosStar.h"
#include "OvraEscPosBytes.h"
#include "OvraEscPosGraficos.h"

#include "OvraPosRespostas.h"

using namespace escpos::controle;

namespace {

// GS r 1: the paper sensors.
constexpr TOvraBitStatus kSensoresPapel[] = {
    {0, true, stPoucoPapel}, {1, true, stPoucoPapel}, {2, true, stSemPapel}, {3, true, stSemPapel}};
// GS r 2: the drawer.
constexpr TOvraBitStatus kGaveta[] = {{0, true, stGavetaAberta}};
} // namespace

TOvraEscPosStar::TOvraEscPosStar(TOvraPosPrinter& AOwner) : TOvraEscPosEpson(AOwner) {
    ModeloStr = "EscPosStar";
    Cmd.Beep = Bytes({ESC, GS, BEL, 0x01, 0x02, 0x05});
}

std::string TOvraEscPosStar::ComandoPaginaCodigo(TOvraPosPaginaCodigo APagCodigo) {
    // FS . leaves the double-byte character mode first, or the page is not used.
    return Bytes({FS, 0x2E}) + TOvraEscPosEpson::ComandoPaginaCodigo(APagCodigo);
}

std::string TOvraEscPosStar::ComandoGaveta(int) {
    // One drawer output; the pulse is given in units of 31 ms.
    const TOvraConfigGaveta& g = PosPrinter().ConfigGaveta;
    // The pulse is TempoOFF / 31, truncated, so 200 ms gives 6 units; the drawer number passed in
    // is not used.
    return Bytes({DLE, DC4, 0x01, static_cast<unsigned char>(g.SinalInvertido ? 1 : 0),
                  static_cast<unsigned char>(g.TempoOFF / 31)});
}

void TOvraEscPosStar::LerStatus(TOvraPosPrinterStatus& AStatus) {
    try {
        TOvraPosPrinter& p = PosPrinter();
        // Any exception, whether from activating the printer or from either request, is turned
        // into stErroLeitura instead of escaping. A request that gets no answer leaves the status
        // untouched.
        p.SetAtivo(true);
        if (auto b = PedirByte(p, Bytes({GS, 0x72, 0x01})))
            AplicarBitsStatus(*b, kSensoresPapel, AStatus);
        if (auto b = PedirByte(p, Bytes({GS, 0x72, 0x02})))
            AplicarBitsStatus(*b, kGaveta, AStatus);
    } catch (const std::exception&) {
        AStatus.Incluir(stErroLeitura);
    }
}

std::string TOvraEscPosStar::LerInfo() {
    Info.clear();
    if (!LerNomesFirmwarePrimeiro())
        return {};
    if (auto b = LerTipoImpressora()) {
        AddInfo("Guilhotina", BitLigado(*b, 1));
        AddInfo("Cheque", BitLigado(*b, 3));
        AddInfo(" MICR", BitLigado(*b, 3));
    }
    return InfoComoTexto();
}

std::string TOvraEscPosStar::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth,
                                                            int AHeight) {
    return escpos::ImagemEmColunas(*this, RasterStr, AWidth, AHeight, false);
}
