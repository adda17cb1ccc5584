/*
 * Drives every setting from one constant table: each row gives the section, key, form, reading
 * rule, default, the record member (through a member pointer) and the page control. The record's
 * constructor, LerConfiguracao and GravarConfiguracao each walk that table from top to bottom, so
 * a setting is added with one row. The small builders below only fill the fields that a row's form
 * uses. RastroAtivo and ExecucaoDesassistida put an environment variable over the stored key, and
 * the trace is off whenever the run is unattended.
 */
#include "QuendoConfiguracao.h"

#include "ArquivoIni.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "posprinter/OvraPosPrinter.h"

#include <cstddef>

namespace {

using C = TQuendoConfiguracao;

// Builds a whole-number row: only the int member pointer and the integer default are set, and the
// bool and string pointers stay null, as each form requires.
constexpr TAjusteConfiguracao Inteiro(const char* secao, const char* chave, int C::*membro, int padrao,
                                      TLeituraAjuste leitura, const char* controle) {
    return {.Secao = secao,
            .Chave = chave,
            .Forma = TFormaAjuste::Inteiro,
            .Leitura = leitura,
            .Inteiro = membro,
            .PadraoInteiro = padrao,
            .Controle = controle};
}

// Index rows take no reading rule, so Leitura stays Arquivo. `opcoes` becomes the exclusive upper
// bound: with three items, the file values 0, 1 and 2 are kept and 3 reads as -1.
constexpr TAjusteConfiguracao Indice(const char* secao, const char* chave, int C::*membro, int padrao,
                                     std::size_t opcoes, const char* controle) {
    return {.Secao = secao,
            .Chave = chave,
            .Forma = TFormaAjuste::Indice,
            .Inteiro = membro,
            .PadraoInteiro = padrao,
            .Opcoes = static_cast<int>(opcoes),
            .Controle = controle};
}

// `padrao` is a character pointer. The constructor and LerConfiguracao copy it into the member's
// std::string each time they use it.
constexpr TAjusteConfiguracao Texto(const char* secao, const char* chave, std::string C::*membro,
                                    const char* padrao, TLeituraAjuste leitura, const char* controle) {
    return {.Secao = secao,
            .Chave = chave,
            .Forma = TFormaAjuste::Texto,
            .Leitura = leitura,
            .Texto = membro,
            .PadraoTexto = padrao,
            .Controle = controle};
}

// Logical rows carry no reading rule either: a missing key always falls back to PadraoLogico and
// never to what the record holds.
constexpr TAjusteConfiguracao Logico(const char* secao, const char* chave, bool C::*membro, bool padrao,
                                     const char* controle) {
    return {.Secao = secao,
            .Chave = chave,
            .Forma = TFormaAjuste::Logico,
            .Logico = membro,
            .PadraoLogico = padrao,
            .Controle = controle};
}

// Short names so that each table row reads as section, key, member, default, rule and control.
constexpr auto kArquivo = TLeituraAjuste::Arquivo;
constexpr auto kOuAtual = TLeituraAjuste::OuAtual;
constexpr auto kSoPadrao = TLeituraAjuste::SoPadrao;

// The file's order is this order.
constexpr TAjusteConfiguracao kAjustes[] = {
    Indice("TEF", "GP", &C::GP, 0, kQuantidadeTiposTEF, "cbxGP"),
    Indice("TEF", "QRCode", &C::QRCode, 1, kOpcoesQRCode.size(), "cbxQRCode"),
    Texto("TEF", "Log", &C::Log, "quendo.log", kArquivo, "edLog"),
    Indice("TEF", "ImpressaoViaCliente", &C::ImpressaoViaCliente, 0, kOpcoesViaCliente.size(),
           "cbxImpressaoViaCliente"),
    Indice("TEF", "TransacaoPendente", &C::TransacaoPendente, 0, kOpcoesTransacaoPendente.size(),
           "cbxTransacaoPendente"),
    Indice("TEF", "TransacaoPendenteInicializacao", &C::TransacaoPendenteInicializacao, 1,
           kOpcoesPendenteInicializacao.size(), "cbxTransacaoPendenteInicializacao"),
    Logico("TEF", "AutoAtendimento", &C::AutoAtendimento, false, "cbAutoAtendimento"),
    Logico("TEF", "ImprimirViaReduzida", &C::ImprimirViaReduzida, false, "cbImprimirViaReduzida"),
    Logico("TEF", "ConfirmarAutomaticamente", &C::ConfirmarAutomaticamente, true,
           "cbConfirmarAutomaticamente"),
    Logico("TEF", "SuportaDesconto", &C::SuportaDesconto, false, "cbSuportaDesconto"),
    Logico("TEF", "SuportaSaque", &C::SuportaSaque, false, "cbSuportaSaque"),
    Texto("SwHouse", "RazaoSocial", &C::SwHouseRazaoSocial, kSwHouseRazaoSocial, kSoPadrao, "edRazaoSocial"),
    Texto("SwHouse", "CNPJ", &C::SwHouseCNPJ, kSwHouseCNPJ, kSoPadrao, "edRegistro"),
    Texto("Aplicacao", "Nome", &C::AplicacaoNome, kAplicacaoNome, kSoPadrao, "edAplicacao"),
    Texto("Aplicacao", "Versao", &C::AplicacaoVersao, kAplicacaoVersao, kSoPadrao, "edVersao"),
    Texto("Estabelecimento", "RazaoSocial", &C::EstabelecimentoRazaoSocial, "PROJETO OVRA", kOuAtual,
          "edEstabRazaoSocial"),
    Texto("Estabelecimento", "CNPJ", &C::EstabelecimentoCNPJ, "", kOuAtual, "edEstabCNPJ"),
    Indice("PosPrinter", "Modelo", &C::PosPrinterModelo, 1, kModelosPosPrinter, "cbxModelo"),
    Texto("PosPrinter", "Porta", &C::PosPrinterPorta, "", kOuAtual, "cbxPorta"),
    Indice("PosPrinter", "PaginaDeCodigo", &C::PaginaDeCodigo, 2, kPaginasCodigo, "cbxPagCodigo"),
    // The serial settings are the printer device's; its own dialog edits them.
    Texto("PosPrinter", "ParamsString", &C::ParamsString, "", kArquivo, nullptr),
    Inteiro("PosPrinter", "Colunas", &C::Colunas, 40, kArquivo, "seColunas"),
    Inteiro("PosPrinter", "EspacoLinhas", &C::EspacoLinhas, 0, kOuAtual, "seEspLinhas"),
    Inteiro("PosPrinter", "LinhasEntreCupons", &C::LinhasEntreCupons, 0, kOuAtual, "seLinhasPular"),
    Logico("Quendo", "ExibirRastro", &C::ExibirRastro, true, "cbExibirRastro"),
    // Set by whoever starts the unattended runs, not on the page.
    Logico("Quendo", "Desassistido", &C::Desassistido, false, nullptr),
};

} // namespace

// The span covers the whole table, so its size is the number of settings and its order is the
// file's order.
std::span<const TAjusteConfiguracao> AjustesConfiguracao() {
    return kAjustes;
}

// Every member the table lists is set from its row's default. The struct's int and bool fields
// have no initializers, so this loop is what gives them values.
TQuendoConfiguracao::TQuendoConfiguracao() {
    for (const TAjusteConfiguracao& a : kAjustes) {
        switch (a.Forma) {
        case TFormaAjuste::Inteiro:
        case TFormaAjuste::Indice:
            // Inteiro and Indice rows share the int member pointer, so one branch serves both
            // forms.
            this->*a.Inteiro = a.PadraoInteiro;
            break;
        case TFormaAjuste::Texto:
            this->*a.Texto = a.PadraoTexto;
            break;
        case TFormaAjuste::Logico:
            this->*a.Logico = a.PadraoLogico;
            break;
        }
    }
}

// A folder written without a trailing delimiter gets one before the file name.
std::string NomeArquivoConfiguracao(std::string_view pasta) {
    return platform::IncludeTrailingPathDelimiter(pasta) + "Quendo.ini";
}

void LerConfiguracao(const std::string& arquivo, TQuendoConfiguracao& cfg) {
    // Opened once and read for every row. The object is const, so reading never writes to the
    // file.
    const platform::IniFile ini = AbrirIni(arquivo, "de configuração");
    for (const TAjusteConfiguracao& a : kAjustes) {
        // Only OuAtual rows fall back to what `cfg` already holds. Arquivo rows fall back to the
        // table default, and the Indice and Logico branches never look at this flag.
        const bool atual = a.Leitura == TLeituraAjuste::OuAtual;
        switch (a.Forma) {
        case TFormaAjuste::Inteiro:
            // With EspacoLinhas at 3 in the record and no key in the file, it stays 3, while
            // Colunas (an Arquivo row) goes back to 40.
            cfg.*a.Inteiro = ini.ReadInteger(a.Secao, a.Chave, atual ? cfg.*a.Inteiro : a.PadraoInteiro);
            break;
        case TFormaAjuste::Indice: {
            // The range check runs on the raw value. A stored 7 for the five QRCode items, or any
            // negative number, becomes -1.
            const std::int32_t v = ini.ReadInteger(a.Secao, a.Chave, a.PadraoInteiro);
            cfg.*a.Inteiro = v >= 0 && v < a.Opcoes ? v : -1;
            break;
        }
        case TFormaAjuste::Texto:
            // SoPadrao rows skip the file entirely, so the fixed software-house and application
            // values return even if the file was edited.
            if (a.Leitura == TLeituraAjuste::SoPadrao)
                cfg.*a.Texto = a.PadraoTexto;
            else
                cfg.*a.Texto = ini.ReadString(a.Secao, a.Chave, atual ? cfg.*a.Texto : a.PadraoTexto);
            break;
        case TFormaAjuste::Logico:
            // A missing key reads as the row's default, never as the record's current value.
            cfg.*a.Logico = ini.ReadBool(a.Secao, a.Chave, a.PadraoLogico);
            break;
        }
    }
}

void GravarConfiguracao(const std::string& arquivo, const TQuendoConfiguracao& cfg) {
    // Unknown keys survive, so an oversized file is refused here too rather than replaced.
    platform::IniFile ini = AbrirIni(arquivo, "de configuração");
    // The rows are collected in this batch and committed by Concluir after the loop, which gives
    // the single save that the header describes.
    platform::IniFile::Lote lote(ini);
    for (const TAjusteConfiguracao& a : kAjustes) {
        switch (a.Forma) {
        case TFormaAjuste::Inteiro:
        case TFormaAjuste::Indice:
            // Indices are written as held, so a -1 from reading goes back to the file as -1.
            ini.WriteInteger(a.Secao, a.Chave, cfg.*a.Inteiro);
            break;
        case TFormaAjuste::Texto:
            ini.WriteString(a.Secao, a.Chave, cfg.*a.Texto);
            break;
        case TFormaAjuste::Logico:
            ini.WriteBool(a.Secao, a.Chave, cfg.*a.Logico);
            break;
        }
    }
    lote.Concluir();
}

namespace {

// A whole number in the environment variable: its truth; else the key's.
bool PeloAmbiente(const char* variavel, bool chave) {
    // The value is trimmed before parsing, so " 0 " counts as zero. An unset variable, or text
    // that is not a whole number, falls through to the key.
    if (const auto v = platform::GetEnv(variavel))
        if (const auto n = platform::ParseInt32(platform::Trim(*v)))
            return *n != 0;
    return chave;
}

} // namespace

// With ExibirRastro true, QUENDO_RASTRO unset and QUENDO_DESASSISTIDO=1, the result is false.
bool RastroAtivo(const TQuendoConfiguracao& cfg) {
    // No one would press OK: an unattended run's trace goes to standard error.
    return PeloAmbiente(kVariavelRastro, cfg.ExibirRastro) && !ExecucaoDesassistida(cfg);
}

bool ExecucaoDesassistida(const TQuendoConfiguracao& cfg) {
    return PeloAmbiente(kVariavelDesassistido, cfg.Desassistido);
}
