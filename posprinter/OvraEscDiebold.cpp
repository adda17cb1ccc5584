#include "OvraEscDiebold.h"
#include "OvraEscPosBytes.h"
#include "OvraEscPosGraficos.h"

#include <algorithm>

using namespace escpos::controle;

TOvraEscDiebold::TOvraEscDiebold(TOvraPosPrinter& AOwner) : TOvraEscPosEpson(AOwner) {
    ModeloStr = "EscDiebold";
    Cmd.DesligaExpandido = Bytes({ESC, 0x21, 0x00});
    Cmd.LigaItalico = Bytes({ESC, 0x34});
    Cmd.DesligaItalico = Bytes({ESC, 0x35});
    TagsNaoSuportadas = {"<msi>", "<code128c>"};
}

std::string TOvraEscDiebold::LerInfo() {
    // The printer does not answer the identification requests; it is known by its command set.
    Info.clear();
    AddInfo("Fabricante", "Diebold");
    return InfoComoTexto();
}

// Diebold draws Code 128 from the data alone: no subset prefix.
std::string TOvraEscDiebold::ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) {
    return escpos::ComandoCodBarras(PosPrinter(), ATag, PosPrinter().AjustarCodBarras(ACodigo, ATag), false);
}

// Function 165 under ESC, the first command setting the alignment instead of the model.
std::string TOvraEscDiebold::ComandoQrCode(const std::string& ACodigo) {
    const unsigned char a = PosPrinter().Alinhamento() == alEsquerda ? '0' : '1';
    return escpos::ComandoQrCode(PosPrinter(), Bytes({ESC, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x42, a}), ACodigo,
                                 ESC);
}

// Diebold names its logos by number, the two key codes as its digits.
std::string TOvraEscDiebold::ComandoLogo() {
    const TOvraConfigLogo& logo = PosPrinter().ConfigLogo;
    const int n = escpos::NumeroDosKeyCodes(logo).value_or(0);
    return Bytes({GS, 0x30, 0x39, static_cast<unsigned char>(std::min(n, 9))});
}
