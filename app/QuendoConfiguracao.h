#pragma once

// The program's settings, kept in "Quendo.ini" in the caller's current folder. The screens mirror
// this record; the action modes and the tests read and write it without any screen.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// What the software-house and application boxes always show after reading: what was saved there
// has no effect on the next run.
inline constexpr const char* kSwHouseRazaoSocial = "Brelvo Sistemas";
inline constexpr const char* kSwHouseCNPJ = "11222333000181";
inline constexpr const char* kAplicacaoNome = "Brelvo TEF";
inline constexpr const char* kAplicacaoVersao = "1.1";

// The items of the combo boxes whose selected position is stored.
inline constexpr std::array<const char*, 5> kOpcoesQRCode = {"Não Suportado", "Auto", "Exibir no PinPad",
                                                             "Exibir na Tela", "Imprimir"};
inline constexpr int kQRCodeImprimir = 4;
inline constexpr std::array<const char*, 3> kOpcoesViaCliente = {"Imprimir via ESCPOS", "Perguntar",
                                                                 "Mandar para a Retaguarda"};
inline constexpr std::array<const char*, 3> kOpcoesTransacaoPendente = {"Confirmar", "Estornar", "Perguntar"};
inline constexpr std::array<const char*, 3> kOpcoesPendenteInicializacao = {
    "Não Fazer nada", "Processar Pendentes", "Cancelar/Estornar"};
inline constexpr int kQuantidadeTiposTEF = 3;

// The environment variable that overrides the trace-box key: "0" turns the boxes off, any other
// whole number turns them on.
inline constexpr const char* kVariavelRastro = "QUENDO_RASTRO";
// The environment variable that overrides the unattended key: "1" (any whole number but 0) for a
// run that no one watches, "0" for one that someone does.
inline constexpr const char* kVariavelDesassistido = "QUENDO_DESASSISTIDO";

// A setting the program cannot use; the message names the setting and the file.
class EQuendoConfiguracao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings. Their defaults, like their keys, are in the table of settings (AjustesConfiguracao):
// a record made anew holds them.
struct TQuendoConfiguracao {
    TQuendoConfiguracao();

    // [TEF] -- indices are positions in their combo boxes; -1 is "nothing selected"
    int GP;
    int QRCode;
    std::string Log;
    int ImpressaoViaCliente;
    int TransacaoPendente;
    int TransacaoPendenteInicializacao;
    bool AutoAtendimento;
    bool ImprimirViaReduzida;
    bool ConfirmarAutomaticamente;
    bool SuportaDesconto;
    bool SuportaSaque;
    // [SwHouse], [Aplicacao]
    std::string SwHouseRazaoSocial;
    std::string SwHouseCNPJ;
    std::string AplicacaoNome;
    std::string AplicacaoVersao;
    // [Estabelecimento]
    std::string EstabelecimentoRazaoSocial;
    std::string EstabelecimentoCNPJ;
    // [PosPrinter]
    int PosPrinterModelo;
    std::string PosPrinterPorta;
    int PaginaDeCodigo;
    std::string ParamsString;
    int Colunas;
    int EspacoLinhas;
    int LinhasEntreCupons;
    // [Quendo] -- a modal OK box at every trace point (the environment variable overrides it)
    bool ExibirRastro;
    // No one at the screen: no box that only informs waits (its text goes to standard error and the
    // log area), no trace box, and a run that could only wait for a person ends instead.
    bool Desassistido;

    bool operator==(const TQuendoConfiguracao&) const = default;
};

// How a setting's value is kept in the file.
enum class TFormaAjuste {
    Inteiro, // a whole number
    Indice,  // a position among `Opcoes` items; outside them it reads as -1, nothing selected
    Texto,
    Logico, // "1" or "0"; any whole number but 0 reads as true
};

// What reading does with a setting.
enum class TLeituraAjuste {
    Arquivo,  // the file's value; a missing key reads as the default
    OuAtual,  // the file's value; a missing key keeps what the record holds (what its control shows)
    SoPadrao, // never read: always the default (the file's value has no effect on the next run)
};

// One setting: where the file keeps it, its default, the record's member and the configuration
// page's control that shows it (its object name; null when the page has none). Exactly one member
// pointer is set, by form: `Inteiro` for Inteiro and Indice.
struct TAjusteConfiguracao {
    const char* Secao = nullptr;
    const char* Chave = nullptr;
    TFormaAjuste Forma = TFormaAjuste::Texto;
    TLeituraAjuste Leitura = TLeituraAjuste::Arquivo;
    int TQuendoConfiguracao::*Inteiro = nullptr;
    bool TQuendoConfiguracao::*Logico = nullptr;
    std::string TQuendoConfiguracao::*Texto = nullptr;
    int PadraoInteiro = 0;
    bool PadraoLogico = false;
    const char* PadraoTexto = "";
    int Opcoes = 0;
    const char* Controle = nullptr;
};

// Every setting once, in the file's order: LerConfiguracao, GravarConfiguracao, the record's defaults
// and the configuration page all go by it.
std::span<const TAjusteConfiguracao> AjustesConfiguracao();

// The file's name in a folder: folder + "Quendo.ini".
std::string NomeArquivoConfiguracao(std::string_view pasta);

// Reads every key into `cfg`. Keys whose default is "the box's current text" (establishment, port,
// line spacing, lines between receipts) keep what `cfg` holds when the file lacks them; the
// software-house and application values are always put back to the fixed ones. An index outside
// its combo box reads as -1. A missing file reads as all defaults; a file that cannot be read, or
// one above kTamanhoMaximoIni bytes (refused unread), is an error.
void LerConfiguracao(const std::string& arquivo, TQuendoConfiguracao& cfg);

// Writes every key, in the documented order, in one durable save; keys the program does not know
// survive.
void GravarConfiguracao(const std::string& arquivo, const TQuendoConfiguracao& cfg);

// Whether trace boxes are shown: the environment variable when it is set to a whole number, else the
// key.
bool RastroAtivo(const TQuendoConfiguracao& cfg);

// Whether no one is at the screen: the environment variable when it is set to a whole number, else
// the key.
bool ExecucaoDesassistida(const TQuendoConfiguracao& cfg);
