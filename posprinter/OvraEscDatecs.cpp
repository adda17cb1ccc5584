#include "OvraEscDatecs.h"
#include "OvraEscPosBytes.h"
#include "OvraEscPosGraficos.h"

#include <algorithm>
#include <iterator>

#include "OvraPosRespostas.h"

using namespace escpos::controle;

TOvraEscDatecs::TOvraEscDatecs(TOvraPosPrinter& AOwner) : TOvraEscPosEpson(AOwner) {
    ModeloStr = "EscDatecs";
    Cmd.Beep = Bytes({BEL});
}

std::string TOvraEscDatecs::LerInfo() {
    Info.clear();
    TOvraPosPrinter& p = PosPrinter();
    AddInfo("Fabricante", "Datecs");
    // ESC Z answers a fixed-width record: the model in bytes 1 to 22, the firmware in 23 to 25. A
    // record cut short leaves out the fields it does not reach.
    std::string r = p.TxRx(Bytes({ESC, 0x5A}), 0, 0, false);
    if (auto modelo = TrechoDaResposta(r, 1, 22))
        AddInfo("Modelo", *modelo);
    if (auto firmware = TrechoDaResposta(r, 23, 25))
        AddInfo("Firmware", *firmware);
    std::string serial;
    try {
        serial = p.TxRx(Bytes({ESC, 0x4E}), 0, 0, false);
    } catch (const std::exception&) {
        // Older firmware does not know ESC N: the printer is still identified without it.
        serial.clear();
    }
    AddInfo("Serial", serial);
    AddInfo("Guilhotina", false);
    return InfoComoTexto();
}

void TOvraEscDatecs::VerificarKeyCodes() {
    ExigirKeyCodesFixos(ModeloStr);
}

std::string TOvraEscDatecs::ComandoQrCode(const std::string& ACodigo) {
    if (ACodigo.size() > 65535)
        throw EPosPrinterException("QRCode muito grande");
    const TOvraConfigQRCode& cfg = PosPrinter().ConfigQRCode;
    const auto s = static_cast<unsigned char>(std::min(14, cfg.LarguraModulo()));
    const auto e = static_cast<unsigned char>(cfg.ErrorLevel() + 1);
    return Bytes({GS, 0x53, 0x00, GS, 0x51, 0x06, s, e}) + escpos::LE2(ACodigo.size()) + ACodigo;
}
