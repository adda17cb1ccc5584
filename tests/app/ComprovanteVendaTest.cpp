/*
 * Checks how the sale receipt is built and the text helpers it uses: FormatarValor for amounts,
 * ValorDigitado for typed amounts, CentralizarTexto for titles and JustificarColunas for payment
 * lines. The last test builds a sale with three payments and compares the whole receipt, line
 * breaks and print tags included.
 */
#include "app/ComprovanteVenda.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// 0.125 is an exact tie and goes to the even cent; 999.999 rounds up and carries into a new
// thousands group, giving "1.000,00".
TEST(FormatarValor, GroupsThousandsAndRoundsToCentsWhateverTheLocale) {
    const struct {
        double valor;
        const char* texto;
    } casos[] = {
        {0, "0,00"},
        {0.001, "0,00"},
        {1234.5, "1.234,50"},
        {999.999, "1.000,00"},
        {1234567.89, "1.234.567,89"},
        {100000, "100.000,00"},
        {-40, "-40,00"},
        {-1234.5, "-1.234,50"},
        {0.125, "0,12"}, // ties to even
        {0.135, "0,14"},
        {19.99, "19,99"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatarValor(c.valor), c.texto) << c.valor;
}

// Every non-digit is skipped, so "1.234,50" reads as 123450 cents, and a minus sign is lost.
TEST(ValorDigitado, ReadsOnlyTheDigitsAsCents) {
    const struct {
        const char* texto;
        std::int64_t centavos;
    } casos[] = {
        {"", 0},          {"abc", 0},
        {"1", 1},         {"12", 12},
        {"123", 123},     {"1,23", 123},
        {"0,012", 12},    {"1.234,50", 123450},
        {"-40,00", 4000},                                           // the change's sign is dropped
        {"0,001", 1},     {"1234567890123456789", 123456789012345}, // only the first 15 digits count
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValorDigitado(c.texto), Currency::FromCents(c.centavos)) << c.texto;
}

// Width is counted in characters, not bytes. The spare padding favours the right: "AB" at 5 leaves
// 3, one before and two after.
TEST(CentralizarTexto, CentresByCharactersAndCutsWhatDoesNotFit) {
    const struct {
        const char* texto;
        int largura;
        const char* esperado;
    } casos[] = {
        {" COMPROVANTE DE OPERAÇÃO ", 48, "----------- COMPROVANTE DE OPERAÇÃO ------------"},
        {" COMPROVANTE DE OPERAÇÃO ", 40, "------- COMPROVANTE DE OPERAÇÃO --------"},
        {"AB", 5, "-AB--"},
        {"ABC", 3, "ABC"},
        {"ÁÉÍÓÚ", 3, "ÁÉÍ"}, // cut by characters, never inside one
        {"", 4, "----"},
        {"X", 0, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CentralizarTexto(c.texto, c.largura, '-'), c.esperado) << c.texto << " " << c.largura;
}

// Pieces are trimmed and the remaining spaces shared among gaps, the extra going right. "A|B|C|D"
// at 11 has 4 characters, so 7 spaces over 3 gaps give 2, 2, 3. "ABCDEF|GHIJ" at 8 is cut to
// "ABCDEF|G" first, leaving one space.
TEST(JustificarColunas, SpreadsThePiecesOverTheWidth) {
    const struct {
        const char* texto;
        int largura;
        const char* esperado;
    } casos[] = {
        // 34 characters, 2 separators at 48: 8 spaces each.
        {"03 - Cartão de Crédito|100,00|REDE", 48, "03 - Cartão de Crédito        100,00        REDE"},
        // The odd space goes to the rightmost gap.
        {"03 - Cartão de Crédito|60,00|REDE", 40, "03 - Cartão de Crédito    60,00     REDE"},
        // An empty last piece (a cash payment has no network) still takes its gap.
        {"01 - Dinheiro|50,00|", 40, "01 - Dinheiro           50,00           "},
        {"A|B|C|D", 11, "A  B  C   D"},
        {"  A|B  ", 6, "A    B"},
        {"sem separador", 16, "sem separador   "},
        // Cut before the spreading: what lay beyond the width is lost.
        {"ABCDEFGH|IJ", 8, "ABCDEFGH"},
        {"ABCDEF|GHIJ", 8, "ABCDEF G"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(JustificarColunas(c.texto, c.largura, '|'), c.esperado) << c.texto;
    }
}

TEST(ComprovanteVenda, ListsTheSaleAndThePaymentsNotCancelledWithTheChange) {
    TVenda venda("");
    venda.NumOperacao = 7;
    // EncodeDateTime's result is dereferenced, so these values must form a valid date and time.
    venda.DHInicio = *platform::EncodeDateTime(2026, 12, 13, 9, 5, 3, 0);
    venda.ValorInicial = Currency::FromCents(10000);
    venda.TotalDesconto = Currency::FromCents(500);
    venda.TotalAcrescimo = Currency::FromCents(100);
    // Final value: 100,00 - 5,00 + 1,00 = 96,00.
    auto& credito = venda.Pagamentos.New();
    credito.TipoPagamento = "03";
    credito.ValorPago = Currency::FromCents(6000);
    credito.Rede = "REDE";
    auto& cancelado = venda.Pagamentos.New();
    cancelado.TipoPagamento = "04";
    cancelado.ValorPago = Currency::FromCents(9600);
    // The cancelled payment is neither listed nor added to the total paid.
    cancelado.Cancelada = true;
    auto& dinheiro = venda.Pagamentos.New();
    dinheiro.TipoPagamento = "01";
    dinheiro.ValorPago = Currency::FromCents(5000);

    // Total paid 60,00 + 50,00 = 110,00 against 96,00 final, so change is 14,00. Each payment line
    // is laid out as in the JustificarColunas cases at width 40.
    EXPECT_EQ(ComprovanteVenda(venda, 40), "------- COMPROVANTE DE OPERAÇÃO --------\r\n"
                                           "Número: <n>000007</n>\r\n"
                                           "Data/Hora: <n>13/12/2026 09:05:03</n>\r\n"
                                           "</linha_simples>\r\n"
                                           "\r\n"
                                           "Valor Inicial...: <n>100,00</n>\r\n"
                                           "Total Descontos.: <n>5,00</n>\r\n"
                                           "Total Acréscimos: <n>1,00</n>\r\n"
                                           "</linha_simples>\r\n"
                                           "VALOR FINAL.....: <n>96,00</n>\r\n"
                                           "\r\n"
                                           "-------------- Pagamentos --------------\r\n"
                                           "03 - Cartão de Crédito    60,00     REDE\r\n"
                                           "01 - Dinheiro           50,00           \r\n"
                                           "</linha_simples>\r\n"
                                           "Total Pago......: <n>110,00</n>\r\n"
                                           "Troco...........: <n>14,00</n>\r\n"
                                           "</linha_dupla>\r\n"
                                           "</corte>\r\n");

    // Paid exactly: no change line.
    dinheiro.ValorPago = Currency::FromCents(3600);
    // 60,00 + 36,00 equals the 96,00 final value, so the change line is left out.
    EXPECT_EQ(ComprovanteVenda(venda, 40).find("Troco"), std::string::npos);
}

} // namespace
