// First, alone: the header must compile by itself.
#include "tef/OvraTEFMapeamento.h"

#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Maiusculas(const TOvraInformacao& info) {
    std::string texto = info.AsString();
    for (char& c : texto)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return texto;
}

// Every kind of row a driver writes: TOvraInformacao's readers and one of its own, into members of
// every type and, through a setter, into a part of the response; one line that fills two fields.
constexpr TOvraTEFCampoResp Campos[] = {
    {10, Maiusculas, &TOvraTEFResp::NSU},
    {11, &TOvraInformacao::AsFloat, &TOvraTEFResp::ValorTotal},
    {12, &TOvraInformacao::AsInteger, &TOvraTEFResp::QtdParcelas},
    {13, &TOvraInformacao::AsInt64, &TOvraTEFResp::NumeroLoteTransacao},
    {14, &TOvraInformacao::AsTimeStampSQL, &TOvraTEFResp::DataHoraTransacaoHost},
    {15, &TOvraInformacao::AsBoolean, &TOvraTEFResp::Confirmar},
    {16, Maiusculas, &TOvraTEFResp::NomeAdministradora},
    {16, &TOvraInformacao::AsString, [](TOvraTEFResp& r, const std::string& v) { r.NFCeSAT().Bandeira = v; }},
};

TEST(OvraTEFMapeamento, EachRowFillsItsFieldReadItsWay) {
    TOvraTEFResp resp;
    TOvraTEFArquivo& conteudo = resp.Conteudo();
    conteudo.GravaInformacao(10, 0, "nsu77");
    conteudo.GravaInformacao(11, 0, "1999");
    conteudo.GravaInformacao(12, 0, "3");
    conteudo.GravaInformacao(13, 0, "123456789012");
    conteudo.GravaInformacao(14, 0, "20260510143000");
    conteudo.GravaInformacao(15, 0, "1");
    conteudo.GravaInformacao(16, 0, "Visa");
    conteudo.GravaInformacao(17, 0, "sem linha na tabela");

    std::vector<std::int32_t> semLinha;
    for (int i = 0; i < conteudo.Count(); ++i) {
        const TOvraTEFLinha& linha = conteudo.Linha(i);
        if (!OvraTEFAplicarCampos(Campos, resp, linha))
            semLinha.push_back(linha.Identificacao());
    }

    EXPECT_EQ(resp.NSU, "NSU77");
    EXPECT_DOUBLE_EQ(resp.ValorTotal, 19.99);
    EXPECT_EQ(resp.QtdParcelas, 3);
    EXPECT_EQ(resp.NumeroLoteTransacao, 123456789012);
    EXPECT_EQ(resp.DataHoraTransacaoHost, platform::EncodeDateTime(2026, 5, 10, 14, 30, 0).value());
    EXPECT_TRUE(resp.Confirmar);
    EXPECT_EQ(resp.NomeAdministradora, "VISA");
    EXPECT_EQ(resp.NFCeSAT().Bandeira, "Visa");
    EXPECT_EQ(semLinha, (std::vector<std::int32_t>{17}));
}

} // namespace
