#include "OvraEscDaruma.h"
#include "OvraEscPosBytes.h"
#include "OvraEscPosGraficos.h"

#include <algorithm>
#include <iterator>

#include "OvraPosRespostas.h"
#include "platform/Text.h"

using namespace escpos::controle;

namespace {

// Models from this number on print 64 condensed characters where 48 normal ones fit; the older
// ones 57.
constexpr int kPrimeiroModeloNovo = 20001;
constexpr double kCondensadaAntiga = 0.8421;
constexpr double kCondensadaNova = 0.75;

// ENQ, one byte.
constexpr TOvraBitStatus kStatusEnq[] = {{0, true, stImprimindo},
                                         {3, true, stErro},
                                         {4, false, stOffLine},
                                         {5, true, stSemPapel},
                                         {7, true, stTampaAberta}};
// GS ENQ, one byte.
constexpr TOvraBitStatus kStatusGsEnq[] = {{0, true, stPoucoPapel}, {1, true, stSemPapel},
                                           {3, true, stOffLine},    {4, false, stTampaAberta},
                                           {6, true, stErro},       {7, true, stGavetaAberta}};

// The answers to ESC C7, ESC C3 and ESC E5 end in a CR.
std::string Perguntar(TOvraPosPrinter& p, unsigned char pergunta) {
    return p.TxRx(Bytes({ESC, pergunta}), CR, 0, true);
}
} // namespace

TOvraEscDaruma::TOvraEscDaruma(TOvraPosPrinter& AOwner) : TOvraPosPrinterClass(AOwner) {
    ModeloStr = "EscDaruma";
    RazaoColunaFonte.Condensada = kCondensadaAntiga;
    Cmd.Zera = Bytes({ESC, 0x40});
    Cmd.EspacoEntreLinhasPadrao = Bytes({ESC, 0x32});
    Cmd.EspacoEntreLinhas = Bytes({ESC, 0x33});
    Cmd.FonteNormal = Bytes({ESC, 0x21, 0x00, DC2});
    Cmd.FonteA = Bytes({DC4});
    Cmd.FonteB = Bytes({ESC, SI});
    Cmd.LigaNegrito = Bytes({ESC, 0x45});
    Cmd.DesligaNegrito = Bytes({ESC, 0x46});
    Cmd.LigaExpandido = Bytes({ESC, 0x57, 0x01});
    Cmd.DesligaExpandido = Bytes({ESC, 0x57, 0x00});
    Cmd.LigaAlturaDupla = Bytes({ESC, 0x77, 0x01});
    Cmd.DesligaAlturaDupla = Bytes({ESC, 0x77, 0x00});
    Cmd.LigaSublinhado = Bytes({ESC, 0x2D, 0x01});
    Cmd.DesligaSublinhado = Bytes({ESC, 0x2D, 0x00});
    Cmd.LigaItalico = Bytes({ESC, 0x34, 0x01});
    Cmd.DesligaItalico = Bytes({ESC, 0x34, 0x00});
    Cmd.LigaCondensado = Bytes({ESC, SI});
    Cmd.DesligaCondensado = Bytes({DC2});
    Cmd.AlinhadoEsquerda = Bytes({ESC, 0x6A, 0x00});
    Cmd.AlinhadoCentro = Bytes({ESC, 0x6A, 0x01});
    Cmd.AlinhadoDireita = Bytes({ESC, 0x6A, 0x02});
    Cmd.CorteTotal = Bytes({ESC, 0x6D});
    Cmd.CorteParcial = Bytes({ESC, 0x6D});
    Cmd.Beep = Bytes({BEL});
    TagsNaoSuportadas = {"<code128c>", "<mp>"};
}

std::string TOvraEscDaruma::ComandoConfiguracao(char c) {
    std::string r = Bytes({ESC, 0xC6});
    r.append(30, 'X');
    r += c;
    r.append(9, 'X');
    return r;
}

void TOvraEscDaruma::Configurar() {
    Configurado = false;
    TOvraPosPrinter& p = PosPrinter();
    TOvraDeviceType tipo = p.Device().DeviceType();
    // Only a port that answers can say which model is there.
    if (tipo != dtSerial && tipo != dtTCP && tipo != dtHook)
        return;
    LerInfo();
    if (auto colunas = platform::ParseInt32(ValorInfo("Colunas")))
        p.SetColunasFonteNormal(*colunas);
    bool antigo = platform::ParseInt32(ValorInfo("Modelo")).value_or(0) < kPrimeiroModeloNovo;
    RazaoColunaFonte.Condensada = antigo ? kCondensadaAntiga : kCondensadaNova;
    // Straight to the port: the printer's sending step would put the initialisation in front.
    p.Device().EnviaString(ComandoConfiguracao(antigo ? '1' : '0'));
    Configurado = true;
}

std::string TOvraEscDaruma::ComandoInicializa() {
    // Not configured in this activation (a port that cannot answer, or a failed configuration):
    // the older models' mode goes with every initialisation.
    std::string r = Configurado ? std::string() : ComandoConfiguracao('1');
    return r + TOvraPosPrinterClass::ComandoInicializa();
}

std::string TOvraEscDaruma::ComandoGaveta(int) {
    return Bytes({ESC, 0x70});
}

void TOvraEscDaruma::LerStatus(TOvraPosPrinterStatus& AStatus) {
    try {
        TOvraPosPrinter& p = PosPrinter();
        if (auto b = PedirByte(p, Bytes({ENQ})))
            AplicarBitsStatus(*b, kStatusEnq, AStatus);
        if (auto b = PedirByte(p, Bytes({GS, ENQ})))
            AplicarBitsStatus(*b, kStatusGsEnq, AStatus);
    } catch (const std::exception&) {
        AStatus.Incluir(stErroLeitura);
    }
}

std::string TOvraEscDaruma::LerInfo() {
    Info.clear();
    TOvraPosPrinter& p = PosPrinter();
    AddInfo("Fabricante", "Daruma");
    AddInfo("Firmware", Perguntar(p, 0xC7));
    AddInfo("Modelo", Perguntar(p, 0xC3));
    // ESC E5 answers the printer's settings, one per position; a short answer leaves out the
    // settings it does not reach.
    std::string config = Perguntar(p, 0xE5);
    if (auto b = ByteDaResposta(config, 9))
        AddInfo("Guilhotina", std::string(1, static_cast<char>(*b)));
    if (auto b = ByteDaResposta(config, 12))
        AddInfo("Colunas", *b == '1' ? "52" : *b == '2' ? "34" : "48");
    if (auto b = ByteDaResposta(config, 40))
        AddInfo("CodPage", std::string(1, static_cast<char>(*b)));
    return InfoComoTexto();
}

std::string TOvraEscDaruma::ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) {
    static constexpr std::pair<const char*, unsigned char> kTipos[] = {
        {"<ean13>", 1},    {"<ean8>", 2},     {"<std>", 3},      {"<inter>", 4},   {"<code128>", 5},
        {"<code128a>", 5}, {"<code128b>", 5}, {"<code128c>", 5}, {"<code39>", 6},  {"<code93>", 7},
        {"<upca>", 8},     {"<codabar>", 9},  {"<msi>", 10},     {"<code11>", 11},
    };
    const std::string dados = PosPrinter().AjustarCodBarras(ACodigo, ATag);
    const auto tipo =
        std::find_if(std::begin(kTipos), std::end(kTipos), [&](const auto& t) { return ATag == t.first; });
    if (tipo == std::end(kTipos))
        return dados;
    // The data ends at a NUL, so data holding one would end early and leave its tail to run as
    // commands.
    if (dados.find('\0') != std::string::npos)
        throw EPosPrinterException("Código de barras com byte NUL nos dados");
    const TOvraECFConfigBarras& cfg = PosPrinter().ConfigBarras;
    const int w = cfg.LarguraLinha == 0 ? 2 : std::clamp(cfg.LarguraLinha, 2, 5);
    const int h = cfg.Altura == 0 ? 50 : std::clamp(cfg.Altura, 50, 200);
    return Bytes({ESC, 0x62, tipo->second, static_cast<unsigned char>(w), static_cast<unsigned char>(h),
                  static_cast<unsigned char>(cfg.MostrarCodigo ? 1 : 0)}) +
           dados + Bytes({0x00});
}

std::string TOvraEscDaruma::ComandoQrCode(const std::string& ACodigo) {
    if (ACodigo.size() > 65535 - 2)
        throw EPosPrinterException("QRCode muito grande");
    TOvraConfigQRCode& cfg = PosPrinter().ConfigQRCode;
    int erro = cfg.ErrorLevel();
    // Long data needs modules of at least 4 dots and some error correction to read back.
    if (ACodigo.size() > 256) {
        if (cfg.LarguraModulo() < 4)
            cfg.SetLarguraModulo(4);
        if (erro == 0)
            erro = 1;
    }
    const auto s = static_cast<unsigned char>(std::clamp(cfg.LarguraModulo(), 3, 7));
    const unsigned char c = erro == 0 ? 0 : static_cast<unsigned char>("-MQH"[erro]);
    return Bytes({ESC, 0x81}) + escpos::LE2(ACodigo.size() + 2) + Bytes({s, c}) + ACodigo;
}

std::string TOvraEscDaruma::ComandoLogo() {
    return Bytes({0x16, 0x08, 0x16, 0x09});
}
