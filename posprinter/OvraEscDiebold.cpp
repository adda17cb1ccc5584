#include "OvraEscDiebold.h"

TOvraEscDiebold::TOvraEscDiebold(TOvraPosPrinter& AOwner) : TOvraEscPosEpson(AOwner) {
    ModeloStr = "EscDiebold";
    Cmd.DesligaExpandido = Bytes({0x1B, 0x21, 0x00});
    Cmd.LigaItalico = Bytes({0x1B, 0x34});
    Cmd.DesligaItalico = Bytes({0x1B, 0x35});
    TagsNaoSuportadas = {"<msi>", "<code128c>"};
}

std::string TOvraEscDiebold::LerInfo() {
    // The printer does not answer the identification requests; it is known by its command set.
    Info.clear();
    AddInfo("Fabricante", "Diebold");
    return InfoComoTexto();
}
