// First, alone: the header must compile by itself.
#include "tef/sitef/OvraTEFCliSiTefComum.h"

#include "CliSiTefSimulada.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// A response rebuilt from the fields as the dialogue stores them.
struct Resposta {
    // The response under test; the builder writes into it and hands it back from Pronta.
    TOvraTEFRespCliSiTef resp;
    // Goes through the response's own GravaInformacao, so repeated codes get the same occurrence
    // numbering the dialogue gives them, as the test of repeated fields checks.
    Resposta& Campo(std::int32_t campo, const std::string& valor) {
        resp.GravaInformacao(campo, valor);
        return *this;
    }
    Resposta& Linha(const std::string& linha) {
        // Takes a finished content line: its first seven characters are the key and the value
        // starts at index 10, after " = ", so "899-103 = 10000" stores "10000" under "899-103",
        // with the occurrence chosen by the caller.
        resp.Conteudo().GravaInformacao(linha.substr(0, 7), linha.substr(10));
        return *this;
    }
    // Properties can only be read after ConteudoToProperty has turned the stored lines into them.
    TOvraTEFRespCliSiTef& Pronta() {
        resp.ConteudoToProperty();
        return resp;
    }
};

TEST(OvraTEFRespCliSiTefTest, AReceiptGivesItsLinesAndMakesTheResponseOneToConfirm) {
    Resposta d;
    // The value holds the escapes as text; the CR LF pair that opens it yields the empty first
    // line, so three lines are expected.
    auto& r = d.Linha("121-000 = \\x0D\\x0ALINE 1\\x0ALINE 2").Pronta();
    EXPECT_THAT(r.ImagemComprovante1aVia(), ElementsAre("", "LINE 1", "LINE 2"));
    EXPECT_EQ(r.QtdLinhasComprovante, 3);
    EXPECT_TRUE(r.Confirmar);
    EXPECT_TRUE(r.Sucesso);
}

TEST(OvraTEFRespCliSiTefTest, WithoutNSUAndReceiptItIsNoSuccess) {
    Resposta d;
    // An NSU and a network with no receipt leave the response neither successful nor to be
    // confirmed, though both fields are still read.
    auto& r = d.Campo(134, "123").Campo(156, "REDE").Pronta();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_FALSE(r.Confirmar);
    EXPECT_EQ(r.NSU, "123");
    EXPECT_EQ(r.Rede, "REDE");
}

struct Modalidade {
    const char* valor;
    bool debito, credito, voucher;
    TOvraTEFRespParceladoPor parceladoPor;
    TOvraTEFRespTipoOperacao tipo;
};

TEST(OvraTEFRespCliSiTefTest, Field100GivesTheCardKindAndTheOperation) {
    // Each row pairs a field 100 code with the card kind and operation it should yield; the
    // unrecognised "XXYY" yields no card kind and a cash operation.
    const Modalidade casos[] = {
        {"0200", false, true, false, parcNenhum, opAvista},
        {"0103", true, false, false, parcADM, opParcelado},
        {"0102", true, false, false, parcLoja, opParcelado},
        {"0301", false, false, true, parcNenhum, opPreDatado},
        {"XXYY", false, false, false, parcNenhum, opAvista},
        {"0109", true, false, false, parcNenhum, opOutras},
    };
    for (const auto& c : casos) {
        Resposta d;
        auto& r = d.Campo(100, c.valor).Pronta();
        EXPECT_EQ(r.ModalidadePagto, c.valor);
        // Streaming the code names the row that failed.
        EXPECT_EQ(r.Debito, c.debito) << c.valor;
        EXPECT_EQ(r.Credito, c.credito) << c.valor;
        EXPECT_EQ(r.Voucher, c.voucher) << c.valor;
        EXPECT_EQ(r.ParceladoPor, c.parceladoPor) << c.valor;
        EXPECT_EQ(r.TipoOperacao, c.tipo) << c.valor;
    }
}

TEST(OvraTEFRespCliSiTefTest, RepeatedFieldsAddOccurrencesAndOthersReplace) {
    Resposta r;
    // Each write of field 141 takes the next occurrence from 001, while field 134 stays at 000 and
    // keeps only its last value; 134 is listed first although it was written last.
    r.Campo(141, "A").Campo(141, "B").Campo(141, "C").Campo(134, "1").Campo(134, "2");
    EXPECT_THAT(r.resp.Conteudo().Conteudo(),
                ElementsAre("134-000 = 2", "141-001 = A", "141-002 = B", "141-003 = C"));
}

TEST(OvraTEFRespCliSiTefTest, InstalmentsWithoutTheirFieldsSplitTheTotal) {
    Resposta d;
    // Field 505 asks for three instalments and the content line gives the amount in cents, 10000
    // for 100.00.
    auto& r = d.Campo(105, "20250601120000")
                  .Campo(505, "3")
                  .Campo(140, "01072025") // sequence 0: not read per instalment
                  .Linha("899-103 = 10000")
                  .Pronta();
    ASSERT_EQ(r.Parcelas().Count(), 3);
    const double host = r.DataHoraTransacaoHost.dias;
    // 100.00 split three ways gives 33.33 each, and the last instalment takes the remainder,
    // 100.00 - 66.66 = 33.34.
    const double valores[] = {33.33, 33.33, 33.34};
    for (int p = 0; p < 3; ++p) {
        EXPECT_DOUBLE_EQ(r.Parcelas()[p].Valor, valores[p]) << p;
        // Instalment p falls 30 * (p + 1) days after the host date from field 105, so at 30, 60
        // and 90 days.
        EXPECT_DOUBLE_EQ(r.Parcelas()[p].Vencimento.dias, host + 30.0 * (p + 1)) << p;
    }
}

TEST(OvraTEFRespCliSiTefTest, FieldsThatNeedLogic) {
    Resposta d;
    // Amounts are in cents, so 2000, 500 and 100 read as 20.00, 5.00 and 1.00, and the total
    // traces as 20.00 + 5.00 - 1.00 = 24.00.
    auto& r = d.Campo(29, "whatever")
                  .Campo(29, "True")
                  .Campo(130, "500")
                  .Campo(4029, "100")
                  .Linha("899-103 = 2000")
                  .Campo(613, "123456789012345678901234567890")
                  .Campo(501, "0")
                  .Campo(951, "VISA")
                  .Pronta();
    EXPECT_TRUE(r.Digitado);
    // The approved amount plus the withdrawal, less the discount.
    EXPECT_DOUBLE_EQ(r.ValorTotal, 24.0);
    // Only the first six characters of the thirty in field 613 become the cheque number.
    EXPECT_EQ(r.Cheque, "123456");
    EXPECT_EQ(r.TipoPessoa, 'J');
    EXPECT_EQ(r.NFCeSAT().Bandeira, "VISA");
}

TEST(OvraTEFRespCliSiTefTest, AFieldThatDoesNotParseReadsAsZero) {
    Resposta d;
    // "12x" is rejected whole rather than read as its leading 12; field 133 alone is enough for
    // Sucesso, unlike field 134 in the test without a receipt.
    auto& r = d.Campo(161, "12x").Campo(133, "1").Pronta();
    EXPECT_EQ(r.IdPagamento, 0);
    EXPECT_TRUE(r.Sucesso);
}

TEST(OvraTEFRespCliSiTefTest, BankCorrespondentBillsAreReadPerOccurrence) {
    Resposta d;
    // Fields 600 and 611 are written once and land on the first bill; the two writes of 601 and of
    // 607 become occurrences 1 and 2, one bill each.
    auto& r = d.Campo(600, "01062025")
                  .Campo(601, "1000")
                  .Campo(611, "NSU1")
                  .Campo(607, "1")
                  .Campo(601, "2000")
                  .Campo(607, "2")
                  .Pronta();
    ASSERT_EQ(r.CorrespBancarios().Count(), 2);
    // 1000 cents reads as 10.00.
    EXPECT_DOUBLE_EQ(r.CorrespBancarios()[0].ValorPago, 10.0);
    EXPECT_EQ(r.CorrespBancarios()[0].NSUTransacaoCB, "NSU1");
    EXPECT_DOUBLE_EQ(r.CorrespBancarios()[1].ValorPago, 20.0);
}

TEST(OvraCliSiTefMensagensTest, ResultCodesBecomeMessages) {
    // Zero maps to an empty text, known codes get a fixed text, and other codes get a generic one
    // ending with the code in parentheses, with positive codes reading as a denial by the
    // authoriser.
    const std::pair<std::int32_t, const char*> transacao[] = {
        {0, ""},
        {-2, "Operação cancelada pelo operador"},
        {-40, "Transação negada pelo SiTef"},
        {-99, "Erros detectados internamente pela rotina (-99)"},
        {5, "Negada pelo autorizador (5)"},
    };
    for (const auto& [codigo, texto] : transacao)
        EXPECT_EQ(OvraCliSiTefTraduzirErroTransacao(codigo), texto) << codigo;
    const std::pair<std::int32_t, const char*> configuracao[] = {
        {0, ""},
        {3, "Código de terminal inválido"},
        {4, "Erro ao configurar a CliSiTef (4)"},
    };
    for (const auto& [codigo, texto] : configuracao)
        EXPECT_EQ(OvraCliSiTefTraduzirErroConfiguracao(codigo), texto) << codigo;
    // Values use a dot between thousands and a comma before exactly two decimal places.
    EXPECT_EQ(OvraCliSiTefFormatarValor(1234.5), "1.234,50");
    EXPECT_EQ(OvraCliSiTefFormatarValor(0), "0,00");
}

TEST(OvraTEFCliSiTefAPITest, LoadsFromItsFolderAndAnswersMinusOneWithoutItsEntryPoints) {
    TOvraTEFCliSiTefAPI api;
    api.SetPathDLL(PastaCliSiTef());
    // The library name is the folder joined directly to COvraCliSiTefLibNome, with nothing added
    // between them.
    EXPECT_EQ(api.NomeBiblioteca(), PastaCliSiTef() + COvraCliSiTefLibNome);
    api.SetInicializada(true);
    EXPECT_TRUE(api.Inicializada());
    api.SetInicializada(false);

    TOvraTEFCliSiTefAPI semBiblioteca;
    // An empty function set leaves no entry point to call, so both calls below answer -1.
    semBiblioteca.UsarFuncoes({});
    std::int16_t comando = 0, minimo = 0, maximo = 0;
    std::int32_t tipo = 0;
    char buffer[4] = {};
    EXPECT_EQ(semBiblioteca.ContinuaFuncaoSiTefInterativo(comando, tipo, minimo, maximo, buffer, 4, 0), -1);
    EXPECT_EQ(semBiblioteca.EscreveMensagemPermanentePinPad("X"), -1);
}

TEST(OvraTEFCliSiTefAPITest, ALibraryLackingAnEntryPointIsNotKept) {
    TOvraTEFCliSiTefAPI api;
    api.SetPathDLL(PastaCliSiTef("sem-obrigatoria"));
    // Loading stops with EOvraTEFErro naming the missing entry point and the library; the API
    // stays uninitialised but keeps its library name.
    EXPECT_THROW_MSG(api.SetInicializada(true), EOvraTEFErro,
                     std::string("Erro ao carregar a função:ValidaCampoCodigoEmBarras de: ") +
                         COvraCliSiTefLibNome);
    EXPECT_FALSE(api.Inicializada());
    EXPECT_EQ(api.NomeBiblioteca(), PastaCliSiTef("sem-obrigatoria") + COvraCliSiTefLibNome);
}

} // namespace
