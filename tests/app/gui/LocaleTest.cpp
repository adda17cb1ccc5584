// Inside a QApplication under pt_BR.UTF-8 (which switches the process to the user's locale), the
// core's files read back what they wrote: nothing parses or writes numbers through the C locale.

#include "app/QuendoConfiguracao.h"
#include "app/uVendaClass.h"
#include "tef/OvraTEFComum.h"
#include "tests/support/TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

// setlocale with nullptr only queries LC_NUMERIC. rfind at position 0 is a prefix test, so any
// pt_BR variant passes, and snprintf writing "1,5" proves the comma separator is in force.
TEST(LocaleBrasileiro, TheProcessRunsUnderTheBrazilianLocale) {
    const char* numerico = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(numerico, nullptr);
    EXPECT_EQ(std::string(numerico).rfind("pt_BR", 0), 0u) << numerico << " (run scripts/setup.sh)";
    char texto[16];
    std::snprintf(texto, sizeof texto, "%.1f", 1.5);
    EXPECT_STREQ(texto, "1,5") << "the C locale functions now write a comma";
}

// Each format must round-trip values whose text holds commas or decimals. These are a log name
// with "1,5", 1234.56 and 0.25 in the sale, and a float plus the literal "19,99" in the TEF file.
// Equal Conteudo after re-reading shows the written bytes come back unchanged.
TEST(LocaleBrasileiro, ConfigurationSaleAndTEFFilesRoundTrip) {
    testsupport::TempDir pasta;
    TQuendoConfiguracao cfg;
    cfg.Colunas = 48;
    cfg.EspacoLinhas = 255;
    cfg.GP = 1;
    cfg.Log = "log 1,5.txt";
    GravarConfiguracao(pasta.file("Quendo.ini"), cfg);
    TQuendoConfiguracao lida;
    LerConfiguracao(pasta.file("Quendo.ini"), lida);
    EXPECT_EQ(lida, cfg);

    TVenda venda(pasta.file("Venda.ini"));
    venda.ValorInicial = platform::Currency::FromDouble(1234.56);
    TPagamento& p = venda.Pagamentos.New();
    p.ValorPago = platform::Currency::FromDouble(1234.56);
    p.Acrescimo = 0.25;
    venda.Gravar();
    TVenda relida(pasta.file("Venda.ini"));
    relida.Ler();
    EXPECT_EQ(relida.ValorInicial, venda.ValorInicial);
    ASSERT_EQ(relida.Pagamentos.Count(), 1u);
    EXPECT_EQ(relida.Pagamentos.Objects(0).ValorPago, p.ValorPago);
    EXPECT_DOUBLE_EQ(relida.Pagamentos.Objects(0).Acrescimo, 0.25);

    TOvraTEFArquivo arquivo;
    TOvraInformacao valor;
    valor.SetAsFloat(1234.56);
    arquivo.GravaInformacao(3, 0, valor);
    arquivo.GravaInformacao(4, 0, "19,99");
    arquivo.GravarArquivo(pasta.file("Ovra_001.tef"));
    TOvraTEFArquivo lido;
    lido.LeArquivo(pasta.file("Ovra_001.tef"));
    EXPECT_DOUBLE_EQ(lido.LeInformacao(3, 0).AsFloat(), 1234.56);
    EXPECT_EQ(lido.LeInformacao(4, 0).AsString(), "19,99");
    EXPECT_EQ(lido.Conteudo(), arquivo.Conteudo());
}
