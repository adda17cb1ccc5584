/*
 * Front end of a receipt printer, built on a device and on one command set at a time: its own,
 * made for the chosen model, or an external one the application owns. Text goes from the line
 * buffer through Imprimir, which joins the lines, converts the code page and line breaks, and lets
 * the command set decode the formatting tags. EnviarStringDevice then opens the port if needed,
 * puts the initialisation in front once, and hands the bytes to OnEnviarStringDevice or to the
 * device. Status and information reads count nested dialogues in fpDialogos, so a port the object
 * controls closes only when the outermost one ends. Capabilities are cached, with -2 meaning not
 * read yet and -1 a port that cannot be read.
 */
#include "OvraPosPrinter.h"
#include "OvraPreview.h"

#include "OvraEscPosHook.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// No paper is this wide: a larger setting is a mistake that must not make lines of megabytes.
constexpr int kMaxColunas = 1024;

// How long CortarPapel and AbrirGaveta sleep after sending their command.
constexpr std::uint32_t kEsperaCorteGavetaMs = 500;
// The pause in TxRx between sending a command and starting to read its answer.
constexpr std::uint32_t kEsperaTxRxMs = 10;

// The rule that frames the ATIVAR and DESATIVAR blocks in the log.
std::string Linha80() {
    return std::string(80, '-');
}

// The words Imprimir writes to the log for its flags.
std::string SimNao(bool v) {
    return v ? "SIM" : "NAO";
}

// Columns in another font: the normal count divided by the font's ratio, truncated. For example,
// 48 / 0.75 = 64 and 48 / 2 = 24. A ratio of 0 with 48 columns gives infinity, which is capped at
// 1024. 0 / 0 is NaN and a negative ratio gives a negative count, and both come out as 0.
int ColunasPor(int normal, double razao) {
    double c = static_cast<double>(normal) / razao;
    if (!(c >= 0)) // negative, or not a number at all (a ratio of 0 from an external set)
        return 0;
    return c >= kMaxColunas ? kMaxColunas : static_cast<int>(c);
}

// Windows-1252 letters 192..255 without their accents.
constexpr char kSemAcento[] = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";
// One character for each byte from 192 to 255, so b - 192 never indexes past the table.
static_assert(sizeof kSemAcento - 1 == 64);

// Text for printers with no code page. It converts to Windows-1252 and then strips accents through
// the table, so "é" (233) maps to index 41, 'e'. Every byte that is not backspace, LF, CR or
// printable ASCII becomes a space, which includes bytes 128 to 191 such as currency and quote
// signs.
std::string SemAcentos(std::string_view utf8) {
    std::string r = platform::FromUtf8(utf8, platform::CodePage::cp1252);
    for (char& c : r) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 192)
            c = kSemAcento[b - 192];
        // Read again so the printable check sees the mapped letter and not the original byte.
        b = static_cast<unsigned char>(c);
        if (!(b == 8 || b == 10 || b == 13 || (b >= 32 && b <= 126)))
            c = ' ';
    }
    return r;
}

} // namespace

// Names by enum index, for the log; a value outside the enum gives an empty string.
std::string ModeloPosPrinterNome(TOvraPosPrinterModelo AValue) {
    static const std::array<const char*, kModelosPosPrinter> nomes = {
        "ppTexto",       "ppEscPosEpson", "ppEscBematech", "ppEscDaruma",  "ppEscVox",
        "ppEscDiebold",  "ppEscEpsonP2",  "ppCustomPos",   "ppEscPosStar", "ppEscZJiang",
        "ppEscGPrinter", "ppEscDatecs",   "ppEscSunmi",    "ppExterno"};
    int i = static_cast<int>(AValue);
    return i >= 0 && i < kModelosPosPrinter ? nomes[static_cast<std::size_t>(i)] : "";
}

// Names by enum index; a value outside the enum gives an empty string.
std::string PaginaCodigoNome(TOvraPosPaginaCodigo AValue) {
    static const std::array<const char*, kPaginasCodigo> nomes = {"pcNone", "pc437",  "pc850", "pc852",
                                                                  "pc860",  "pcUTF8", "pc1252"};
    int i = static_cast<int>(AValue);
    return i >= 0 && i < kPaginasCodigo ? nomes[static_cast<std::size_t>(i)] : "";
}

// The 14 names run from stErro to stBOF in enum order, as LerStatusImpressora's log loop expects.
std::string TipoStatusNome(TOvraPosTipoStatus AValue) {
    static const std::array<const char*, 14> nomes = {
        "stErro",       "stApenasEscrita",  "stPoucoPapel",  "stSemPapel",    "stGavetaAberta",
        "stImprimindo", "stOffLine",        "stTampaAberta", "stErroLeitura", "stSlip",
        "stMICR",       "stAguardandoSlip", "stTOF",         "stBOF"};
    int i = static_cast<int>(AValue);
    return i >= 0 && i < 14 ? nomes[static_cast<std::size_t>(i)] : "";
}

// Out-of-range settings are clamped: type 1 to 2, module width 1 to 16, error level 0 to 3.
void TOvraConfigQRCode::SetTipo(int AValue) {
    fpTipo = std::clamp(AValue, 1, 2);
}
void TOvraConfigQRCode::SetLarguraModulo(int AValue) {
    fpLarguraModulo = std::clamp(AValue, 1, 16);
}
void TOvraConfigQRCode::SetErrorLevel(int AValue) {
    fpErrorLevel = std::clamp(AValue, 0, 3);
}

// Starts with a 300 ms device timeout and the text-only command set, owned by this object.
TOvraPosPrinter::TOvraPosPrinter() : fpDevice(std::make_unique<TOvraDevice>()) {
    fpDevice->SetTimeOutMilissegundos(300);
    // A "PREVIEW:" port's capture is drawn at the paper's dot width, in the model's command set.
    fpDevice->QuandoFecharPreview = [this](const std::string& arquivo) {
        const preview::TOvraPreviewImagem imagem = preview::RenderizarEscPos(
            platform::ReadFile(arquivo),
            preview::TOvraPreviewOpcoes{preview::LarguraDoPapel(fpColunasFonteNormal),
                                        preview::DialetoDoModelo(fpModelo)});
        preview::GravarPreviewPng(imagem, preview::CaminhoPngDoPreview(arquivo));
        // The picture ends in a band that says so; the log says it too, for whoever reads only the log.
        if (imagem.BytesNaoDesenhados > 0)
            GravarLog("Prévia de " + arquivo + " cortada: " + std::to_string(imagem.BytesNaoDesenhados) +
                      " bytes não desenhados");
    };
    RegistrarTags();
    // Made after RegistrarTags, with the tags already in place.
    fpPosPrinterProprio = CriarPosPrinterClass(ppTexto, *this);
    fpPosPrinter = fpPosPrinterProprio.get();
}

TOvraPosPrinter::~TOvraPosPrinter() {
    // The external command set is the application's; ours goes with the unique_ptr, the device last.
    // A preview port still open is closed (and drawn) while the settings it is drawn with still live;
    // a hook port's close still reaches its hook, which goes next, with the device's callbacks to it.
    try {
        fpDevice->Desativar();
    } catch (...) {
    }
    fpDevice->QuandoFecharPreview = nullptr;
    // Runs after the device is closed, so that closing the port still reaches the hook.
    RemoverHook();
    fpPosPrinter = nullptr;
}

// Changing model closes the printer first. A missing external set or an unavailable model throws
// before fpPosPrinter or fpModelo change, so the old command set stays in use, though the printer
// is left inactive.
void TOvraPosPrinter::SetModelo(TOvraPosPrinterModelo AValue) {
    if (AValue == fpModelo)
        return;
    Desativar();
    GravarLog("SetModelo(" + ModeloPosPrinterNome(AValue) + ")");
    std::unique_ptr<TOvraPosPrinterClass> novo;
    if (AValue == ppExterno) {
        if (!fpModeloExterno)
            throw EPosPrinterException("Nenhum Modelo Externo atribuído");
    } else {
        novo = CriarPosPrinterClass(AValue, *this);
        if (!novo)
            throw EPosPrinterException("Modelo de impressora não disponível nesta versão: " +
                                       ModeloPosPrinterNome(AValue));
    }
    // Leaving the external set gives back the OnEnviarStringDevice the application had before
    // SetModeloExterno.
    if (fpModeloExterno && fpPosPrinter == fpModeloExterno)
        OnEnviarStringDevice = fpOnEnviarStringDeviceAnterior;
    // For ppExterno novo is empty, so this destroys the own command set; the external one is never
    // owned.
    fpPosPrinterProprio = std::move(novo);
    fpPosPrinter = AValue == ppExterno ? fpModeloExterno : fpPosPrinterProprio.get();
    fpModelo = AValue;
}

// A null set falls back to ppTexto, but only when the external set is current. SetModelo runs
// while fpModeloExterno still points at the old set, so the handler it restores is the one saved
// for that set.
void TOvraPosPrinter::SetModeloExterno(TOvraPosPrinterClass* AValue) {
    if (AValue == fpModeloExterno)
        return;
    GravarLog("SetModeloExterno()");
    if (!AValue) {
        if (fpModelo == ppExterno)
            SetModelo(ppTexto);
        fpModeloExterno = nullptr;
        return;
    }
    if (fpModeloExterno && fpPosPrinter == fpModeloExterno)
        OnEnviarStringDevice = fpOnEnviarStringDeviceAnterior;
    // What the application had installed comes back when another model is chosen, whatever the
    // external set installs now.
    fpOnEnviarStringDeviceAnterior = OnEnviarStringDevice;
    fpPosPrinterProprio.reset();
    fpModeloExterno = AValue;
    fpPosPrinter = AValue;
    fpModelo = ppExterno;
    // Configured at once; unlike SetModelo, the printer is not deactivated first.
    fpPosPrinter->Configurar();
}

// A value outside the enum is ignored and the previous page kept.
void TOvraPosPrinter::SetPaginaDeCodigo(TOvraPosPaginaCodigo AValue) {
    if (static_cast<int>(AValue) >= 0 && static_cast<int>(AValue) < kPaginasCodigo)
        fpPaginaDeCodigo = AValue;
}

void TOvraPosPrinter::SetEspacoEntreLinhas(int AValue) {
    // Clamped into one byte: 300 becomes 255 and -5 becomes 0.
    fpEspacoEntreLinhas = static_cast<std::uint8_t>(std::clamp(AValue, 0, 255));
}

void TOvraPosPrinter::SetAtivo(bool AValue) {
    if (AValue)
        Ativar();
    else
        Desativar();
}

int TOvraPosPrinter::ColunasFonteCondensada() const {
    return ColunasPor(fpColunasFonteNormal, fpPosPrinter->RazaoColunaFonte.Condensada);
}

int TOvraPosPrinter::ColunasFonteExpandida() const {
    return ColunasPor(fpColunasFonteNormal, fpPosPrinter->RazaoColunaFonte.Expandida);
}

// Condensed wins when both condensed and expanded are set; the normal count is capped at 1024,
// like the others.
int TOvraPosPrinter::Colunas() const {
    if (fpFonteStatus.Contem(ftCondensado))
        return ColunasFonteCondensada();
    if (fpFonteStatus.Contem(ftExpandido))
        return ColunasFonteExpandida();
    return std::clamp(fpColunasFonteNormal, 0, kMaxColunas);
}

// Fills all four capability flags in one read. A write-only port gives -1 to each. Otherwise each
// flag is the number after "key=" on one CR LF separated line of the printer's information, and 0
// when the key is missing, has no number or the read failed.
void TOvraPosPrinter::LerCapacidades() {
    if (!PodeLerDaPorta()) {
        fpTemGuilhotina = fpTemCheque = fpTemAutenticacao = fpTemMICR = -1;
        return;
    }
    std::string info;
    try {
        info = LerInfoImpressora();
    } catch (const std::exception&) {
        // A printer that does not identify itself still prints and reports its status: what it
        // did not say it has, it is taken not to have until the next activation.
        info.clear();
    }
    auto valor = [&](std::string_view chave) {
        std::size_t pos = 0;
        while (pos < info.size()) {
            std::size_t fim = info.find("\r\n", pos);
            std::string_view linha =
                std::string_view(info).substr(pos, fim == std::string::npos ? std::string::npos : fim - pos);
            // The key must be followed directly by '='. "Guilhotina=1" gives 1, while
            // "GuilhotinaX=1" and a bare "Guilhotina" do not match. The size test keeps
            // linha[chave.size()] inside the line.
            if (linha.size() > chave.size() && linha.substr(0, chave.size()) == chave &&
                linha[chave.size()] == '=')
                return platform::ParseInt32(linha.substr(chave.size() + 1)).value_or(0);
            if (fim == std::string::npos)
                break;
            pos = fim + 2;
        }
        return 0;
    };
    fpTemGuilhotina = valor("Guilhotina");
    fpTemCheque = valor("Cheque");
    fpTemAutenticacao = valor("Autenticacao");
    fpTemMICR = valor(" MICR");
}

// -2 is set by Ativar and Desativar, so the first question after either one reads the printer.
int TOvraPosPrinter::TemGuilhotina() {
    if (fpTemGuilhotina == -2)
        LerCapacidades();
    return fpTemGuilhotina;
}
int TOvraPosPrinter::TemCheque() {
    if (fpTemCheque == -2)
        LerCapacidades();
    return fpTemCheque;
}
int TOvraPosPrinter::TemAutenticacao() {
    if (fpTemAutenticacao == -2)
        LerCapacidades();
    return fpTemAutenticacao;
}
int TOvraPosPrinter::TemMICR() {
    if (fpTemMICR == -2)
        LerCapacidades();
    return fpTemMICR;
}

void TOvraPosPrinter::AdicionarLinhaBuffer(const std::string& ALinha) {
    fpBuffer.push_back(ALinha);
    VerificarBuffer();
}

// With a limit above 0, the line that takes the buffer past it prints the whole buffer: with 10
// lines allowed, the 11th flushes all 11. A limit of 0 or less never flushes.
void TOvraPosPrinter::VerificarBuffer() {
    if (fpLinhasBuffer > 0 && fpBuffer.size() > static_cast<std::size_t>(fpLinhasBuffer)) {
        GravarLog("Esvaziando Buffer: " + std::to_string(fpBuffer.size()) + " linhas");
        Imprimir("", false, true, true, 1);
    }
}

// Does nothing when already active. Otherwise it logs the settings, sets up the hook, checks what
// a USB port reports, opens the device and configures the command set.
void TOvraPosPrinter::Ativar() {
    if (fpAtivo)
        return;
    if (Registrando()) {
        std::string bloco = "\r\n" + Linha80() + "\r\n" + "ATIVAR - " +
                            platform::FormatDateTime("dd/mm/yy hh:nn:ss:zzz", platform::Now()) + "\r\n" +
                            "  - Modelo.: " + fpPosPrinter->ModeloStr + "\r\n" +
                            "  - TimeOut: " + std::to_string(fpDevice->TimeOutMilissegundos()) +
                            " milissegundos" + "\r\n" + "  - Porta..: " + fpDevice->Porta() + "\r\n" +
                            "  - Tipo...: " + DeviceTypeName(fpDevice->DeviceType()).substr(2);
        if (fpDevice->IsSerialPort())
            bloco += "\r\n  - Params.: " + fpDevice->ParamsString();
        bloco += "\r\n" + Linha80() + "\r\n";
        GravarLog(bloco, false, false);
    }
    ConfigurarHook();
    // A USB printer tells which printer it is: its model is used whatever was configured, and a
    // label printer or a fiscal module behind the port is refused before a receipt reaches it.
    TOvraUSBHardwareType tipoUSB = htPOSPrinter;
    int modeloUSB = 0;
    fpDevice->DetectarTipoEProtocoloDispositivoUSB(tipoUSB, modeloUSB);
    if (tipoUSB != htUnknown && tipoUSB != htPOSPrinter)
        throw EPosPrinterException("Porta: " + fpDevice->Porta() + " não está conectada a uma Impressora");
    // Runs while fpAtivo is still false, so the Desativar inside SetModelo does nothing. A model
    // of 0 or out of range keeps the configured one.
    if (modeloUSB > 0 && modeloUSB < kModelosPosPrinter)
        SetModelo(static_cast<TOvraPosPrinterModelo>(modeloUSB));
    fpDevice->Ativar();
    fpAtivo = true;
    fpPosPrinter->Configurar();
    fpInicializada = false;
    // Capabilities are read lazily after each activation; see TemGuilhotina.
    fpTemGuilhotina = fpTemCheque = fpTemAutenticacao = fpTemMICR = -2;
}

void TOvraPosPrinter::Desativar() {
    if (!fpAtivo)
        return;
    if (Registrando())
        GravarLog("\r\n" + Linha80() + "\r\n" + "DESATIVAR - " +
                      platform::FormatDateTime("dd/mm/yy hh:nn:ss:zzz", platform::Now()) + "\r\n" +
                      Linha80() + "\r\n",
                  false, false);
    // The guard clears the active, initialised and capability state even when closing the device
    // throws, and the exception still reaches the caller.
    struct Fim {
        TOvraPosPrinter& p;
        ~Fim() {
            p.fpAtivo = false;
            p.fpInicializada = false;
            p.fpTemGuilhotina = p.fpTemCheque = p.fpTemAutenticacao = p.fpTemMICR = -2;
        }
    } fim{*this};
    fpDevice->Desativar();
}

std::string TOvraPosPrinter::CodificarPaginaDeCodigo(const std::string& ATexto) const {
    // pcNone strips accents to plain ASCII. pcUTF8, and any value the cases do not list, passes
    // the text on as UTF-8.
    switch (fpPaginaDeCodigo) {
    case pcNone:
        return SemAcentos(ATexto);
    case pc437:
        return platform::FromUtf8(ATexto, platform::CodePage::cp437);
    case pc850:
        return platform::FromUtf8(ATexto, platform::CodePage::cp850);
    case pc852:
        return platform::FromUtf8(ATexto, platform::CodePage::cp852);
    case pc860:
        return platform::FromUtf8(ATexto, platform::CodePage::cp860);
    case pc1252:
        return platform::FromUtf8(ATexto, platform::CodePage::cp1252);
    case pcUTF8:
        break;
    }
    return platform::ValidUtf8(ATexto);
}

std::string TOvraPosPrinter::ConverterQuebrasDeLinha(const std::string& ATexto) const {
    // One pass: a PuloDeLinha that holds a CR is never read again as a line break of the text.
    const std::string& pulo = fpPosPrinter->Cmd.PuloDeLinha;
    // Text with no CR or LF comes back untouched, without a copy.
    std::size_t primeira = ATexto.find_first_of("\r\n");
    if (primeira == std::string::npos)
        return ATexto;
    std::string r;
    r.reserve(ATexto.size() + ATexto.size() / 8);
    r.append(ATexto, 0, primeira);
    // CR LF, a lone CR and a lone LF each become one PuloDeLinha: "a\r\nb\rc\n" becomes a, P, b,
    // P, c, P.
    for (std::size_t i = primeira; i < ATexto.size(); ++i) {
        char c = ATexto[i];
        if (c == '\r') {
            if (i + 1 < ATexto.size() && ATexto[i + 1] == '\n')
                ++i;
            r += pulo;
        } else if (c == '\n') {
            r += pulo;
        } else {
            r += c;
        }
    }
    return r;
}

// Order matters. The status check can refuse the job. Buffered lines are joined and AString is
// added. The code page is converted before line breaks and tags turn into command bytes, and the
// result is sent Copias times.
void TOvraPosPrinter::Imprimir(const std::string& AString, bool PulaLinha, bool DecodificarTags,
                               bool CodificarPagina, int Copias) {
    // The buffer goes with this call whatever happens, so an error never prints it twice.
    struct Esvaziar {
        std::vector<std::string>& b;
        ~Esvaziar() { b.clear(); }
    } esvaziar{fpBuffer};

    // Only a printer that controls its port activates itself here; an inactive one without that
    // control throws. The buffer is still cleared.
    if (!fpControlePorta && !fpAtivo)
        throw EPosPrinterException("Não está Ativo");
    if (!fpAtivo)
        Ativar();
    if (fpVerificarImpressora) {
        // A single status attempt. The first of cover open, no paper, offline or error found
        // throws, and nothing is sent.
        TOvraPosPrinterStatus status = LerStatusImpressora(1);
        if (status.Contem(stTampaAberta))
            throw EPosPrinterException("Impressora com Tampa Aberta");
        if (status.Contem(stSemPapel))
            throw EPosPrinterException("Impressora Sem Papel");
        if (status.Contem(stOffLine))
            throw EPosPrinterException("Impressora Desligada");
        if (status.Contem(stErro))
            throw EPosPrinterException("Impressora em Erro");
    }

    std::string texto;
    const std::string& pulo = fpPosPrinter->Cmd.PuloDeLinha;
    // Buffered lines get PuloDeLinha between them but not after the last, so AString continues the
    // last buffered line.
    for (std::size_t i = 0; i < fpBuffer.size(); ++i) {
        if (i > 0)
            texto += pulo;
        texto += fpBuffer[i];
    }
    texto += AString;
    fpBuffer.clear();

    if (Registrando()) {
        GravarLog("Imprimir, Copias:" + std::to_string(Copias) + ", DecodificarTags:" +
                  SimNao(DecodificarTags) + ", TraduzirTags:" + SimNao(TraduzirTags()));
        GravarLog(texto, true);
    }
    // Text is converted before tags become command bytes, so no command byte is ever converted.
    if (CodificarPagina)
        texto = CodificarPaginaDeCodigo(texto);
    texto = ConverterQuebrasDeLinha(texto);
    if (PulaLinha)
        texto += pulo;
    // The command set can adjust the text before and after the tag processor turns tags into its
    // commands.
    if (DecodificarTags) {
        fpPosPrinter->AntesDecodificar(texto);
        texto = fpTagProcessor.DecodificarTagsFormatacao(texto);
        fpPosPrinter->DepoisDecodificar(texto);
    }
    // A Copias of 0 or less sends nothing.
    for (int i = 0; i < Copias; ++i)
        EnviarStringDevice(texto);
}

void TOvraPosPrinter::ImprimirLinha(const std::string& AString) {
    Imprimir(AString, true, true, true, 1);
}

// Pending buffered text is printed first, so it comes out before the command. The command itself
// is sent raw, with no code page conversion and no tags.
void TOvraPosPrinter::ImprimirCmd(const std::string& AString) {
    if (!fpBuffer.empty())
        Imprimir("", false, true, true, 1);
    if (!AString.empty())
        EnviarStringDevice(AString);
}

// Only a port this object controls is closed, and only when open. EnviarStringDevice calls this
// after every send, outside a status or info dialogue.
void TOvraPosPrinter::FecharPortaControlada() {
    if (!fpControlePorta || !fpDevice->Ativo())
        return;
    GravarLog("Desativando a porta: " + fpDevice->Porta());
    fpDevice->Desativar();
    // A serial printer keeps its settings while the port is closed; the others may not.
    if (!fpDevice->IsSerialPort())
        fpInicializada = false;
}

void TOvraPosPrinter::EnviarStringDevice(std::string AString) {
    if (AString.empty())
        return;
    try {
        if (!fpDevice->Ativo()) {
            GravarLog("Ativando a porta: " + fpDevice->Porta());
            fpDevice->Ativar();
        }
        if (!fpInicializada) {
            std::string inicializa = fpPosPrinter->ComandoInicializa();
            // Already initialised when the command set has no initialisation, or when this string
            // carries it already.
            fpInicializada = inicializa.empty() || AString.find(inicializa) != std::string::npos;
            // A string that is exactly the reset command goes without the initialisation and
            // leaves fpInicializada false, so the next string gets it.
            if (!fpInicializada && AString != fpPosPrinter->Cmd.Zera) {
                if (Registrando())
                    GravarLog("EnviarStringDevice - Inicializando: " + inicializa, true);
                AString.insert(0, inicializa);
                fpInicializada = true;
            }
        }
        bool tratado = false;
        // A handler that sets tratado takes the bytes, and the device is not written.
        if (OnEnviarStringDevice)
            OnEnviarStringDevice(AString, tratado);
        if (tratado) {
            if (Registrando())
                GravarLog("OnEnviarStringDevice(" + AString + ")", true);
        } else {
            if (Registrando())
                GravarLog("EnviarStringDevice(" + AString + ")", true);
            fpDevice->EnviaString(AString);
        }
    } catch (...) {
        try {
            FecharPortaControlada();
        } catch (...) {
            // The first error is the one the caller needs to see.
        }
        throw;
    }
    FecharPortaControlada();
}

// Reset, then initialise; Reset differs only in leaving the printer uninitialised and in what it
// asks RemoverAtributos to do.
void TOvraPosPrinter::Zerar() {
    GravarLog("Zerar");
    ImprimirCmd(fpPosPrinter->Cmd.Zera);
    fpInicializada = false;
    RemoverAtributos(false);
    Inicializar();
}

void TOvraPosPrinter::Inicializar() {
    GravarLog("Inicializar");
    ImprimirCmd(fpPosPrinter->ComandoInicializa());
    fpInicializada = true;
}

void TOvraPosPrinter::Reset() {
    GravarLog("Reset");
    ImprimirCmd(fpPosPrinter->Cmd.Zera);
    fpInicializada = false;
    RemoverAtributos(true);
}

void TOvraPosPrinter::PularLinhas(int NumLinhas) {
    // 0 means the configured number of lines between receipts.
    int n = NumLinhas == 0 ? fpLinhasEntreCupons : NumLinhas;
    GravarLog("PularLinhas(" + std::to_string(n) + ")");
    ImprimirCmd(fpPosPrinter->ComandoPuloLinhas(n));
}

void TOvraPosPrinter::CortarPapel(bool Parcial) {
    GravarLog(std::string("CortarPapel(") + (Parcial ? "Parcial" : "Total") + ")");
    ImprimirCmd(Parcial ? fpPosPrinter->Cmd.CorteParcial : fpPosPrinter->Cmd.CorteTotal);
    platform::CurrentClock().Dormir(kEsperaCorteGavetaMs);
}

void TOvraPosPrinter::AbrirGaveta(int NumGaveta) {
    GravarLog("AbrirGaveta");
    ImprimirCmd(fpPosPrinter->ComandoGaveta(NumGaveta));
    platform::CurrentClock().Dormir(kEsperaCorteGavetaMs);
}

// File, parallel and raw printer ports only take bytes; nothing can be read back from them.
bool TOvraPosPrinter::PodeLerDaPorta() const {
    TOvraDeviceType t = fpDevice->DeviceType();
    return t != dtFile && t != dtParallel && t != dtRawPrinter;
}

TOvraPosPrinterStatus TOvraPosPrinter::LerStatusImpressora(int Tentativas) {
    // At least one attempt. Another is made only while the read reports stErroLeitura, and each
    // attempt starts from an empty status.
    int n = std::max(Tentativas, 1);
    GravarLog("LerStatusImpressora( " + std::to_string(n) + " )");
    TOvraPosPrinterStatus status;
    if (!PodeLerDaPorta()) {
        status.Incluir(stApenasEscrita);
    } else {
        bool eraAtivo = fpAtivo;
        // Counted so that Ativar and FecharPortaControlada in nested dialogues leave the port open
        // until the outermost one ends.
        ++fpDialogos;
        try {
            Ativar();
            if (!fpDevice->Ativo())
                fpDevice->Ativar();
            for (int i = 0; i < n; ++i) {
                status = {};
                fpPosPrinter->LerStatus(status);
                if (!status.Contem(stErroLeitura))
                    break;
            }
        } catch (const std::exception&) {
            // A port that does not open is a status that could not be read.
            status = {stErroLeitura};
        }
        // With an inverted drawer signal the drawer bit is flipped after the read, and that
        // includes a status from a failed read.
        if (ConfigGaveta.SinalInvertido) {
            if (status.Contem(stGavetaAberta))
                status.Excluir(stGavetaAberta);
            else
                status.Incluir(stGavetaAberta);
        }
        --fpDialogos;
        try {
            // The activation state from before the read comes back. A failure there is reported in
            // the status rather than thrown.
            SetAtivo(eraAtivo);
            if (fpDialogos == 0)
                FecharPortaControlada();
        } catch (const std::exception&) {
            status.Incluir(stErroLeitura);
        }
    }
    if (!status.Vazio() && Registrando()) {
        std::string linha = "   ";
        // The log lists every status flag set, by name.
        for (int i = stErro; i <= stBOF; ++i)
            if (status.Contem(static_cast<TOvraPosTipoStatus>(i)))
                linha += TipoStatusNome(static_cast<TOvraPosTipoStatus>(i)) + ", ";
        GravarLog(linha);
    }
    return status;
}

std::string TOvraPosPrinter::LerInfoImpressora() {
    GravarLog("LerInfoImpressora");
    bool eraAtivo = fpAtivo;
    // Throws before the counter changes, so nothing needs to be undone.
    if (!PodeLerDaPorta())
        throw EPosPrinterException("Leitura de Informações não disponível na porta: " +
                                   DeviceTypeName(fpDevice->DeviceType()));
    std::string info;
    ++fpDialogos;
    auto restaurar = [&] {
        --fpDialogos;
        SetAtivo(eraAtivo);
        if (fpDialogos == 0)
            FecharPortaControlada();
    };
    try {
        Ativar();
        if (!fpDevice->Ativo())
            fpDevice->Ativar();
        info = fpPosPrinter->LerInfo();
    } catch (...) {
        // An error while restoring is dropped so the read's own error reaches the caller.
        try {
            restaurar();
        } catch (...) {
        }
        throw;
    }
    if (!info.empty())
        GravarLog("   " + info, true);
    restaurar();
    return info;
}

std::string TOvraPosPrinter::TxRx(const std::string& ACmd, int BytesToRead, int ATimeOut,
                                  bool WaitForTerminator) {
    TOvraDevice& dev = *fpDevice;
    // Input waiting from before is cleared, so the answer read is the one to this command.
    dev.Limpar();
    if (Registrando())
        GravarLog("TX -> " + ACmd, true);
    int tempo = ATimeOut;
    // A timeout of 0 or less takes the device's own, at least 1500 ms on TCP. The device's timeout
    // and byte interval are changed for this call only and restored even when it throws.
    if (tempo <= 0) {
        tempo = dev.TimeOutMilissegundos();
        if (dev.IsTCPPort())
            tempo = std::max(tempo, 1500);
    }
    int tempoAnterior = dev.TimeOutMilissegundos();
    int intervaloAnterior = dev.SendBytesInterval();
    auto restaurar = [&] {
        dev.SetTimeOutMilissegundos(tempoAnterior);
        dev.SetSendBytesInterval(intervaloAnterior);
    };
    std::string resposta;
    try {
        dev.SetTimeOutMilissegundos(tempo);
        if (!ACmd.empty()) {
            // An interval of 0 sends the command in one go, with no pause between bytes.
            dev.SetSendBytesInterval(0);
            dev.EnviaString(ACmd);
            platform::CurrentClock().Dormir(kEsperaTxRxMs);
        }
        // With WaitForTerminator, BytesToRead is the byte that ends the answer, clamped to 0..255,
        // so 13 reads up to a CR. Otherwise it is the number of bytes to read, and a negative
        // count becomes 0.
        if (WaitForTerminator)
            resposta =
                dev.LeString(tempo, 0, std::string(1, static_cast<char>(std::clamp(BytesToRead, 0, 255))));
        else
            resposta = dev.LeString(tempo, std::max(BytesToRead, 0), "");
    } catch (...) {
        restaurar();
        throw;
    }
    restaurar();
    if (Registrando())
        GravarLog("RX <- " + resposta, true);
    return resposta;
}

// Nothing happens when logging is off. A handler that sets tratado takes the text; otherwise it is
// appended to fpArqLOG, when one is set, with a timestamp unless AdicionaTempo is false.
void TOvraPosPrinter::GravarLog(const std::string& AString, bool Traduz, bool AdicionaTempo) {
    if (!Registrando())
        return;
    std::string texto = Traduz ? platform::ToLogText(AString) : AString;
    bool tratado = false;
    if (OnGravarLog)
        OnGravarLog(texto, tratado);
    if (tratado || fpArqLOG.empty())
        return;
    try {
        std::string linha;
        if (AdicionaTempo)
            linha = "-- " + platform::FormatDateTime("dd/mm hh:nn:ss:zzz", platform::Now()) + " - ";
        linha += texto;
        linha += "\r\n";
        platform::AppendFile(fpArqLOG, linha);
    } catch (...) {
        // The log must never be the reason a receipt is not printed.
    }
}

void TOvraPosPrinter::ImprimirTags() {
    GravarLog("ImprimirTags");
    std::vector<std::string> linhas;
    RetornarTags(linhas, true);
    // Reset and centring first. The list is printed between ignorar_tags so its tags come out as
    // text, and the job ends with a full cut.
    linhas.insert(linhas.begin(), "</zera><c><ignorar_tags>");
    linhas.emplace_back("</ignorar_tags>");
    linhas.emplace_back("</corte_total>");
    // Filled at once: a page of 80 lines must not be flushed half-way, inside its own block.
    fpBuffer = std::move(linhas);
    Imprimir("", false, true, true, 1);
}

// A spacing of 0 counts as 60. Each line takes the spacing plus 2: 5 lines at 30 give 5 × 32 =
// 160.
int TOvraPosPrinter::CalcularAlturaTexto(int ALinhas) const {
    int s = fpEspacoEntreLinhas == 0 ? 60 : fpEspacoEntreLinhas;
    return ALinhas * (s + 2);
}

// Divides by the spacing as set plus 2, with no 60 in place of 0. A height of 160 at 30 gives 5; a
// height of 5 at spacing 0 gives 2.5, which rounds to 2.
int TOvraPosPrinter::CalcularLinhasAltura(int AAltura) const {
    // nearbyint rounds halves to even under the default rounding mode.
    return static_cast<int>(std::nearbyint(static_cast<double>(AAltura) / (fpEspacoEntreLinhas + 2)));
}

// Builds the page-mode tags in the order direction, left, top, height, width, spacing, closed by
// </mp_configurar>, such as "<mp_direcao>0</mp_direcao><mp_esquerda>10</mp_esquerda>..." with the
// current line spacing.
std::string TOvraPosPrinter::ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura,
                                                        TOvraPosDirecao ADirecao) const {
    auto tag = [](const std::string& nome, int valor) {
        return "<" + nome + ">" + std::to_string(valor) + "</" + nome + ">";
    };
    return tag("mp_direcao", static_cast<int>(ADirecao)) + tag("mp_esquerda", AEsquerda) +
           tag("mp_topo", ATopo) + tag("mp_altura", AAltura) + tag("mp_largura", ALargura) +
           tag("mp_espaco", fpEspacoEntreLinhas) + "</mp_configurar>";
}
