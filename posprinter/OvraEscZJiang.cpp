#include "OvraEscZJiang.h"

TOvraEscZJiang::TOvraEscZJiang(TOvraPosPrinter& AOwner) : TOvraEscPosEpson(AOwner) {
    ModeloStr = "EscZJiang";
    Cmd.CorteTotal = Bytes({0x1D, 0x56, 0x01}); // the cutter cuts one way only
    Cmd.Beep = Bytes({0x1B, 0x42, 0x01, 0x03});
    Cmd.LigaModoPagina.clear();
    Cmd.DesligaModoPagina.clear();
    Cmd.ImprimePagina.clear();
    TagsNaoSuportadas.insert(TagsNaoSuportadas.end(),
                             {"<mp>", "</mp>", "</mp_imprimir>", "<mp_direcao>", "<mp_esquerda>", "<mp_topo>",
                              "<mp_largura>", "<mp_altura>", "<mp_espaco>", "</mp_configurar>"});
}

void TOvraEscZJiang::VerificarKeyCodes() {
    ExigirKeyCodesFixos(ModeloStr);
}
