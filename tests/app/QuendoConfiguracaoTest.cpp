/*
 * Tests reading and writing the INI configuration into TQuendoConfiguracao. They cover the
 * defaults when no file exists, a save and reload in which the software-house and application
 * fields come back as fixed values, the exact bytes of a full file, how out-of-range indices and
 * missing keys are read, the trace environment variable's override and the refusal of an oversized
 * file. EnvTemporaria sets or removes a variable for one scope and then restores its earlier
 * state.
 */
#include "app/QuendoConfiguracao.h"

#include "app/ArquivoIni.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Scoped environment variable: the constructor applies the value, and the destructor puts back
// whatever was there before.
class EnvTemporaria {
public:
    // The old value is read in the initializer, before any change; a nullopt valor removes the
    // variable.
    EnvTemporaria(std::string nome, const std::optional<std::string>& valor)
        : fNome(std::move(nome)), fAnterior(platform::GetEnv(fNome)) {
        if (valor)
            platform::SetEnv(fNome, *valor);
        else
            platform::UnsetEnv(fNome);
    }
    // Restores the captured value, or removes the variable if it had none.
    ~EnvTemporaria() {
        if (fAnterior)
            platform::SetEnv(fNome, *fAnterior);
        else
            platform::UnsetEnv(fNome);
    }

private:
    std::string fNome;
    std::optional<std::string> fAnterior;
};

} // namespace

// Reading from a path with no file leaves every setting at its default and creates nothing.
TEST(QuendoConfiguracao, AFreshStartWithoutAFileReadsTheDocumentedDefaults) {
    testsupport::TempDir pasta;
    TQuendoConfiguracao cfg;
    LerConfiguracao(NomeArquivoConfiguracao(pasta.path()), cfg);
    EXPECT_EQ(cfg, TQuendoConfiguracao{});
    EXPECT_EQ(cfg.GP, 0); // tefApiNenhum
    // The defaults are checked as the text of the option they select in each option table.
    EXPECT_EQ(kOpcoesQRCode[cfg.QRCode], std::string("Auto"));
    EXPECT_EQ(cfg.Log, "quendo.log");
    EXPECT_EQ(kOpcoesViaCliente[cfg.ImpressaoViaCliente], std::string("Imprimir via ESCPOS"));
    EXPECT_EQ(kOpcoesTransacaoPendente[cfg.TransacaoPendente], std::string("Confirmar"));
    EXPECT_EQ(kOpcoesPendenteInicializacao[cfg.TransacaoPendenteInicializacao],
              std::string("Processar Pendentes"));
    EXPECT_TRUE(cfg.ConfirmarAutomaticamente);
    EXPECT_EQ(cfg.PosPrinterModelo, 1); // ppEscPosEpson
    EXPECT_EQ(cfg.PaginaDeCodigo, 2);   // pc850
    EXPECT_EQ(cfg.Colunas, 40);
    EXPECT_EQ(cfg.EstabelecimentoRazaoSocial, "PROJETO OVRA");
    EXPECT_TRUE(cfg.ExibirRastro);
    EXPECT_FALSE(platform::FileExists(NomeArquivoConfiguracao(pasta.path()))) << "reading creates no file";
}

// A save keeps sections and keys the program does not know. On reading back, the software-house
// and application fields take fixed values whatever the file holds.
TEST(QuendoConfiguracao, SavedValuesReadBackExceptTheSoftwareHouseAndTheUnknownKeysSurvive) {
    testsupport::TempDir pasta;
    const std::string arquivo = NomeArquivoConfiguracao(pasta.path());
    {
        platform::IniFile ini(arquivo);
        ini.WriteString("TEF", "Futuro", "fica");
        ini.WriteString("Outra", "Chave", "também");
    }
    TQuendoConfiguracao gravada;
    gravada.GP = 1;
    gravada.QRCode = 4;
    gravada.Log = "C:\\logs\\tef ç.log";
    gravada.ImpressaoViaCliente = 2;
    gravada.TransacaoPendente = 2;
    gravada.TransacaoPendenteInicializacao = 0;
    gravada.AutoAtendimento = gravada.ImprimirViaReduzida = gravada.SuportaDesconto = gravada.SuportaSaque =
        true;
    gravada.ConfirmarAutomaticamente = false;
    gravada.SwHouseRazaoSocial = "Outra Casa";
    gravada.SwHouseCNPJ = "1";
    gravada.AplicacaoNome = "X";
    gravada.AplicacaoVersao = "9";
    gravada.EstabelecimentoRazaoSocial = "Padaria São João";
    gravada.EstabelecimentoCNPJ = "11222333000181";
    gravada.PosPrinterModelo = 13;
    gravada.PosPrinterPorta = "TCP:10.0.0.5:9100";
    gravada.PaginaDeCodigo = 6;
    gravada.ParamsString = "BAUD=9600";
    gravada.Colunas = 48;
    gravada.EspacoLinhas = 30;
    gravada.LinhasEntreCupons = 7;
    gravada.ExibirRastro = false;
    GravarConfiguracao(arquivo, gravada);

    TQuendoConfiguracao lida;
    LerConfiguracao(arquivo, lida);
    // The expected result equals what was saved, except the four fields the reader fills from
    // constants.
    TQuendoConfiguracao esperada = gravada;
    esperada.SwHouseRazaoSocial = "Brelvo Sistemas";
    esperada.SwHouseCNPJ = kSwHouseCNPJ;
    esperada.AplicacaoNome = "Brelvo TEF";
    esperada.AplicacaoVersao = "1.1";
    EXPECT_EQ(lida, esperada);

    const platform::IniFile ini(arquivo);
    EXPECT_EQ(ini.ReadString("TEF", "Futuro", ""), "fica");
    EXPECT_EQ(ini.ReadString("Outra", "Chave", ""), "também");
    // The name written for the software house stays in the file even though reading ignores it.
    EXPECT_EQ(ini.ReadString("SwHouse", "RazaoSocial", ""), "Outra Casa") << "written, never read";
    // Booleans are written as "0" and "1".
    EXPECT_EQ(ini.ReadString("TEF", "ConfirmarAutomaticamente", ""), "0");
    EXPECT_EQ(ini.ReadString("TEF", "SuportaSaque", ""), "1");
}

// Every key as a save from nothing lays it out: the sections, names and order, the value formats
// (whole numbers, "1"/"0"), Windows-1252 text, CR LF and a blank line between sections. Stored files
// and callers rely on these bytes.
constexpr char kIniCompleto[] = "[TEF]\r\n"
                                "GP=2\r\n"
                                "QRCode=4\r\n"
                                "Log=C:\\logs\\tef.log\r\n"
                                "ImpressaoViaCliente=1\r\n"
                                "TransacaoPendente=2\r\n"
                                "TransacaoPendenteInicializacao=0\r\n"
                                "AutoAtendimento=1\r\n"
                                "ImprimirViaReduzida=1\r\n"
                                "ConfirmarAutomaticamente=0\r\n"
                                "SuportaDesconto=1\r\n"
                                "SuportaSaque=1\r\n"
                                "\r\n"
                                "[SwHouse]\r\n"
                                "RazaoSocial=Brelvo Sistemas\r\n"
                                "CNPJ=11222333000181\r\n"
                                "\r\n"
                                "[Aplicacao]\r\n"
                                "Nome=Brelvo TEF\r\n"
                                "Versao=1.1\r\n"
                                "\r\n"
                                "[Estabelecimento]\r\n"
                                "RazaoSocial=Padaria S\xE3o Jo\xE3o\r\n"
                                "CNPJ=12345678000195\r\n"
                                "\r\n"
                                "[PosPrinter]\r\n"
                                "Modelo=13\r\n"
                                "Porta=TCP:10.0.0.5:9100\r\n"
                                "PaginaDeCodigo=6\r\n"
                                "ParamsString=BAUD=9600\r\n"
                                "Colunas=48\r\n"
                                "EspacoLinhas=30\r\n"
                                "LinhasEntreCupons=7\r\n"
                                "\r\n"
                                "[Quendo]\r\n"
                                "ExibirRastro=0\r\n"
                                "Desassistido=1\r\n";

// Every key lands in its own setting. Saving over the file and saving to a new path both reproduce
// the original bytes, so the output does not depend on an existing layout.
TEST(QuendoConfiguracao, AFileWithEveryKeyReadsIntoItsSettingAndIsWrittenBackByteForByte) {
    testsupport::TempDir pasta;
    const std::string arquivo = NomeArquivoConfiguracao(pasta.path());
    platform::WriteFileDurable(arquivo, kIniCompleto);
    TQuendoConfiguracao lida;
    LerConfiguracao(arquivo, lida);

    // Each key lands in its own setting, every one away from its default.
    TQuendoConfiguracao esperada;
    esperada.GP = 2;
    esperada.QRCode = 4;
    esperada.Log = "C:\\logs\\tef.log";
    esperada.ImpressaoViaCliente = 1;
    esperada.TransacaoPendente = 2;
    esperada.TransacaoPendenteInicializacao = 0;
    esperada.AutoAtendimento = esperada.ImprimirViaReduzida = esperada.SuportaDesconto =
        esperada.SuportaSaque = true;
    esperada.ConfirmarAutomaticamente = false;
    // The file holds this name as Windows-1252 bytes, so equality shows the reader converts the
    // text.
    esperada.EstabelecimentoRazaoSocial = "Padaria São João";
    esperada.EstabelecimentoCNPJ = "12345678000195";
    esperada.PosPrinterModelo = 13;
    esperada.PosPrinterPorta = "TCP:10.0.0.5:9100";
    esperada.PaginaDeCodigo = 6;
    esperada.ParamsString = "BAUD=9600";
    esperada.Colunas = 48;
    esperada.EspacoLinhas = 30;
    esperada.LinhasEntreCupons = 7;
    esperada.ExibirRastro = false;
    esperada.Desassistido = true;
    EXPECT_EQ(lida, esperada);

    GravarConfiguracao(arquivo, lida);
    EXPECT_EQ(platform::ReadFile(arquivo), kIniCompleto) << "saved over itself";
    const std::string nova = pasta.file("Nova.ini");
    GravarConfiguracao(nova, lida);
    EXPECT_EQ(platform::ReadFile(nova), kIniCompleto) << "saved where there was no file";
}

// Indices outside their option table (GP 3, QRCode -2, Modelo 14) read as -1, while 6 is a valid
// code page. Any non-zero integer reads as true.
TEST(QuendoConfiguracao, OutOfRangeIndicesSelectNothingAndMissingKeysKeepTheBoxesText) {
    testsupport::TempDir pasta;
    const std::string arquivo = NomeArquivoConfiguracao(pasta.path());
    {
        platform::IniFile ini(arquivo);
        ini.WriteString("TEF", "GP", "3");
        ini.WriteString("TEF", "QRCode", "-2");
        ini.WriteString("PosPrinter", "Modelo", "14");
        ini.WriteString("PosPrinter", "PaginaDeCodigo", "6");
        ini.WriteString("TEF", "AutoAtendimento", "7"); // any integer other than 0 is true
    }
    TQuendoConfiguracao cfg;
    // These preset values stand for what the screen already shows; with no key in the file they
    // stay as they are.
    cfg.EstabelecimentoRazaoSocial = "O que a tela mostra";
    cfg.PosPrinterPorta = "/dev/ttyS0";
    cfg.LinhasEntreCupons = 3;
    LerConfiguracao(arquivo, cfg);
    EXPECT_EQ(cfg.GP, -1);
    EXPECT_EQ(cfg.QRCode, -1);
    EXPECT_EQ(cfg.PosPrinterModelo, -1);
    EXPECT_EQ(cfg.PaginaDeCodigo, 6);
    EXPECT_TRUE(cfg.AutoAtendimento);
    EXPECT_EQ(cfg.EstabelecimentoRazaoSocial, "O que a tela mostra");
    EXPECT_EQ(cfg.PosPrinterPorta, "/dev/ttyS0");
    EXPECT_EQ(cfg.LinhasEntreCupons, 3);
}

// A value in the variable that parses as an integer wins over the key: 0 turns traces off, and any
// other integer, even with spaces around it, turns them on. Without a number, the key decides.
TEST(QuendoConfiguracao, TheEnvironmentVariableOverridesTheTraceKey) {
    struct Caso {
        bool chave;
        std::optional<std::string> variavel;
        bool ativo;
    };
    const Caso casos[] = {
        {true, std::nullopt, true}, {false, std::nullopt, false}, {true, "0", false}, {false, "1", true},
        {false, " 2 ", true},       {true, "não", true}, // not a number: the key rules
    };
    for (const auto& c : casos) {
        // Each case's variable is restored when the loop body ends.
        EnvTemporaria env(kVariavelRastro, c.variavel);
        TQuendoConfiguracao cfg;
        cfg.ExibirRastro = c.chave;
        EXPECT_EQ(RastroAtivo(cfg), c.ativo) << c.chave << " " << c.variavel.value_or("(unset)");
    }
}

// Saving keeps the keys the program does not know, so an oversized file is neither read nor replaced.
TEST(QuendoConfiguracao, AnOversizedFileIsNeitherReadNorReplaced) {
    testsupport::TempDir pasta;
    const std::string arquivo = NomeArquivoConfiguracao(pasta.path());
    // The comment line alone is kTamanhoMaximoIni bytes, so the file is larger than the limit.
    const std::string conteudo = "[TEF]\r\nGP=1\r\n;" + std::string(kTamanhoMaximoIni, 'x');
    platform::WriteFileDurable(arquivo, conteudo);
    TQuendoConfiguracao cfg;
    EXPECT_THROW_MSG(LerConfiguracao(arquivo, cfg), EQuendoArquivoGrande,
                     ::testing::HasSubstr("passa de 1 MiB"));
    // The failed read left the settings untouched.
    EXPECT_EQ(cfg, TQuendoConfiguracao{});
    EXPECT_THROW(GravarConfiguracao(arquivo, cfg), EQuendoArquivoGrande);
    // The refused save left the file byte for byte as it was.
    EXPECT_EQ(platform::ReadFile(arquivo), conteudo);
}
