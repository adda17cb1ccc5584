#pragma once

#include "OvraEscPosBytes.h"
#include "OvraTagProcessor.h"
#include "device/OvraDevice.h"
#include "platform/OvraConjunto.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class EPosPrinterException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The ordinals are stored by the application and name USB printers' models: never reorder.
enum TOvraPosPrinterModelo : int {
    ppTexto,
    ppEscPosEpson,
    ppEscBematech,
    ppEscDaruma,
    ppEscVox,
    ppEscDiebold,
    ppEscEpsonP2,
    ppCustomPos,
    ppEscPosStar,
    ppEscZJiang,
    ppEscGPrinter,
    ppEscDatecs,
    ppEscSunmi,
    ppExterno
};
constexpr int kModelosPosPrinter = 14;
// "ppTexto", "ppEscPosEpson"...; empty for an ordinal out of range.
std::string ModeloPosPrinterNome(TOvraPosPrinterModelo AValue);

enum TOvraPosPaginaCodigo : int { pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };
constexpr int kPaginasCodigo = 7;
std::string PaginaCodigoNome(TOvraPosPaginaCodigo AValue);

enum TOvraPosTipoFonte : int {
    ftNormal,
    ftCondensado,
    ftExpandido,
    ftNegrito,
    ftSublinhado,
    ftInvertido,
    ftItalico,
    ftFonteB,
    ftAlturaDupla
};
using TOvraPosFonte = TOvraConjunto<TOvraPosTipoFonte>;

enum TOvraPosTipoAlinhamento : int { alEsquerda, alCentro, alDireita };
enum TOvraPosTipoCorte : int { ctTotal, ctParcial };

enum TOvraPosTipoStatus : int {
    stErro,
    stApenasEscrita,
    stPoucoPapel,
    stSemPapel,
    stGavetaAberta,
    stImprimindo,
    stOffLine,
    stTampaAberta,
    stErroLeitura,
    stSlip,
    stMICR,
    stAguardandoSlip,
    stTOF,
    stBOF
};
using TOvraPosPrinterStatus = TOvraConjunto<TOvraPosTipoStatus>;
std::string TipoStatusNome(TOvraPosTipoStatus AValue);

enum TOvraPosDirecao : int {
    dirEsquerdaParaDireita,
    dirTopoParaBaixo,
    dirDireitaParaEsquerda,
    dirBaixoParaTopo
};

// Command bytes are written as numbers: a "\x1B" escape runs on into the letter after it.
inline std::string Bytes(std::initializer_list<unsigned char> valores) {
    return std::string(valores.begin(), valores.end());
}

struct TOvraECFConfigBarras {
    bool MostrarCodigo = false;
    int LarguraLinha = 0;
    int Altura = 0;
    int Margem = 0;
};

class TOvraConfigQRCode {
public:
    int Tipo() const { return fpTipo; }
    int LarguraModulo() const { return fpLarguraModulo; }
    int ErrorLevel() const { return fpErrorLevel; }
    void SetTipo(int AValue);          // 1..2
    void SetLarguraModulo(int AValue); // 1..16
    void SetErrorLevel(int AValue);    // 0..3

private:
    int fpTipo = 2;
    int fpLarguraModulo = 4;
    int fpErrorLevel = 0;
};

struct TOvraConfigLogo {
    bool IgnorarLogo = false;
    std::uint8_t KeyCode1 = 32;
    std::uint8_t KeyCode2 = 32;
    std::uint8_t FatorX = 1;
    std::uint8_t FatorY = 1;
};

struct TOvraConfigGaveta {
    bool SinalInvertido = false;
    std::uint8_t TempoON = 50;
    std::uint8_t TempoOFF = 200;
};

struct TOvraConfigModoPagina {
    int Largura = 0;
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    TOvraPosDirecao Direcao = dirEsquerdaParaDireita;
    std::uint8_t EspacoEntreLinhas = 0;
};

// The fixed command strings of a printer family, in their documented order. An empty entry sends
// nothing. A dialect starts from its parent's table and changes what differs.
struct TOvraPosComandos {
    std::string Beep;
    std::string AlinhadoCentro;
    std::string AlinhadoDireita;
    std::string AlinhadoEsquerda;
    std::string CorteParcial;
    std::string DesligaAlturaDupla;
    std::string DesligaInvertido;
    std::string DesligaModoPagina;
    std::string EspacoEntreLinhasPadrao;
    std::string ImprimePagina;
    std::string LigaAlturaDupla;
    std::string LigaInvertido;
    std::string FonteNormal;
    std::string LigaCondensado;
    std::string CorteTotal;
    std::string EspacoEntreLinhas;
    std::string LigaExpandido;
    std::string DesligaCondensado;
    std::string DesligaExpandido;
    std::string DesligaItalico;
    std::string DesligaNegrito;
    std::string DesligaSublinhado;
    std::string FonteA;
    std::string FonteB;
    std::string LigaItalico;
    std::string LigaModoPagina;
    std::string LigaNegrito;
    std::string LigaSublinhado;
    std::string PuloDeLinha = Bytes({escpos::controle::LF});
    std::string PuloDePagina = Bytes({escpos::controle::FF});
    std::string Zera;

    void Clear() { *this = {}; }

    // Every entry with its name, in the order above (for logs and for tests of the tables).
    using Campo = std::string TOvraPosComandos::*;
    static const std::array<std::pair<const char*, Campo>, 31>& Campos();
};

struct TOvraPosRazaoColunaFonte {
    double Condensada = 0.75;
    double Expandida = 2.0;
};

class TOvraPosPrinter;
class TOvraPosPrinterHook;

// The command-set base: plain text. A printer family derives from it, fills in its table and
// overrides the operations that take parameters or talk to the printer.
class TOvraPosPrinterClass {
public:
    explicit TOvraPosPrinterClass(TOvraPosPrinter& AOwner);
    virtual ~TOvraPosPrinterClass();
    TOvraPosPrinterClass(const TOvraPosPrinterClass&) = delete;
    TOvraPosPrinterClass& operator=(const TOvraPosPrinterClass&) = delete;

    virtual void AntesDecodificar(std::string& ABinaryString);
    virtual void AdicionarBlocoResposta(const std::string& ConteudoBloco);
    virtual void DepoisDecodificar(std::string& ABinaryString);
    virtual bool TraduzirTag(const std::string& ATag, std::string& TagTraduzida);
    virtual bool TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco,
                                  std::string& BlocoTraduzido);
    virtual std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo);
    virtual std::string ComandoQrCode(const std::string& ACodigo);
    virtual std::string ComandoEspacoEntreLinhas(std::uint8_t Espacos);
    virtual std::string ComandoPaginaCodigo(TOvraPosPaginaCodigo APagCodigo);
    virtual std::string ComandoGaveta(int NumGaveta = 1);
    virtual std::string ComandoInicializa();
    virtual std::string ComandoPuloLinhas(int NLinhas);
    virtual std::string ComandoFonte(TOvraPosTipoFonte TipoFonte, bool Ligar);
    // What "</fn>" sends: the table's FonteNormal unless the family needs more to leave every
    // attribute off.
    virtual std::string ComandoFonteNormal();
    virtual std::string ComandoConfiguraModoPagina();
    virtual std::string ComandoPosicionaModoPagina(int X, int Y);
    virtual std::string ComandoCarregaCheque(bool LerCMC7, int SegundosEspera);
    virtual std::string ComandoEjetarCheque();
    virtual void Configurar();
    virtual void LerStatus(TOvraPosPrinterStatus& AStatus);
    virtual std::string LerInfo();
    virtual std::string ComandoLerCMC7(int SegundosEspera);
    virtual std::string LeituraCheque();
    virtual std::string ComandoLogo();
    // Images and logos from a raster string (see OvraImage.h); nothing where the model has no such
    // command.
    virtual std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight);
    virtual std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight);
    virtual std::string ComandoApagarLogo();
    // A file (any bitmap) or a monochrome BMP stream turned into a raster, then the raster command.
    std::string ComandoImprimirImagemArquivo(const std::string& ArquivoBMP);
    std::string ComandoImprimirImagemStream(const std::string& ABMPStream);
    std::string ComandoGravarLogoArquivo(const std::string& ArquivoBMP);
    std::string ComandoGravarLogoStream(const std::string& ABMPStream);

    TOvraPosComandos Cmd;
    TOvraPosRazaoColunaFonte RazaoColunaFonte;
    std::vector<std::string> TagsNaoSuportadas;
    std::vector<std::string> Info;
    std::string ModeloStr = "Texto";

    TOvraPosPrinter& PosPrinter() const { return *fpPosPrinter; }
    bool TagNaoSuportada(const std::string& ATag) const;

protected:
    // Stores a value under a key when the printer's answer, trimmed and without one leading ":"
    // or "_", says something. An answer with control bytes in it is garbled and stores nothing.
    void AddInfo(const std::string& AChave, const std::string& AResposta);
    void AddInfo(const std::string& AChave, bool AValor);
    // A literal is text, not the flag it would otherwise convert to.
    void AddInfo(const std::string& AChave, const char* AResposta) {
        AddInfo(AChave, std::string(AResposta));
    }
    // The value stored under a key; empty when the printer did not say.
    std::string ValorInfo(const std::string& AChave) const;
    std::string InfoComoTexto() const;

    TOvraPosPrinter* fpPosPrinter;
};

// An image file that should be a receipt logo is never larger than this: a 576-dot-wide picture of
// 24-bit dots over 4 metres of paper. Anything bigger, and anything that is not a regular file (a
// FIFO, a device, a folder), is refused unread, so a path in receipt text never hangs the printer or
// exhausts memory.
constexpr std::size_t kMaxBytesArquivoImagem = std::size_t{8} << 20;

// A bitmap file as a raster string. An empty path gives an empty raster; a missing or unusable file
// raises EPosPrinterException "Arquivo: %s não encontrado"; image errors raise EOvraImage.
std::string ArquivoImagemToRasterStr(const std::string& AArquivo, int& AWidth, int& AHeight);

// The command set chosen by a model; nullptr for ppExterno (the application supplies it) and for an
// ordinal out of range.
std::unique_ptr<TOvraPosPrinterClass> CriarPosPrinterClass(TOvraPosPrinterModelo AModelo,
                                                           TOvraPosPrinter& AOwner);

using TOvraGravarLogEvent = std::function<void(const std::string& ALogLine, bool& Tratado)>;
using TOvraEnviarStringEvent = std::function<void(const std::string& AString, bool& Tratado)>;

// The receipt printer: tag text in, the model's bytes out through the device.
class TOvraPosPrinter {
public:
    TOvraPosPrinter();
    ~TOvraPosPrinter();
    TOvraPosPrinter(const TOvraPosPrinter&) = delete;
    TOvraPosPrinter& operator=(const TOvraPosPrinter&) = delete;

    // Settings.
    TOvraPosPrinterModelo Modelo() const { return fpModelo; }
    void SetModelo(TOvraPosPrinterModelo AValue);
    const std::string& Porta() const { return fpDevice->Porta(); }
    void SetPorta(const std::string& AValue) { fpDevice->SetPorta(AValue); }
    TOvraPosPaginaCodigo PaginaDeCodigo() const { return fpPaginaDeCodigo; }
    void SetPaginaDeCodigo(TOvraPosPaginaCodigo AValue);
    int ColunasFonteNormal() const { return fpColunasFonteNormal; }
    void SetColunasFonteNormal(int AValue) { fpColunasFonteNormal = AValue; }
    std::uint8_t EspacoEntreLinhas() const { return fpEspacoEntreLinhas; }
    void SetEspacoEntreLinhas(int AValue);
    int LinhasEntreCupons() const { return fpLinhasEntreCupons; }
    void SetLinhasEntreCupons(int AValue) { fpLinhasEntreCupons = AValue; }
    bool CortaPapel() const { return fpCortaPapel; }
    void SetCortaPapel(bool AValue) { fpCortaPapel = AValue; }
    TOvraPosTipoCorte TipoCorte() const { return fpTipoCorte; }
    void SetTipoCorte(TOvraPosTipoCorte AValue) { fpTipoCorte = AValue; }
    bool TraduzirTags() const { return fpTagProcessor.TraduzirTags(); }
    void SetTraduzirTags(bool AValue) { fpTagProcessor.SetTraduzirTags(AValue); }
    bool IgnorarTags() const { return fpTagProcessor.IgnorarTags(); }
    void SetIgnorarTags(bool AValue) { fpTagProcessor.SetIgnorarTags(AValue); }
    // Whether "<bmp>" may name a file to print. Off while printing text that came from outside the
    // program (a TEF library's receipt): such text must never make this machine open one of its
    // files, so its images print only from Base64 or from text drawn in 0 and 1.
    bool ImagensDeArquivo() const { return fpImagensDeArquivo; }
    void SetImagensDeArquivo(bool AValue) { fpImagensDeArquivo = AValue; }
    int LinhasBuffer() const { return fpLinhasBuffer; }
    void SetLinhasBuffer(int AValue) { fpLinhasBuffer = AValue; }
    bool ControlePorta() const { return fpControlePorta; }
    void SetControlePorta(bool AValue) { fpControlePorta = AValue; }
    bool VerificarImpressora() const { return fpVerificarImpressora; }
    void SetVerificarImpressora(bool AValue) { fpVerificarImpressora = AValue; }
    const std::string& ArqLOG() const { return fpArqLOG; }
    void SetArqLOG(const std::string& AValue) { fpArqLOG = AValue; }

    TOvraGravarLogEvent OnGravarLog;
    TOvraEnviarStringEvent OnEnviarStringDevice;
    std::function<void()> OnAguardarCheque;

    TOvraECFConfigBarras ConfigBarras;
    TOvraConfigQRCode ConfigQRCode;
    TOvraConfigLogo ConfigLogo;
    TOvraConfigGaveta ConfigGaveta;
    TOvraConfigModoPagina ConfigModoPagina;

    TOvraDevice& Device() { return *fpDevice; }
    TOvraPosPrinterClass* ModeloExterno() const { return fpModeloExterno; }
    // Not owned: the caller keeps it alive while it is attached.
    void SetModeloExterno(TOvraPosPrinterClass* AValue);

    // State.
    bool Ativo() const { return fpAtivo; }
    void SetAtivo(bool AValue);
    bool Inicializada() const { return fpInicializada; }
    TOvraPosFonte FonteStatus() const { return fpFonteStatus; }
    TOvraPosTipoAlinhamento Alinhamento() const { return fpAlinhamento; }
    bool ModoPagina() const { return fpModoPagina; }
    int Colunas() const;
    int ColunasFonteCondensada() const;
    int ColunasFonteExpandida() const;
    int TemGuilhotina();
    int TemCheque();
    int TemAutenticacao();
    int TemMICR();
    const std::vector<std::string>& Buffer() const { return fpBuffer; }
    // Adding a line may print the buffer at once (LinhasBuffer).
    void AdicionarLinhaBuffer(const std::string& ALinha);
    void LimparBuffer() { fpBuffer.clear(); }
    TOvraTagProcessor& TagProcessor() { return fpTagProcessor; }
    const std::vector<std::string>& TagsNaoSuportadas() const { return fpPosPrinter->TagsNaoSuportadas; }
    TOvraPosPrinterClass& PosPrinter() const { return *fpPosPrinter; }
    // The maker's library hook attached at activation of a "DLL" port; nullptr otherwise.
    TOvraPosPrinterHook* Hook() const { return fpHook.get(); }
    std::string LeituraCheque() { return fpPosPrinter->LeituraCheque(); }

    // Operations.
    void Ativar();
    void Desativar();
    void Imprimir(const std::string& AString = "", bool PulaLinha = false, bool DecodificarTags = true,
                  bool CodificarPagina = true, int Copias = 1);
    void ImprimirLinha(const std::string& AString);
    void ImprimirCmd(const std::string& AString);
    void Zerar();
    void Inicializar();
    void Reset();
    void PularLinhas(int NumLinhas = 0);
    void CortarPapel(bool Parcial = false);
    void AbrirGaveta(int NumGaveta = 1);
    TOvraPosPrinterStatus LerStatusImpressora(int Tentativas = 1);
    std::string LerInfoImpressora();
    std::string TxRx(const std::string& ACmd, int BytesToRead = 1, int ATimeOut = 500,
                     bool WaitForTerminator = false);
    void GravarLog(const std::string& AString, bool Traduz = false, bool AdicionaTempo = true);
    bool PodeLerDaPorta() const;
    void RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda = true) const {
        fpTagProcessor.RetornarTags(AStringList, IncluiAjuda);
    }
    void ImprimirTags();
    int CalcularAlturaTexto(int ALinhas) const;
    // Bar-code data cleaned for its tag: what the symbology cannot hold is dropped, fixed-length
    // codes padded, at most 255 bytes. The printer computes any check digit.
    std::string AjustarCodBarras(const std::string& ABarCode, const std::string& ABarCodeTag) const;
    // Images and logos.
    void ImprimirImagemArquivo(const std::string& ArquivoBMP);
    void ImprimirImagemStream(const std::string& ABMPStream);
    void ImprimirImagemRasterStr(const std::string& ARasterStr, int AWidth, int AHeight);
    bool ValidaLogoBmp(const std::string& APathLogo) const;
    void ImprimirLogo(int AKC1 = -1, int AKC2 = -1, int AFatorX = -1, int AFatorY = -1);
    void GravarLogoArquivo(const std::string& ArquivoBMP, int AKC1 = -1, int AKC2 = -1);
    void GravarLogoStream(const std::string& ABMPStream, int AKC1 = -1, int AKC2 = -1);
    void ApagarLogo(int AKC1 = -1, int AKC2 = -1);
    // The printed height in dots of an alphanumeric QR code at error level M.
    int CalcularAlturaQRCodeAlfaNumM(const std::string& QRCodeData) const;
    int CalcularLinhasAltura(int AAltura) const;
    std::string ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura,
                                           TOvraPosDirecao ADirecao) const;

    // The text converted to the printer's code page (UTF-8 in, the page's bytes out).
    std::string CodificarPaginaDeCodigo(const std::string& ATexto) const;
    // Every CR LF, lone CR and lone LF becomes PuloDeLinha, in one pass.
    std::string ConverterQuebrasDeLinha(const std::string& ATexto) const;

private:
    void RegistrarTags();
    void TraduzirTagImpressora(const std::string& ATag, std::string& TagTraduzida);
    void TraduzirTagBlocoImpressora(const std::string& ATag, const std::string& ConteudoBloco,
                                    std::string& BlocoTraduzido);
    // What "<bmp>" prints: ASCII art, a Base64 monochrome BMP or a file path, by its content.
    std::string TraduzirBmp(const std::string& AConteudo);
    std::string AlinharBloco(const std::string& AConteudo, TOvraPosTipoAlinhamento AModo);
    void EnviarStringDevice(std::string AString);
    void FecharPortaControlada();
    void LerCapacidades();
    void VerificarBuffer();
    bool Registrando() const { return OnGravarLog || !fpArqLOG.empty(); }
    void RemoverAtributos(bool ManterFonteB);
    // The maker's library hook follows the device type at every activation.
    void ConfigurarHook();
    void RemoverHook();

    std::unique_ptr<TOvraDevice> fpDevice;
    TOvraTagProcessor fpTagProcessor;
    std::unique_ptr<TOvraPosPrinterClass> fpPosPrinterProprio;
    TOvraPosPrinterClass* fpPosPrinter = nullptr;
    TOvraPosPrinterClass* fpModeloExterno = nullptr;
    TOvraEnviarStringEvent fpOnEnviarStringDeviceAnterior;
    std::unique_ptr<TOvraPosPrinterHook> fpHook;

    TOvraPosPrinterModelo fpModelo = ppTexto;
    TOvraPosPaginaCodigo fpPaginaDeCodigo = pc850;
    int fpColunasFonteNormal = 48;
    std::uint8_t fpEspacoEntreLinhas = 0;
    int fpLinhasEntreCupons = 0;
    bool fpCortaPapel = true;
    TOvraPosTipoCorte fpTipoCorte = ctTotal;
    bool fpImagensDeArquivo = true;
    int fpLinhasBuffer = 0;
    bool fpControlePorta = false;
    bool fpVerificarImpressora = false;
    std::string fpArqLOG;

    bool fpAtivo = false;
    bool fpInicializada = false;
    TOvraPosFonte fpFonteStatus{ftNormal};
    TOvraPosTipoAlinhamento fpAlinhamento = alEsquerda;
    bool fpModoPagina = false;
    int fpTemGuilhotina = -2;
    int fpTemCheque = -2;
    int fpTemAutenticacao = -2;
    int fpTemMICR = -2;
    std::vector<std::string> fpBuffer;
    // Status and identification may nest (the status reader asks for the capabilities): only the
    // outermost closes a port opened for it.
    int fpDialogos = 0;
};
