// The command-set base: what every printer family shares, and plain text when nothing overrides it.

#include "OvraEscBematech.h"
#include "OvraEscCustomPos.h"
#include "OvraEscDaruma.h"
#include "OvraEscDatecs.h"
#include "OvraEscDiebold.h"
#include "OvraEscElgin.h"
#include "OvraEscEpsonP2.h"
#include "OvraEscGPrinter.h"
#include "OvraEscPosEpson.h"
#include "OvraEscPosStar.h"
#include "OvraEscSunmi.h"
#include "OvraEscZJiang.h"
#include "OvraPosPrinter.h"
#include "platform/Text.h"

#include <algorithm>

namespace {
// A feed longer than this is a mistake in a setting, not a receipt: the paper would run out.
constexpr int kMaxLinhasPulo = 255;
} // namespace

// Pairs each command name with a pointer to the matching std::string member of TOvraPosComandos,
// so a command string can be read or set by its text name. The array size in the declaration and
// here must equal the entry count, 31. The table is built once, on first call.
const std::array<std::pair<const char*, TOvraPosComandos::Campo>, 31>& TOvraPosComandos::Campos() {
    static const std::array<std::pair<const char*, Campo>, 31> campos = {{
        {"Beep", &TOvraPosComandos::Beep},
        {"AlinhadoCentro", &TOvraPosComandos::AlinhadoCentro},
        {"AlinhadoDireita", &TOvraPosComandos::AlinhadoDireita},
        {"AlinhadoEsquerda", &TOvraPosComandos::AlinhadoEsquerda},
        {"CorteParcial", &TOvraPosComandos::CorteParcial},
        {"DesligaAlturaDupla", &TOvraPosComandos::DesligaAlturaDupla},
        {"DesligaInvertido", &TOvraPosComandos::DesligaInvertido},
        {"DesligaModoPagina", &TOvraPosComandos::DesligaModoPagina},
        {"EspacoEntreLinhasPadrao", &TOvraPosComandos::EspacoEntreLinhasPadrao},
        {"ImprimePagina", &TOvraPosComandos::ImprimePagina},
        {"LigaAlturaDupla", &TOvraPosComandos::LigaAlturaDupla},
        {"LigaInvertido", &TOvraPosComandos::LigaInvertido},
        {"FonteNormal", &TOvraPosComandos::FonteNormal},
        {"LigaCondensado", &TOvraPosComandos::LigaCondensado},
        {"CorteTotal", &TOvraPosComandos::CorteTotal},
        {"EspacoEntreLinhas", &TOvraPosComandos::EspacoEntreLinhas},
        {"LigaExpandido", &TOvraPosComandos::LigaExpandido},
        {"DesligaCondensado", &TOvraPosComandos::DesligaCondensado},
        {"DesligaExpandido", &TOvraPosComandos::DesligaExpandido},
        {"DesligaItalico", &TOvraPosComandos::DesligaItalico},
        {"DesligaNegrito", &TOvraPosComandos::DesligaNegrito},
        {"DesligaSublinhado", &TOvraPosComandos::DesligaSublinhado},
        {"FonteA", &TOvraPosComandos::FonteA},
        {"FonteB", &TOvraPosComandos::FonteB},
        {"LigaItalico", &TOvraPosComandos::LigaItalico},
        {"LigaModoPagina", &TOvraPosComandos::LigaModoPagina},
        {"LigaNegrito", &TOvraPosComandos::LigaNegrito},
        {"LigaSublinhado", &TOvraPosComandos::LigaSublinhado},
        {"PuloDeLinha", &TOvraPosComandos::PuloDeLinha},
        {"PuloDePagina", &TOvraPosComandos::PuloDePagina},
        {"Zera", &TOvraPosComandos::Zera},
    }};
    return campos;
}

// Keeps a pointer, not a copy, to the owning printer, so the owner must outlive this command set.
// Owner settings such as line spacing, code page and bar-code adjustment are read through it.
TOvraPosPrinterClass::TOvraPosPrinterClass(TOvraPosPrinter& AOwner) : fpPosPrinter(&AOwner) {}

TOvraPosPrinterClass::~TOvraPosPrinterClass() = default;

// In the base these decoding hooks do nothing and leave the text unchanged.
void TOvraPosPrinterClass::AntesDecodificar(std::string&) {}
void TOvraPosPrinterClass::AdicionarBlocoResposta(const std::string&) {}
void TOvraPosPrinterClass::DepoisDecodificar(std::string&) {}
// The base knows no tags, so it returns false for every tag and leaves the output untouched.
bool TOvraPosPrinterClass::TraduzirTag(const std::string&, std::string&) {
    return false;
}
bool TOvraPosPrinterClass::TraduzirTagBloco(const std::string&, const std::string&, std::string&) {
    return false;
}
// The base adds no printer bytes. It returns the bar-code data as the owner adjusts it for that
// tag, for example digits only and padded for "<ean13>".
std::string TOvraPosPrinterClass::ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) {
    return fpPosPrinter->AjustarCodBarras(ACodigo, ATag);
}
// In plain text a QR code prints as its own content.
std::string TOvraPosPrinterClass::ComandoQrCode(const std::string& ACodigo) {
    return ACodigo;
}

// A spacing of 0 selects the family's default spacing command. Any other value appends that value
// as one byte to the spacing command, so 30 gives EspacoEntreLinhas followed by byte 30. A family
// with no spacing command gets nothing.
std::string TOvraPosPrinterClass::ComandoEspacoEntreLinhas(std::uint8_t Espacos) {
    if (Espacos == 0)
        return Cmd.EspacoEntreLinhasPadrao;
    if (Cmd.EspacoEntreLinhas.empty())
        return {};
    return Cmd.EspacoEntreLinhas + static_cast<char>(Espacos);
}

std::string TOvraPosPrinterClass::ComandoPaginaCodigo(TOvraPosPaginaCodigo) {
    return {};
}
std::string TOvraPosPrinterClass::ComandoGaveta(int) {
    return {};
}

// Builds the start-up sequence from the owner's current line spacing and code page, in that order.
// In the base the code-page part is always empty.
std::string TOvraPosPrinterClass::ComandoInicializa() {
    return ComandoEspacoEntreLinhas(fpPosPrinter->EspacoEntreLinhas()) +
           ComandoPaginaCodigo(fpPosPrinter->PaginaDeCodigo());
}

// Each line becomes a space followed by the family's line-feed command. Counts are clamped to
// 0..255, so -2 gives an empty string and 1000 gives 255 pairs. The reserve avoids regrowing the
// string inside the loop.
std::string TOvraPosPrinterClass::ComandoPuloLinhas(int NLinhas) {
    std::string r;
    int n = std::clamp(NLinhas, 0, kMaxLinhasPulo);
    r.reserve(static_cast<std::size_t>(n) * (1 + Cmd.PuloDeLinha.size()));
    for (int i = 0; i < n; ++i) {
        r += ' ';
        r += Cmd.PuloDeLinha;
    }
    return r;
}

std::string TOvraPosPrinterClass::ComandoFonte(TOvraPosTipoFonte TipoFonte, bool Ligar) {
    // Each style maps to its on or off command. Turning font B off selects font A, because this
    // command set has no separate "font B off".
    switch (TipoFonte) {
    case ftNormal:
        // The normal font is not a toggle, so this returns nothing. ComandoFonteNormal emits the
        // reset instead.
        return {};
    case ftCondensado:
        return Ligar ? Cmd.LigaCondensado : Cmd.DesligaCondensado;
    case ftExpandido:
        return Ligar ? Cmd.LigaExpandido : Cmd.DesligaExpandido;
    case ftNegrito:
        return Ligar ? Cmd.LigaNegrito : Cmd.DesligaNegrito;
    case ftSublinhado:
        return Ligar ? Cmd.LigaSublinhado : Cmd.DesligaSublinhado;
    case ftInvertido:
        return Ligar ? Cmd.LigaInvertido : Cmd.DesligaInvertido;
    case ftItalico:
        return Ligar ? Cmd.LigaItalico : Cmd.DesligaItalico;
    case ftFonteB:
        return Ligar ? Cmd.FonteB : Cmd.FonteA;
    case ftAlturaDupla:
        return Ligar ? Cmd.LigaAlturaDupla : Cmd.DesligaAlturaDupla;
    }
    return {};
}

std::string TOvraPosPrinterClass::ComandoFonteNormal() {
    return Cmd.FonteNormal;
}

std::string TOvraPosPrinterClass::ComandoConfiguraModoPagina() {
    return {};
}
std::string TOvraPosPrinterClass::ComandoPosicionaModoPagina(int, int) {
    return {};
}
std::string TOvraPosPrinterClass::ComandoCarregaCheque(bool, int) {
    return {};
}
std::string TOvraPosPrinterClass::ComandoEjetarCheque() {
    return {};
}
void TOvraPosPrinterClass::Configurar() {}
void TOvraPosPrinterClass::LerStatus(TOvraPosPrinterStatus&) {}
// Clears the collected information before returning, so stale values from an earlier read do not
// survive. The base reads nothing from the device.
std::string TOvraPosPrinterClass::LerInfo() {
    Info.clear();
    return {};
}
std::string TOvraPosPrinterClass::ComandoLerCMC7(int) {
    return {};
}
std::string TOvraPosPrinterClass::LeituraCheque() {
    return {};
}
std::string TOvraPosPrinterClass::ComandoLogo() {
    return {};
}

// Compares ASCII letters without regard to case, so "<QRCODE>" matches a listed "<qrcode>".
bool TOvraPosPrinterClass::TagNaoSuportada(const std::string& ATag) const {
    return std::any_of(TagsNaoSuportadas.begin(), TagsNaoSuportadas.end(),
                       [&](const std::string& t) { return platform::SameTextAscii(t, ATag); });
}

void TOvraPosPrinterClass::AddInfo(const std::string& AChave, const std::string& AResposta) {
    // Trims the reply, drops one leading ':' or '_', then trims again. For example, " : 1.02 "
    // becomes "1.02". Empty results are not stored.
    std::string valor = platform::Trim(AResposta);
    if (!valor.empty() && (valor.front() == ':' || valor.front() == '_'))
        valor = platform::Trim(std::string_view(valor).substr(1));
    if (valor.empty())
        return;
    // A line per key: a value with control bytes would break the list or hide another key.
    bool legivel = std::all_of(valor.begin(), valor.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        // Bytes below 32 and DEL fail the test and the whole value is dropped. Bytes 128 and above
        // pass, so UTF-8 text is kept.
        return b >= 32 && b != 127;
    });
    if (legivel)
        Info.push_back(AChave + "=" + valor);
}

void TOvraPosPrinterClass::AddInfo(const std::string& AChave, bool AValor) {
    // Booleans are stored as "1" or "0", so ValorInfo returns those strings.
    Info.push_back(AChave + "=" + (AValor ? "1" : "0"));
}

std::string TOvraPosPrinterClass::ValorInfo(const std::string& AChave) const {
    // Returns the value from the first line whose key matches exactly. The '=' check stops the key
    // "Modelo" from matching a line "ModeloX=...". A missing key gives an empty string.
    for (const auto& linha : Info)
        if (linha.size() > AChave.size() && linha.compare(0, AChave.size(), AChave) == 0 &&
            linha[AChave.size()] == '=')
            return linha.substr(AChave.size() + 1);
    return {};
}

std::string TOvraPosPrinterClass::InfoComoTexto() const {
    std::string r;
    // Each entry ends in CRLF, including the last one.
    for (const auto& linha : Info)
        r += linha + "\r\n";
    return r;
}

std::unique_ptr<TOvraPosPrinterClass> CriarPosPrinterClass(TOvraPosPrinterModelo AModelo,
                                                           TOvraPosPrinter& AOwner) {
    // ppEscVox is served by TOvraEscElgin. ppExterno, and any value not listed, gives nullptr, so
    // the caller must check the result before use.
    switch (AModelo) {
    case ppTexto: {
        auto texto = std::make_unique<TOvraPosPrinterClass>(AOwner);
        // Plain text has one font width: the rules and blocks keep the normal column count.
        texto->RazaoColunaFonte = {1.0, 1.0};
        return texto;
    }
    case ppEscPosEpson:
        return std::make_unique<TOvraEscPosEpson>(AOwner);
    case ppEscBematech:
        return std::make_unique<TOvraEscBematech>(AOwner);
    case ppEscDaruma:
        return std::make_unique<TOvraEscDaruma>(AOwner);
    case ppEscVox:
        return std::make_unique<TOvraEscElgin>(AOwner);
    case ppEscDiebold:
        return std::make_unique<TOvraEscDiebold>(AOwner);
    case ppEscEpsonP2:
        return std::make_unique<TOvraEscEpsonP2>(AOwner);
    case ppCustomPos:
        return std::make_unique<TOvraEscCustomPos>(AOwner);
    case ppEscPosStar:
        return std::make_unique<TOvraEscPosStar>(AOwner);
    case ppEscZJiang:
        return std::make_unique<TOvraEscZJiang>(AOwner);
    case ppEscGPrinter:
        return std::make_unique<TOvraEscGPrinter>(AOwner);
    case ppEscDatecs:
        return std::make_unique<TOvraEscDatecs>(AOwner);
    case ppEscSunmi:
        return std::make_unique<TOvraEscSunmi>(AOwner);
    case ppExterno:
        break;
    }
    return nullptr;
}
