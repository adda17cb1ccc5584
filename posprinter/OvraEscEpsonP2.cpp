#include "OvraEscEpsonP2.h"
#include "OvraEscPosBytes.h"

using namespace escpos::controle;

TOvraEscEpsonP2::TOvraEscEpsonP2(TOvraPosPrinter& AOwner) : TOvraPosPrinterClass(AOwner) {
    ModeloStr = "EscEpsonP2";
    // These printers are set up for receipts in condensed print: reset and normal font select it.
    Cmd.Zera = Bytes({ESC, 0x40, SI});
    Cmd.EspacoEntreLinhasPadrao = Bytes({ESC, 0x32});
    Cmd.EspacoEntreLinhas = Bytes({ESC, 0x30});
    Cmd.LigaNegrito = Bytes({ESC, 0x47});
    Cmd.DesligaNegrito = Bytes({ESC, 0x48});
    Cmd.LigaExpandido = Bytes({ESC, 0x57, 0x31});
    Cmd.DesligaExpandido = Bytes({ESC, 0x57, 0x30});
    Cmd.LigaSublinhado = Bytes({ESC, 0x2D, 0x01});
    Cmd.DesligaSublinhado = Bytes({ESC, 0x2D, 0x00});
    Cmd.LigaItalico = Bytes({ESC, 0x34});
    Cmd.DesligaItalico = Bytes({ESC, 0x35});
    Cmd.LigaCondensado = Bytes({SI});
    Cmd.DesligaCondensado = Bytes({DC2});
    Cmd.FonteNormal = Bytes({SI});
    Cmd.FonteA = Bytes({DC2});
    Cmd.FonteB = Bytes({SI});
    // No bar codes, alignment, reverse print, cutter, drawer or beep: their content prints as text.
    TagsNaoSuportadas = {"<ean8>",         "<ean13>",
                         "<std>",          "<inter>",
                         "<code11>",       "<code39>",
                         "<code93>",       "<code128>",
                         "<upca>",         "<upce>",
                         "<codabar>",      "<msi>",
                         "<code128a>",     "<code128b>",
                         "<code128c>",     "<qrcode>",
                         "<ad>",           "<ae>",
                         "<ce>",           "<in>",
                         "</in>",          "</corte_parcial>",
                         "</corte_total>", "<logo_imprimir>",
                         "</abre_gaveta>", "<abre_gaveta>",
                         "</beep>",        "<mp>"};
}

std::string TOvraEscEpsonP2::ComandoEspacoEntreLinhas(std::uint8_t Espacos) {
    // ESC 0 (1/8 inch) takes no parameter on these printers: a value byte after it would print, or
    // start a command of its own (27 is ESC, 12 a form feed). Any spacing other than the default is
    // ESC 0 alone.
    if (Espacos == 0)
        return Cmd.EspacoEntreLinhasPadrao;
    return Cmd.EspacoEntreLinhas;
}
