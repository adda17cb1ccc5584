/*
 * Builds the bytes a Bematech printer takes in its ESC/Bema mode, and reads its status and
 * identification back through the owning printer. The constructor replaces the base command table
 * Cmd and lists the tags the model lacks. The Comando methods build one command per call from the
 * owner's settings. LerStatus and LerInfo both send the GS F8 request from PedidoStatus through
 * the owner's TxRx. ComandoInicializa puts the mode switch ahead of the base initialisation.
 */
#include "OvraEscBematech.h"
#include "OvraEscPosBytes.h"
#include "OvraEscPosGraficos.h"

#include "OvraPosRespostas.h"

#include <algorithm>

using namespace escpos::controle;

namespace {

// GS F8 "1", the first two bytes of its answer.
constexpr TOvraBitStatus kStatus1[] = {
    {2, true, stImprimindo}, {3, true, stOffLine}, {4, true, stImprimindo}};
// Two entries both raise stSemPapel, so either of two bits can report it.
constexpr TOvraBitStatus kStatus2[] = {{1, true, stPoucoPapel},    {2, true, stSemPapel},
                                       {4, false, stGavetaAberta}, {5, true, stSemPapel},
                                       {6, true, stErro},          {7, false, stTampaAberta}};

std::string PedidoStatus() {
    return Bytes({GS, 0xF8, 0x31});
}
} // namespace

// FonteNormal sends ESC ! 0 followed by the same bytes as DesligaCondensado and DesligaItalico.
// FonteA and FonteB reuse the bytes of DesligaCondensado and LigaCondensado.
TOvraEscBematech::TOvraEscBematech(TOvraPosPrinter& AOwner) : TOvraPosPrinterClass(AOwner) {
    ModeloStr = "EscBematech";
    Cmd.Zera = Bytes({ESC, 0x40});
    Cmd.EspacoEntreLinhasPadrao = Bytes({ESC, 0x32});
    Cmd.EspacoEntreLinhas = Bytes({ESC, 0x33});
    Cmd.LigaNegrito = Bytes({ESC, 0x45});
    Cmd.DesligaNegrito = Bytes({ESC, 0x46});
    Cmd.LigaExpandido = Bytes({ESC, 0x57, 0x01});
    Cmd.DesligaExpandido = Bytes({ESC, 0x57, 0x00});
    Cmd.LigaAlturaDupla = Bytes({ESC, 0x64, 0x01});
    Cmd.DesligaAlturaDupla = Bytes({ESC, 0x64, 0x00});
    Cmd.LigaSublinhado = Bytes({ESC, 0x2D, 0x01});
    Cmd.DesligaSublinhado = Bytes({ESC, 0x2D, 0x00});
    Cmd.LigaItalico = Bytes({ESC, 0x34});
    Cmd.DesligaItalico = Bytes({ESC, 0x35});
    Cmd.LigaCondensado = Bytes({ESC, SI});
    Cmd.DesligaCondensado = Bytes({ESC, 0x48});
    Cmd.AlinhadoEsquerda = Bytes({ESC, 0x61, 0x00});
    Cmd.AlinhadoCentro = Bytes({ESC, 0x61, 0x01});
    Cmd.AlinhadoDireita = Bytes({ESC, 0x61, 0x02});
    Cmd.CorteTotal = Bytes({ESC, 0x77});
    Cmd.CorteParcial = Bytes({ESC, 0x6D});
    Cmd.FonteNormal = Bytes({ESC, 0x21, 0x00, ESC, 0x48, ESC, 0x35});
    Cmd.FonteA = Bytes({ESC, 0x48});
    Cmd.FonteB = Bytes({ESC, SI});
    Cmd.Beep = Bytes({ESC, 0x28, 0x41, 0x04, 0x00, 0x01, 0x02, 0x01, 0x00});
    TagsNaoSuportadas = {"<msi>", "<code128c>", "<mp>"};
}

// Only four code pages have a number here; any other gives an empty string, so no command is sent
// for it. For pc850 the result is ESC t 2.
std::string TOvraEscBematech::ComandoPaginaCodigo(TOvraPosPaginaCodigo APagCodigo) {
    unsigned char n;
    switch (APagCodigo) {
    case pc437:
        n = 3;
        break;
    case pc850:
        n = 2;
        break;
    case pc860:
        n = 4;
        break;
    case pcUTF8:
        n = 8;
        break;
    default:
        return {};
    }
    return Bytes({ESC, 0x74, n});
}

// With TempoON 50 and TempoOFF 200, the pulse byte is 200.
std::uint8_t TOvraEscBematech::TempoGaveta() const {
    const TOvraConfigGaveta& g = PosPrinter().ConfigGaveta;
    return std::max(g.TempoON, g.TempoOFF);
}

std::string TOvraEscBematech::ComandoGaveta(int NumGaveta) {
    // Drawer numbers below 2 use 0x76 and any from 2 up use 0x80, so asking for drawer 3 gives the
    // same command as drawer 2.
    return Bytes({ESC, static_cast<unsigned char>(NumGaveta >= 2 ? 0x80 : 0x76), TempoGaveta()});
}

std::string TOvraEscBematech::ComandoInicializa() {
    // GS F9 " " 0 puts the printer in ESC/Bema mode before anything else is said to it.
    return Bytes({GS, 0xF9, 0x20, 0x00}) + TOvraPosPrinterClass::ComandoInicializa();
}

// Any exception while asking or decoding only adds stErroLeitura, and nothing reaches the caller.
// This includes an answer too short to hold both bytes, in which case no bit of it is applied.
void TOvraEscBematech::LerStatus(TOvraPosPrinterStatus& AStatus) {
    try {
        std::string r = PosPrinter().TxRx(PedidoStatus(), 5, 0, false);
        auto b1 = ByteDaResposta(r, 1);
        auto b2 = ByteDaResposta(r, 2);
        if (!b1 || !b2)
            throw ERespostaInvalida();
        AplicarBitsStatus(*b1, kStatus1, AStatus);
        AplicarBitsStatus(*b2, kStatus2, AStatus);
    } catch (const std::exception&) {
        AStatus.Incluir(stErroLeitura);
    }
}

// Info is cleared first so entries from an earlier call do not remain. Unlike LerStatus, a request
// that fails here is not caught and leaves the method.
std::string TOvraEscBematech::LerInfo() {
    Info.clear();
    TOvraPosPrinter& p = PosPrinter();
    AddInfo("Modelo", p.TxRx(Bytes({GS, 0xF9, 0x27, 0x00}), 10, 0, false));
    AddInfo("Serial", p.TxRx(Bytes({GS, 0xF9, 0x27, 0x01}), 0, 0, false));
    AddInfo("Firmware", p.TxRx(Bytes({GS, 0xF9, 0x27, 0x03}), 3, 0, false));
    // The third status byte tells whether a cutter is fitted (bit 2 clear).
    if (auto b3 = ByteDaResposta(p.TxRx(PedidoStatus(), 5, 0, false), 3))
        AddInfo("Guilhotina", !BitLigado(*b3, 2));
    return InfoComoTexto();
}

// Bematech draws Code 128 from the data alone: no subset prefix.
std::string TOvraEscBematech::ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) {
    return escpos::ComandoCodBarras(PosPrinter(), ATag, PosPrinter().AjustarCodBarras(ACodigo, ATag), false);
}

std::string TOvraEscBematech::ComandoQrCode(const std::string& ACodigo) {
    // The length goes out in two bytes through escpos::LE2, so longer data is refused here. The
    // configured module width is doubled: a width of 3 goes out as 6.
    if (ACodigo.size() > 65535)
        throw EPosPrinterException("QRCode muito grande");
    const TOvraConfigQRCode& cfg = PosPrinter().ConfigQRCode;
    return Bytes({GS, 0x6B, 0x51, static_cast<unsigned char>(cfg.ErrorLevel()),
                  static_cast<unsigned char>(2 * cfg.LarguraModulo()), 0x00, 0x01}) +
           escpos::LE2(ACodigo.size()) + ACodigo;
}

std::string TOvraEscBematech::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth,
                                                             int AHeight) {
    return escpos::ImagemEmColunas(*this, RasterStr, AWidth, AHeight, true);
}

std::string TOvraEscBematech::ComandoLogo() {
    const TOvraConfigLogo& logo = PosPrinter().ConfigLogo;
    // With KeyCode2 set, the logo number comes from both key codes, falling back to 1 when they
    // give none; otherwise KeyCode1 alone decides it.
    const int n =
        logo.KeyCode2 != 0 ? escpos::NumeroDosKeyCodes(logo).value_or(1) : escpos::NumeroLogo(logo.KeyCode1);
    return Bytes({FS, 0x70, static_cast<unsigned char>(n), escpos::FatorEscala(logo)});
}

namespace {
// The printer keeps one logo, in a fixed place.
void ExigirLogoFixo(const TOvraConfigLogo& ALogo) {
    // Only KeyCode1 1 with KeyCode2 0 passes. Writing and erasing both call this before building
    // any bytes, so a wrong setting throws instead of sending a command.
    if (ALogo.KeyCode1 != 1 || ALogo.KeyCode2 != 0)
        throw EPosPrinterException("Bematech apenas aceitas KeyCode1=1, KeyCode2=0");
}
} // namespace

std::string TOvraEscBematech::ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth,
                                                         int AHeight) {
    const TOvraConfigLogo& logo = PosPrinter().ConfigLogo;
    ExigirLogoFixo(logo);
    return escpos::GravarLogoLegado(logo, RasterStr, AWidth, AHeight);
}

std::string TOvraEscBematech::ComandoApagarLogo() {
    const TOvraConfigLogo& logo = PosPrinter().ConfigLogo;
    ExigirLogoFixo(logo);
    return escpos::ApagarLogoLegado(logo);
}
