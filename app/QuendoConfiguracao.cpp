#include "QuendoConfiguracao.h"

#include "ArquivoIni.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "posprinter/OvraPosPrinter.h"

namespace {

int Indice(const platform::IniFile& ini, const char* secao, const char* chave, int padrao, int quantos) {
    const std::int32_t v = ini.ReadInteger(secao, chave, padrao);
    return v >= 0 && v < quantos ? v : -1;
}

} // namespace

std::string NomeArquivoConfiguracao(std::string_view pasta) {
    return platform::IncludeTrailingPathDelimiter(pasta) + "Quendo.ini";
}

void LerConfiguracao(const std::string& arquivo, TQuendoConfiguracao& cfg) {
    const platform::IniFile ini = AbrirIni(arquivo, "de configuração");
    cfg.GP = Indice(ini, "TEF", "GP", 0, kQuantidadeTiposTEF);
    cfg.QRCode = Indice(ini, "TEF", "QRCode", 1, static_cast<int>(kOpcoesQRCode.size()));
    cfg.Log = ini.ReadString("TEF", "Log", "quendo.log");
    cfg.ImpressaoViaCliente =
        Indice(ini, "TEF", "ImpressaoViaCliente", 0, static_cast<int>(kOpcoesViaCliente.size()));
    cfg.TransacaoPendente =
        Indice(ini, "TEF", "TransacaoPendente", 0, static_cast<int>(kOpcoesTransacaoPendente.size()));
    cfg.TransacaoPendenteInicializacao = Indice(ini, "TEF", "TransacaoPendenteInicializacao", 1,
                                                static_cast<int>(kOpcoesPendenteInicializacao.size()));
    cfg.AutoAtendimento = ini.ReadBool("TEF", "AutoAtendimento", false);
    cfg.ImprimirViaReduzida = ini.ReadBool("TEF", "ImprimirViaReduzida", false);
    cfg.ConfirmarAutomaticamente = ini.ReadBool("TEF", "ConfirmarAutomaticamente", true);
    cfg.SuportaDesconto = ini.ReadBool("TEF", "SuportaDesconto", false);
    cfg.SuportaSaque = ini.ReadBool("TEF", "SuportaSaque", false);
    cfg.SwHouseRazaoSocial = kSwHouseRazaoSocial;
    cfg.SwHouseCNPJ = kSwHouseCNPJ;
    cfg.AplicacaoNome = kAplicacaoNome;
    cfg.AplicacaoVersao = kAplicacaoVersao;
    cfg.EstabelecimentoRazaoSocial =
        ini.ReadString("Estabelecimento", "RazaoSocial", cfg.EstabelecimentoRazaoSocial);
    cfg.EstabelecimentoCNPJ = ini.ReadString("Estabelecimento", "CNPJ", cfg.EstabelecimentoCNPJ);
    cfg.PosPrinterModelo = Indice(ini, "PosPrinter", "Modelo", 1, kModelosPosPrinter);
    cfg.PosPrinterPorta = ini.ReadString("PosPrinter", "Porta", cfg.PosPrinterPorta);
    cfg.PaginaDeCodigo = Indice(ini, "PosPrinter", "PaginaDeCodigo", 2, kPaginasCodigo);
    cfg.ParamsString = ini.ReadString("PosPrinter", "ParamsString", "");
    cfg.Colunas = ini.ReadInteger("PosPrinter", "Colunas", 40);
    cfg.EspacoLinhas = ini.ReadInteger("PosPrinter", "EspacoLinhas", cfg.EspacoLinhas);
    cfg.LinhasEntreCupons = ini.ReadInteger("PosPrinter", "LinhasEntreCupons", cfg.LinhasEntreCupons);
    cfg.ExibirRastro = ini.ReadBool("Quendo", "ExibirRastro", true);
    cfg.Desassistido = ini.ReadBool("Quendo", "Desassistido", false);
}

void GravarConfiguracao(const std::string& arquivo, const TQuendoConfiguracao& cfg) {
    // Unknown keys survive, so an oversized file is refused here too rather than replaced.
    platform::IniFile ini = AbrirIni(arquivo, "de configuração");
    platform::IniFile::Lote lote(ini);
    ini.WriteInteger("TEF", "GP", cfg.GP);
    ini.WriteInteger("TEF", "QRCode", cfg.QRCode);
    ini.WriteString("TEF", "Log", cfg.Log);
    ini.WriteInteger("TEF", "ImpressaoViaCliente", cfg.ImpressaoViaCliente);
    ini.WriteInteger("TEF", "TransacaoPendente", cfg.TransacaoPendente);
    ini.WriteInteger("TEF", "TransacaoPendenteInicializacao", cfg.TransacaoPendenteInicializacao);
    ini.WriteBool("TEF", "AutoAtendimento", cfg.AutoAtendimento);
    ini.WriteBool("TEF", "ImprimirViaReduzida", cfg.ImprimirViaReduzida);
    ini.WriteBool("TEF", "ConfirmarAutomaticamente", cfg.ConfirmarAutomaticamente);
    ini.WriteBool("TEF", "SuportaDesconto", cfg.SuportaDesconto);
    ini.WriteBool("TEF", "SuportaSaque", cfg.SuportaSaque);
    ini.WriteString("SwHouse", "RazaoSocial", cfg.SwHouseRazaoSocial);
    ini.WriteString("SwHouse", "CNPJ", cfg.SwHouseCNPJ);
    ini.WriteString("Aplicacao", "Nome", cfg.AplicacaoNome);
    ini.WriteString("Aplicacao", "Versao", cfg.AplicacaoVersao);
    ini.WriteString("Estabelecimento", "RazaoSocial", cfg.EstabelecimentoRazaoSocial);
    ini.WriteString("Estabelecimento", "CNPJ", cfg.EstabelecimentoCNPJ);
    ini.WriteInteger("PosPrinter", "Modelo", cfg.PosPrinterModelo);
    ini.WriteString("PosPrinter", "Porta", cfg.PosPrinterPorta);
    ini.WriteInteger("PosPrinter", "PaginaDeCodigo", cfg.PaginaDeCodigo);
    ini.WriteString("PosPrinter", "ParamsString", cfg.ParamsString);
    ini.WriteInteger("PosPrinter", "Colunas", cfg.Colunas);
    ini.WriteInteger("PosPrinter", "EspacoLinhas", cfg.EspacoLinhas);
    ini.WriteInteger("PosPrinter", "LinhasEntreCupons", cfg.LinhasEntreCupons);
    ini.WriteBool("Quendo", "ExibirRastro", cfg.ExibirRastro);
    ini.WriteBool("Quendo", "Desassistido", cfg.Desassistido);
    lote.Concluir();
}

namespace {

// A whole number in the environment variable: its truth; else the key's.
bool PeloAmbiente(const char* variavel, bool chave) {
    if (const auto v = platform::GetEnv(variavel))
        if (const auto n = platform::ParseInt32(platform::Trim(*v)))
            return *n != 0;
    return chave;
}

} // namespace

bool RastroAtivo(const TQuendoConfiguracao& cfg) {
    // No one would press OK: an unattended run's trace goes to standard error.
    return PeloAmbiente(kVariavelRastro, cfg.ExibirRastro) && !ExecucaoDesassistida(cfg);
}

bool ExecucaoDesassistida(const TQuendoConfiguracao& cfg) {
    return PeloAmbiente(kVariavelDesassistido, cfg.Desassistido);
}
