/*
 * Builds the byte strings an Epson ESC/POS printer takes for fonts, code pages, the drawer, page
 * mode, bar codes, QR codes, images and stored logos, and reads its status and identity back. The
 * constructor copies the table from ComandosEpson into Cmd, and dialects that derive from this
 * class start from the same table and replace entries. Font commands are computed from the owner's
 * current font status rather than sent as single toggles, because one ESC ! byte carries several
 * modes. Graphic and logo commands pick the legacy FS forms when KeyCode2 is 0 and the GS ( L
 * forms otherwise, and leave the byte layout to the shared escpos helpers. Status and info reads
 * go through the owner's TxRx and check each answer's shape before using it.
 */
#include "OvraEscPosEpson.h"
#include "OvraEscPosBytes.h"
#include "OvraEscPosGraficos.h"
#include "OvraImage.h"

#include "OvraPosRespostas.h"

#include <algorithm>
#include <optional>

using namespace escpos::controle;

namespace {

// Two bytes, low first, as the page-mode commands take their dots; never wraps.
std::string DoisBytes(int valor) {
    // Out-of-range values are clamped, not wrapped: -5 sends 0 0, 70000 sends 0xFF 0xFF, and 300
    // sends 0x2C 0x01.
    int v = std::clamp(valor, 0, 0xFFFF);
    return Bytes({static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)});
}

} // namespace

// Each entry is a complete command; a command this table leaves empty adds no bytes wherever it is
// appended.
TOvraPosComandos TOvraEscPosEpson::ComandosEpson() {
    TOvraPosComandos c;
    c.Zera = Bytes({ESC, 0x40});
    c.PuloDeLinha = Bytes({LF});
    c.PuloDePagina = Bytes({FF});
    c.EspacoEntreLinhasPadrao = Bytes({ESC, 0x32});
    c.EspacoEntreLinhas = Bytes({ESC, 0x33});
    c.FonteNormal = Bytes({ESC, 0x21, 0x00});
    c.FonteA = Bytes({ESC, 0x4D, 0x00});
    c.FonteB = Bytes({ESC, 0x4D, 0x01});
    c.LigaNegrito = Bytes({ESC, 0x45, 0x01});
    c.DesligaNegrito = Bytes({ESC, 0x45, 0x00});
    c.LigaExpandido = Bytes({GS, 0x21, 0x10});
    c.DesligaExpandido = Bytes({GS, 0x21, 0x00});
    c.LigaAlturaDupla = Bytes({GS, 0x21, 0x01});
    c.DesligaAlturaDupla = Bytes({GS, 0x21, 0x00});
    c.LigaSublinhado = Bytes({ESC, 0x2D, 0x01});
    c.DesligaSublinhado = Bytes({ESC, 0x2D, 0x00});
    c.LigaInvertido = Bytes({GS, 0x42, 0x01});
    c.DesligaInvertido = Bytes({GS, 0x42, 0x00});
    c.LigaCondensado = Bytes({SI});
    c.DesligaCondensado = Bytes({DC2});
    // Italic is left empty here, so ComandoFonte and ComandoFonteNormal append nothing for it with
    // this table.
    c.LigaItalico = {};
    c.DesligaItalico = {};
    c.AlinhadoEsquerda = Bytes({ESC, 0x61, 0x00});
    c.AlinhadoCentro = Bytes({ESC, 0x61, 0x01});
    c.AlinhadoDireita = Bytes({ESC, 0x61, 0x02});
    c.CorteTotal = Bytes({GS, 0x56, 0x00});
    c.CorteParcial = Bytes({GS, 0x56, 0x01});
    c.Beep = Bytes({ESC, 0x28, 0x41, 0x05, 0x00, 0x61, 0x64, 0x01, 0x32, 0x32});
    c.LigaModoPagina = Bytes({ESC, 0x4C});
    c.DesligaModoPagina = Bytes({ESC, 0x53});
    c.ImprimePagina = Bytes({ESC, FF});
    return c;
}

// Starts from the Epson table; "<msi>", "<i>" and "</i>" are the tags this set lists as
// unsupported.
TOvraEscPosEpson::TOvraEscPosEpson(TOvraPosPrinter& AOwner) : TOvraPosPrinterClass(AOwner) {
    ModeloStr = "EscPosEpson";
    Cmd = ComandosEpson();
    TagsNaoSuportadas = {"<msi>", "<i>", "</i>"};
}

// Only the five modes that ESC ! encodes are built here; every other font tag gets the base
// class's command.
std::string TOvraEscPosEpson::ComandoFonte(TOvraPosTipoFonte TipoFonte, bool Ligar) {
    switch (TipoFonte) {
    case ftCondensado:
    case ftExpandido:
    case ftNegrito:
    case ftSublinhado:
    case ftAlturaDupla:
        break;
    default:
        return TOvraPosPrinterClass::ComandoFonte(TipoFonte, Ligar);
    }
    // One ESC ! carries every print mode at once, so it is built from the whole resulting state:
    // turning bold off keeps double height.
    TOvraPosFonte estado = FonteResultante(TipoFonte, Ligar);
    // Example: with bold and double height on, turning bold off gives ESC ! 0x10; turning
    // condensed on instead gives ESC ! 0x19.
    std::string r = Bytes({ESC, 0x21, ModoImpressao(estado)});
    // Reverse print and italic are not ESC ! bits, so they are re-sent with their own commands
    // whenever the resulting state still has them on.
    if (estado.Contem(ftInvertido))
        r += Cmd.LigaInvertido;
    if (estado.Contem(ftItalico))
        r += Cmd.LigaItalico;
    return r;
}

// Works on a copy of the owner's font status; the owner's status itself is not changed here.
TOvraPosFonte TOvraEscPosEpson::FonteResultante(TOvraPosTipoFonte TipoFonte, bool Ligar) const {
    TOvraPosFonte estado = PosPrinter().FonteStatus();
    if (Ligar)
        estado.Incluir(TipoFonte);
    else
        estado.Excluir(TipoFonte);
    return estado;
}

// Example: condensed plus bold gives 0x09; all five modes together give 0xB9.
unsigned char TOvraEscPosEpson::ModoImpressao(TOvraPosFonte AFonte) {
    unsigned char n = 0;
    if (AFonte.Contem(ftCondensado))
        n |= 0x01;
    if (AFonte.Contem(ftNegrito))
        n |= 0x08;
    if (AFonte.Contem(ftAlturaDupla))
        n |= 0x10;
    if (AFonte.Contem(ftExpandido))
        n |= 0x20;
    if (AFonte.Contem(ftSublinhado))
        n |= 0x80;
    return n;
}

std::string TOvraEscPosEpson::ComandoFonteNormal() {
    // ESC ! 0 leaves reverse printing (GS B) and a dialect's own italic command on; "</fn>"
    // promises normal print, and the status already says both are off.
    std::string r = Cmd.FonteNormal;
    if (PosPrinter().FonteStatus().Contem(ftInvertido))
        r += Cmd.DesligaInvertido;
    if (PosPrinter().FonteStatus().Contem(ftItalico))
        r += Cmd.DesligaItalico;
    return r;
}

// Maps each supported code page to its ESC t table number; a page with no mapping yields an empty
// string, so no command is sent.
std::string TOvraEscPosEpson::ComandoPaginaCodigo(TOvraPosPaginaCodigo APagCodigo) {
    unsigned char n;
    switch (APagCodigo) {
    case pc437:
        n = 0;
        break;
    case pc850:
        n = 2;
        break;
    case pc852:
        n = 18;
        break;
    case pc860:
        n = 3;
        break;
    case pc1252:
        n = 16;
        break;
    default:
        return {};
    }
    return Bytes({ESC, 0x74, n});
}

std::string TOvraEscPosEpson::ComandoGaveta(int NumGaveta) {
    const TOvraConfigGaveta& g = PosPrinter().ConfigGaveta;
    // Any NumGaveta of 2 or more sends 1 and anything lower sends 0 (3 gives 1, 0 gives 0); the on
    // and off pulse times come from ConfigGaveta as they stand.
    return Bytes({ESC, 0x70, static_cast<unsigned char>(NumGaveta >= 2 ? 1 : 0), g.TempoON, g.TempoOFF});
}

// Direction first with ESC T, then the spacing through ComandoEspacoEntreLinhas so a dialect's
// override applies, then the print area with ESC W as left, top, width and height, each as two
// clamped bytes.
std::string TOvraEscPosEpson::ComandoConfiguraModoPagina() {
    const TOvraConfigModoPagina& mp = PosPrinter().ConfigModoPagina;
    unsigned char d = 0;
    // A direction with no case here leaves d at 0, the left-to-right value.
    switch (mp.Direcao) {
    case dirEsquerdaParaDireita:
        d = 0;
        break;
    case dirTopoParaBaixo:
        d = 3;
        break;
    case dirDireitaParaEsquerda:
        d = 2;
        break;
    case dirBaixoParaTopo:
        d = 1;
        break;
    }
    return Bytes({ESC, 0x54, d}) + ComandoEspacoEntreLinhas(mp.EspacoEntreLinhas) + Bytes({ESC, 0x57}) +
           DoisBytes(mp.Esquerda) + DoisBytes(mp.Topo) + DoisBytes(mp.Largura) + DoisBytes(mp.Altura);
}

// ESC $ sets the horizontal position and GS $ the vertical one, each as two clamped bytes; X 300
// sends 0x2C 0x01.
std::string TOvraEscPosEpson::ComandoPosicionaModoPagina(int X, int Y) {
    return Bytes({ESC, 0x24}) + DoisBytes(X) + Bytes({GS, 0x24}) + DoisBytes(Y);
}

// AStatus is only added to, never cleared. Any std::exception raised inside stops the remaining
// requests and adds stErroLeitura, keeping the flags already found.
void TOvraEscPosEpson::LerStatus(TOvraPosPrinterStatus& AStatus) {
    // A real-time status byte is 0xx1xx10: anything else is not an answer to what was asked.
    // A maker's library hook reads without a time-out error: a printer that says nothing to its own
    // status requests there is one whose status could not be read, never a healthy one.
    const bool silencioEErro = PosPrinter().Device().IsDLLPort();
    // Sends one request and returns its answer byte, or none when nothing came back and silence is
    // allowed. Example: 0x16 & 0x93 is 0x12 and passes; 0x00, or an answer of two bytes, raises
    // ERespostaInvalida.
    auto pedir = [&](std::initializer_list<unsigned char> pedido,
                     bool daPropriaImpressora = true) -> std::optional<unsigned char> {
        std::string r = PosPrinter().TxRx(Bytes(pedido), 1, 0, false);
        // Silence counts as an error only on a library port and only for requests the printer
        // itself must answer; otherwise that request is skipped.
        if (r.empty()) {
            if (silencioEErro && daPropriaImpressora)
                throw ERespostaInvalida();
            return std::nullopt;
        }
        auto b = static_cast<unsigned char>(r[0]);
        if (r.size() != 1 || (b & 0x93) != 0x12)
            throw ERespostaInvalida();
        return b;
    };
    try {
        PosPrinter().SetAtivo(true);
        // First status byte: bit 2 clear is read as drawer open, bit 3 as off line, bit 5 as an
        // error and bit 6 as printing.
        if (auto b = pedir({DLE, EOT, 1})) {
            if (!(*b & 0x04))
                AStatus.Incluir(stGavetaAberta);
            if (*b & 0x08)
                AStatus.Incluir(stOffLine);
            if (*b & 0x20)
                AStatus.Incluir(stErro);
            if (*b & 0x40)
                AStatus.Incluir(stImprimindo);
        }
        // Second status byte: bit 2 is cover open, bit 3 printing, bit 5 paper out and bit 6 an
        // error.
        if (auto b = pedir({DLE, EOT, 2})) {
            if (*b & 0x04)
                AStatus.Incluir(stTampaAberta);
            if (*b & 0x08)
                AStatus.Incluir(stImprimindo);
            if (*b & 0x20)
                AStatus.Incluir(stSemPapel);
            if (*b & 0x40)
                AStatus.Incluir(stErro);
        }
        // Both bits 2 and 3 set mean low paper and both bits 5 and 6 set mean no paper; one bit of
        // a pair alone adds nothing.
        if (auto b = pedir({DLE, EOT, 4})) {
            if ((*b & 0x0C) == 0x0C)
                AStatus.Incluir(stPoucoPapel);
            if ((*b & 0x60) == 0x60)
                AStatus.Incluir(stSemPapel);
        }
        // Only printers whose TemCheque() is 1 are asked about the slip station and the MICR
        // reader.
        if (PosPrinter().TemCheque() == 1) {
            // The slip station and the MICR reader answer alike; only the first bit differs.
            auto folha = [&](std::optional<unsigned char> b, TOvraPosTipoStatus semDocumento) {
                if (!b)
                    return;
                if (!(*b & 0x04))
                    AStatus.Incluir(semDocumento);
                if (*b & 0x08)
                    AStatus.Incluir(stAguardandoSlip);
                if (!(*b & 0x20))
                    AStatus.Incluir(stTOF);
                if (!(*b & 0x40))
                    AStatus.Incluir(stBOF);
            };
            // The slip station and the MICR reader are extras a library may not report on.
            folha(pedir({DLE, EOT, 5}, false), stSlip);
            folha(pedir({DLE, EOT, 8, 1}, false), stMICR);
        }
    } catch (const std::exception&) {
        AStatus.Incluir(stErroLeitura);
    }
}

// Info is emptied first so repeated calls do not pile up entries. Only the serial number's
// requests are wrapped, so an exception from the manufacturer, firmware or model request leaves
// this method.
std::string TOvraEscPosEpson::LerInfo() {
    Info.clear();
    TOvraPosPrinter& p = PosPrinter();
    // GS I "B", "A", "C", "D" answer "_" + text + NUL.
    AddInfo("Fabricante", p.TxRx(Bytes({GS, 0x49, 0x42}), 0, 0, true));
    AddInfo("Firmware", p.TxRx(Bytes({GS, 0x49, 0x41}), 0, 0, true));
    AddInfo("Modelo", p.TxRx(Bytes({GS, 0x49, 0x43}), 0, 0, true));
    std::string serial;
    try {
        // The serial number is read up to its NUL first; an exception or an empty answer falls
        // through to the second read.
        serial = p.TxRx(Bytes({GS, 0x49, 0x44}), 0, 0, true);
    } catch (const std::exception&) {
        serial.clear();
    }
    if (serial.empty()) {
        // Some models send the number without its NUL: take whatever arrives.
        try {
            serial = p.TxRx(Bytes({GS, 0x49, 0x44}), 0, 0, false);
        } catch (const std::exception&) {
            serial.clear();
        }
    }
    AddInfo("Serial", serial);
    // The feature entries are added only when LerTipoImpressora recognised the byte: bit 1 for the
    // cutter, bit 3 for the cheque and MICR entries, and bit 6 for authentication.
    if (auto b = LerTipoImpressora()) {
        AddInfo("Guilhotina", BitLigado(*b, 1));
        AddInfo("Cheque", BitLigado(*b, 3));
        AddInfo(" MICR", BitLigado(*b, 3));
        AddInfo("Autenticacao", BitLigado(*b, 6));
    }
    return InfoComoTexto();
}

// Example: 0x02 is returned; 0x12 or 0x80 has bit 4 or 7 set and gives none, as do an empty answer
// and a longer one.
std::optional<unsigned char> TOvraEscPosEpson::LerTipoImpressora() {
    std::string tipo = PosPrinter().TxRx(Bytes({GS, 0x49, 0x32}), 1, 0, false);
    // The type byte keeps bits 4 and 7 clear; anything else is not its answer.
    if (tipo.size() == 1 && (static_cast<unsigned char>(tipo[0]) & 0x90) == 0)
        return static_cast<unsigned char>(tipo[0]);
    return std::nullopt;
}

// Appends to Info without clearing it; the firmware request is the probe, and when its answer adds
// no entry the other three requests are never sent.
bool TOvraEscPosEpson::LerNomesFirmwarePrimeiro() {
    TOvraPosPrinter& p = PosPrinter();
    std::size_t antes = Info.size();
    AddInfo("Firmware", p.TxRx(Bytes({GS, 0x49, 0x41}), 0, 0, true));
    if (Info.size() == antes)
        return false;
    AddInfo("Fabricante", p.TxRx(Bytes({GS, 0x49, 0x42}), 0, 0, true));
    AddInfo("Modelo", p.TxRx(Bytes({GS, 0x49, 0x43}), 0, 0, true));
    AddInfo("Serial", p.TxRx(Bytes({GS, 0x49, 0x44}), 0, 0, true));
    return true;
}

// KeyCode1 1 with KeyCode2 0 passes; anything else raises EPosPrinterException whose message
// starts with AQuem.
void TOvraEscPosEpson::ExigirKeyCodesFixos(const std::string& AQuem) const {
    const TOvraConfigLogo& logo = PosPrinter().ConfigLogo;
    if (logo.KeyCode1 != 1 || logo.KeyCode2 != 0)
        throw EPosPrinterException(AQuem + " apenas aceitas KeyCode1=1, KeyCode2=0");
}

// Both codes must be printable ASCII, 32 to 126; 31 or 127 in either raises EPosPrinterException
// naming that code.
void TOvraEscPosEpson::VerificarKeyCodes() {
    const TOvraConfigLogo& logo = PosPrinter().ConfigLogo;
    if (logo.KeyCode1 < 32 || logo.KeyCode1 > 126)
        throw EPosPrinterException("KeyCode1 deve estar entre 32 a 126");
    if (logo.KeyCode2 < 32 || logo.KeyCode2 > 126)
        throw EPosPrinterException("KeyCode2 deve estar entre 32 a 126");
}

// The data is first adjusted for the tag by the owner's AjustarCodBarras, then built with the Code
// 128 subset prefixes on.
std::string TOvraEscPosEpson::ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) {
    return escpos::ComandoCodBarras(PosPrinter(), ATag, PosPrinter().AjustarCodBarras(ACodigo, ATag), true);
}

std::string TOvraEscPosEpson::ComandoQrCode(const std::string& ACodigo) {
    // The model goes as an ASCII digit, so Tipo() 2 sends '2'; the rest of the sequence comes from
    // escpos::ComandoQrCode with the default GS prefix.
    const auto tipo = static_cast<unsigned char>('0' + PosPrinter().ConfigQRCode.Tipo());
    return escpos::ComandoQrCode(PosPrinter(), Bytes({GS, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41, tipo, 0x00}),
                                 ACodigo);
}

// Without a second key code the printer is taken for one that knows only the older commands.
std::string TOvraEscPosEpson::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth,
                                                             int AHeight) {
    // Column mode here follows each band with a line feed.
    if (PosPrinter().ConfigLogo.KeyCode2 == 0)
        return escpos::ImagemEmColunas(*this, RasterStr, AWidth, AHeight, true);
    return escpos::ImagemRaster(RasterStr, AWidth, AHeight);
}

// KeyCode2 0 picks FS p, with the logo number taken from KeyCode1 ('1' gives 1) and the scale from
// FatorEscala (factors 2 and 2 give 3), and no key-code check; otherwise both codes must pass
// VerificarKeyCodes before the GS ( L print command.
std::string TOvraEscPosEpson::ComandoLogo() {
    const TOvraConfigLogo& logo = PosPrinter().ConfigLogo;
    if (logo.KeyCode2 == 0)
        return Bytes({FS, 0x70, static_cast<unsigned char>(escpos::NumeroLogo(logo.KeyCode1)),
                      escpos::FatorEscala(logo)});
    VerificarKeyCodes();
    return Bytes(
        {GS, 0x28, 0x4C, 0x06, 0x00, 0x30, 0x45, logo.KeyCode1, logo.KeyCode2, logo.FatorX, logo.FatorY});
}

// KeyCode2 0 stores with FS q, which takes position 1 only; otherwise the key codes and the raster
// are checked first, and EnquadrarGraficos switches to GS 8 L for a body over 65535 bytes.
std::string TOvraEscPosEpson::ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth,
                                                         int AHeight) {
    const TOvraConfigLogo& logo = PosPrinter().ConfigLogo;
    if (logo.KeyCode2 == 0)
        return escpos::GravarLogoLegado(logo, RasterStr, AWidth, AHeight);
    VerificarKeyCodes();
    ValidarRasterStr(RasterStr, AWidth, AHeight);
    const std::string corpo = Bytes({0x30, 0x43, 0x30, logo.KeyCode1, logo.KeyCode2, 0x01}) +
                              escpos::LE2(static_cast<std::size_t>(AWidth)) +
                              escpos::LE2(static_cast<std::size_t>(AHeight)) + Bytes({0x31}) + RasterStr +
                              Bytes({0x01});
    return escpos::EnquadrarGraficos(corpo);
}

// KeyCode2 0 blanks legacy position 1 through ApagarLogoLegado; otherwise the GS ( L delete names
// the logo by both checked key codes.
std::string TOvraEscPosEpson::ComandoApagarLogo() {
    const TOvraConfigLogo& logo = PosPrinter().ConfigLogo;
    if (logo.KeyCode2 == 0)
        return escpos::ApagarLogoLegado(logo);
    VerificarKeyCodes();
    return Bytes({GS, 0x28, 0x4C, 0x04, 0x00, 0x30, 0x42, logo.KeyCode1, logo.KeyCode2});
}
