/*
 * Adapts the Epson command generator to Sunmi printers. The constructor replaces the font A, reset
 * and beep commands, drops the separate condensed commands and lists the logo tags as unsupported.
 * ComandoFonte then folds font B, italics and the other attributes into one ESC ! byte. The code
 * page gets the same FS . prefix as Star, the cutter is inferred from the reported maker and
 * model, and the logo commands yield nothing.
 */
#include "OvraEscSunmi.h"
#include "OvraEscPosBytes.h"
#include "OvraEscPosGraficos.h"

#include "platform/Text.h"

using namespace escpos::controle;

TOvraEscSunmi::TOvraEscSunmi(TOvraPosPrinter& AOwner) : TOvraEscPosEpson(AOwner) {
    ModeloStr = "EscSunmi";
    Cmd.FonteA = Bytes({ESC, 0x4D, 0x00});
    // A reset leaves font B on: the reset must select font A itself.
    Cmd.Zera = Bytes({ESC, 0x40, ESC, 0x4D, 0x00});
    Cmd.Beep = Bytes({ESC, GS, BEL, 0x31, 0x02, 0x05});
    // With these empty, condensed print reaches the printer only through the font B bit that
    // ComandoFonte sets.
    Cmd.LigaCondensado.clear();
    Cmd.DesligaCondensado.clear();
    TagsNaoSuportadas.insert(TagsNaoSuportadas.end(),
                             {"</logo>", "<logo_kc1>", "<logo_kc2>", "<logo_fatorx>", "<logo_fatory>"});
}

std::string TOvraEscSunmi::ComandoFonte(TOvraPosTipoFonte TipoFonte, bool Ligar) {
    if (TipoFonte == ftNormal || TipoFonte == ftInvertido)
        return TOvraEscPosEpson::ComandoFonte(TipoFonte, Ligar);
    // Condensed print is font B here, and italics ride in the same byte.
    TOvraPosFonte estado = FonteResultante(TipoFonte, Ligar);
    // For example, if ModoImpressao gives 0x08, adding font B and italics makes 0x49.
    auto n = ModoImpressao(estado);
    if (estado.Contem(ftFonteB))
        n |= 0x01;
    if (estado.Contem(ftItalico))
        n |= 0x40;
    std::string r = Bytes({ESC, 0x21, n});
    if (estado.Contem(ftInvertido))
        r += Cmd.LigaInvertido;
    return r;
}

std::string TOvraEscSunmi::ComandoPaginaCodigo(TOvraPosPaginaCodigo APagCodigo) {
    return Bytes({FS, 0x2E}) + TOvraEscPosEpson::ComandoPaginaCodigo(APagCodigo);
}

std::string TOvraEscSunmi::LerInfo() {
    Info.clear();
    if (!LerNomesFirmwarePrimeiro())
        return {};
    // The type request is not answered; the models with a cutter are known by name.
    std::string fabricante = platform::UpperAscii(ValorInfo("Fabricante"));
    std::string modelo = platform::UpperAscii(ValorInfo("Modelo"));
    AddInfo("Guilhotina",
            fabricante.find("SUNMI") != std::string::npos && modelo.find("NT") != std::string::npos);
    return InfoComoTexto();
}

std::string TOvraEscSunmi::ComandoQrCode(const std::string& ACodigo) {
    return escpos::ComandoQrCode(PosPrinter(), Bytes({GS, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41, 0x00, 0x00}),
                                 ACodigo);
}

std::string TOvraEscSunmi::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth,
                                                          int AHeight) {
    return escpos::ImagemEmColunas(*this, RasterStr, AWidth, AHeight, false);
}

// Sunmi keeps no logos.
std::string TOvraEscSunmi::ComandoLogo() {
    return {};
}
std::string TOvraEscSunmi::ComandoGravarLogoRasterStr(const std::string&, int, int) {
    return {};
}
std::string TOvraEscSunmi::ComandoApagarLogo() {
    return {};
}
