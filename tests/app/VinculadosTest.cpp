/*
 * Checks the helpers that build what a payment run hands back to its caller. The tested pieces are
 * the pipe-separated result line made from a TEF response, the amount as written in the log copy,
 * the result file that joins that line and the receipt copies with "@_@" markers, which payment
 * codes go through TEF, and which file-name parts are accepted. Each test walks a table of cases
 * and streams the failing case into the assertion message.
 */
#include "app/Vinculados.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Baseline response: an approved credit for `total`. Each case's `ajuste` then changes only what
// it tests, so an expected line differs from the baseline only in those fields.
void Aprovada(TOvraTEFResp& r, double total) {
    r.Sucesso = true;
    r.NSU = "42";
    r.Rede = "REDE";
    r.NFCeSAT().CNPJCredenciadora = "01425787000104";
    r.CodigoAutorizacaoTransacao = "AUT1";
    r.CodigoBandeiraPadrao = "00001";
    r.ValorTotal = total;
    r.Credito = true;
}

// Adjustment for cases that keep the baseline unchanged.
void Nada(TOvraTEFResp&) {}

TEST(Vinculados, TheResultLineCarriesTheAmountsInTheCallersDecimalSeparator) {
    struct Caso {
        const char* nome;
        double total;
        void (*ajuste)(TOvraTEFResp&);
        bool sucesso;
        double valorPagamento;
        char separador;
        const char* linha;
    };
    // The last field is the total minus `valorPagamento`, rounded to cents. For example, 19.98
    // against 19.99 gives -0.01. With a withdrawal that field is 0.
    const Caso casos[] = {
        {"approved, Brazilian", 19.99, Nada, true, 19.99, ',',
         "OK|42|REDE|01425787000104|AUT1|00001|19,99|0|parcNenhum|Credito|0|0|0|0"},
        {"approved, C locale", 19.99, Nada, true, 19.99, '.',
         "OK|42|REDE|01425787000104|AUT1|00001|19.99|0|parcNenhum|Credito|0|0|0|0"},
        // 20.01 - 19.99 is 0.0200000000000031 in doubles: the caller gets cents.
        {"difference in cents", 20.01, Nada, true, 19.99, ',',
         "OK|42|REDE|01425787000104|AUT1|00001|20,01|0|parcNenhum|Credito|0|0|0|0,02"},
        {"less than asked", 19.98, Nada, true, 19.99, '.',
         "OK|42|REDE|01425787000104|AUT1|00001|19.98|0|parcNenhum|Credito|0|0|0|-0.01"},
        {"withdrawal: no difference", 30.01, [](TOvraTEFResp& r) { r.Saque = 10.02; }, true, 19.99, ',',
         "OK|42|REDE|01425787000104|AUT1|00001|30,01|0|parcNenhum|Credito|10,02|0|0|0"},
        {"debit by the store", 19.99,
         [](TOvraTEFResp& r) {
             // These show up as fields 8 to 12, in order: 3 installments, parcLoja, Debito, a
             // withdrawal of 0 and a discount of 1,5. Trailing zeros are dropped, so the discount
             // is not 1,50.
             r.Credito = false;
             r.Debito = true;
             r.QtdParcelas = 3;
             r.ParceladoPor = parcLoja;
             r.Desconto = 1.5;
         },
         true, 19.99, ',', "OK|42|REDE|01425787000104|AUT1|00001|19,99|3|parcLoja|Debito|0|1,5|0|0"},
        {"no amount: six fields", 0, [](TOvraTEFResp& r) { r.Sucesso = false; }, false, 19.99, ',',
         "ERR|42|REDE|01425787000104|AUT1|00001"},
        // The exit code's outcome decides, not the response alone.
        {"outcome refused", 19.99, Nada, false, 19.99, ',',
         "ERR|42|REDE|01425787000104|AUT1|00001|19,99|0|parcNenhum|Credito|0|0|0|0"},
    };
    for (const auto& c : casos) {
        TOvraTEFResp r;
        Aprovada(r, c.total);
        c.ajuste(r);
        // The amounts in the line use the `separador` argument as their decimal mark, whatever the
        // response holds.
        EXPECT_EQ(LinhaResultado(r, c.sucesso, c.valorPagamento, c.separador), c.linha) << c.nome;
    }
}

// The log copy's amount: ",0.00" with the user's decimal mark, the other mark grouping thousands.
TEST(Vinculados, TheLogCopysAmountFollowsTheUsersDecimalSeparator) {
    struct Caso {
        double valor;
        char separador;
        const char* texto;
    };
    // Amounts are rounded to two decimals and grouped by thousands. For example, -1234567.891
    // becomes "-1,234,567.89", with the sign ahead of the grouping. Ten integer digits get three
    // group marks.
    const Caso casos[] = {
        {19.99, '.', "19.99"},
        {19.99, ',', "19,99"},
        {1234.5, '.', "1,234.50"},
        {1234.5, ',', "1.234,50"},
        {0.5, '.', "0.50"},
        {-1234567.891, '.', "-1,234,567.89"},
        {9999999999.99, ',', "9.999.999.999,99"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValorLog(c.valor, c.separador), c.texto) << c.valor << " " << c.separador;
}

TEST(Vinculados, TheResultFileSeparatesTheCopiesWithSingleLineFeeds) {
    // Each receipt line ends in CRLF. An empty list gives an empty text, used here as the second
    // copy.
    const std::string via1 = TextoComprovante({"CLIENTE", "19,99"});
    EXPECT_EQ(via1, "CLIENTE\r\n19,99\r\n");
    // The layout is the result line, then three "@_@" markers, each followed by LF. Each copy is
    // followed by one LF, an empty copy leaves only the marker, and a final CRLF closes the file.
    EXPECT_EQ(ConteudoArquivoResultado("OK|1", via1, TextoComprovante({})),
              "OK|1\n@_@\nCLIENTE\r\n19,99\r\n\n@_@\n\n@_@\n\r\n");
    // With no response at all, the line has the ERR tag and five "?" fields, and both copies are
    // empty.
    EXPECT_EQ(ConteudoArquivoResultado(kLinhaResultadoSemResposta, "", ""),
              "ERR|?|?|?|?|?\n@_@\n\n@_@\n\n@_@\n\r\n");
}

// Only decimal digits are read, by value: "3" counts like "03". A sign, a letter or an empty code
// is refused.
TEST(Vinculados, OnlyCodesTwoToFiveGoThroughTEF) {
    for (const char* c : {"02", "03", "04", "05", "3"})
        EXPECT_TRUE(FormaPagamentoTEF(c)) << c;
    for (const char* c : {"01", "06", "99", "", "x3", "03a", "-3"})
        EXPECT_FALSE(FormaPagamentoTEF(c)) << c;
}

// An accepted part gives an empty text and a refused one gives a reason. The empty part and
// exactly 64 characters pass. Path separators, "..", control characters, NUL, the characters `: |
// * ? < > "` and 65 characters are refused.
TEST(Vinculados, NamePartsThatWouldLeaveTmpAreRefused) {
    for (const std::string& ok : std::initializer_list<std::string>{
             "03", "PEDIDO42", "", "DEMO20261213_041000", "pedido.42", std::string(64, 'a')})
        EXPECT_EQ(ProblemaNomeArquivo(ok), "") << ok;
    for (const std::string& ruim : std::initializer_list<std::string>{
             "..", "../x", "a/b", "a\\b", "x\ny", std::string("a\0b", 3), "a:b", "a|b", "a*", "a?", "<a>",
             "\"a\"", "\x7f", std::string(65, 'a')})
        EXPECT_NE(ProblemaNomeArquivo(ruim), "") << ruim;
    // The name is the folder, "tmp", then "tef_<code>_<id>" plus the extension. A trailing slash
    // on the folder is not doubled, and empty parts leave "tef__".
    EXPECT_EQ(NomeArquivoResultado("/pasta", "03", "P1", ".txt"), "/pasta/tmp/tef_03_P1.txt");
    EXPECT_EQ(NomeArquivoResultado("/pasta/", "", "", ".log"), "/pasta/tmp/tef__.log");
}

} // namespace
