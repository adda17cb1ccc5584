/*
 * Adapts the Epson command generator to ZJiang printers: the page-mode commands are emptied and
 * their tags marked unsupported, and QR codes are built with the single ESC Z command.
 */
#include "OvraEscZJiang.h"
#include "OvraEscPosBytes.h"
#include "OvraEscPosGraficos.h"

#include <algorithm>
#include <iterator>

using namespace escpos::controle;

TOvraEscZJiang::TOvraEscZJiang(TOvraPosPrinter& AOwner) : TOvraEscPosEpson(AOwner) {
    ModeloStr = "EscZJiang";
    Cmd.CorteTotal = Bytes({GS, 0x56, 0x01}); // the cutter cuts one way only
    Cmd.Beep = Bytes({ESC, 0x42, 0x01, 0x03});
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

std::string TOvraEscZJiang::ComandoQrCode(const std::string& ACodigo) {
    if (ACodigo.size() > 65535)
        throw EPosPrinterException("QRCode muito grande");
    const TOvraConfigQRCode& cfg = PosPrinter().ConfigQRCode;
    // ErrorLevel indexes the four letters and the module width is capped at 8. For example, level
    // 1, width 10 and "ABC" give ESC Z 0 'M' 8, then LE2 of 3, then ABC.
    const auto c = static_cast<unsigned char>("LMQH"[cfg.ErrorLevel()]);
    const auto s = static_cast<unsigned char>(std::min(8, cfg.LarguraModulo()));
    return Bytes({ESC, 0x5A, 0x00, c, s}) + escpos::LE2(ACodigo.size()) + ACodigo;
}
