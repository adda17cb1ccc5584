/*
 * Checks the field helpers. PedidoCampoTEF must pick a field kind from a capture mask and an input
 * type. Masks must convert to an internal form, apply and come off again. Typed amounts must be
 * read as cents, then shown and answered. FiltrarCaractere must accept, refuse or upper-case each
 * key by kind.
 */
#include "app/Campo.h"

#include <gtest/gtest.h>

TEST(Campo, TheKindComesFromTheMaskThenFromTheInputType) {
    struct Caso {
        const char* mascara;
        TOvraTEFAPITiposEntrada entrada;
        TTipoCampo tipo;
        bool somenteLeitura;
    };
    // Any mask makes the field an amount even for tedApenasLeitura, which is then not read-only.
    // Only with no mask does the input type choose, and only that read-only case is read-only.
    const Caso casos[] = {
        {"@@@@@@@@@,@@", tedNumerico, tcoCurrency, false},
        {"R$ @", tedTodos, tcoCurrency, false},
        {"@.@@@,@@", tedApenasLeitura, tcoCurrency, false},
        {"@@@@,@@", tedNumerico, tcoDecimal, false},
        {"", tedNumerico, tcoNumeric, false},
        {"", tedAlfabetico, tcoAlfa, false},
        {"", tedAlfaNum, tcoAlfaNum, false},
        {"", tedTodos, tcoString, false},
        {"", tedApenasLeitura, tcoString, true},
    };
    for (const auto& c : casos) {
        TOvraTEFAPIDefinicaoCampo d;
        d.MascaraDeCaptura = c.mascara;
        d.TipoDeEntrada = c.entrada;
        const TPedidoCampo p = PedidoCampoTEF(d);
        EXPECT_EQ(p.Tipo, c.tipo) << c.mascara << " " << c.entrada;
        EXPECT_EQ(p.SomenteLeitura, c.somenteLeitura) << c.mascara << " " << c.entrada;
        // No kind, in any case here, shows the back option.
        EXPECT_FALSE(p.ExibirVoltar);
    }
}

TEST(Campo, MasksAreRemovedAndAppliedAgain) {
    // Each '@' placeholder becomes '*'; literals such as '/' stay.
    const std::string m = MascaraInterna("@@/@@");
    EXPECT_EQ(m, "**/**");
    EXPECT_EQ(AplicarMascara("1234", m), "12/34");
    EXPECT_EQ(AplicarMascara("123", m), "12/3");
    // Spaces are dropped before the digits fill the mask, and nothing is added after the last
    // digit.
    EXPECT_EQ(AplicarMascara(" 12 ", m), "12");
    EXPECT_EQ(RemoverMascara("12/34", m), "1234");
    EXPECT_EQ(RemoverMascara("123", m), "123") << "a character in a literal's place that differs is kept";
    EXPECT_EQ(RemoverMascara("12/345", m), "1234") << "beyond the mask nothing is kept";
    // Round trip: a partial value loses its mask, takes one more digit and gets the mask back.
    EXPECT_EQ(AplicarMascara(RemoverMascara("12/3", m) + "4", m), "12/34");
}

TEST(Campo, AmountsAreTypedAsCents) {
    struct Caso {
        const char* texto;
        TTipoCampo tipo;
        const char* exibido;
        const char* resposta;
    };
    // Only digits count, as cents: "R$ 5,000" is 5000 cents, shown "R$ 50,00"; "0,007" is 7 cents,
    // "0,07". The answer uses a dot and no grouping.
    const Caso casos[] = {
        {"123456", tcoCurrency, "R$ 1.234,56", "1234.56"},
        {"123456", tcoDecimal, "1234,56", "1234.56"},
        {"R$ 5,000", tcoCurrency, "R$ 50,00", "50.00"},
        {"500", tcoCurrency, "R$ 5,00", "5.00"},
        {"", tcoCurrency, "R$ 0,00", "0.00"},
        {"0,007", tcoDecimal, "0,07", "0.07"},
        {"R$ 1.234.567,89", tcoCurrency, "R$ 1.234.567,89", "1234567.89"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(FormatarValorDigitado(c.texto, c.tipo), c.exibido) << c.texto;
        EXPECT_EQ(RespostaValor(c.exibido), c.resposta) << c.texto;
    }
}

TEST(Campo, TheKeyFilterOfEachKind) {
    EXPECT_EQ(FiltrarCaractere(U'ç', tcoString), U'ç');
    EXPECT_EQ(FiltrarCaractere(U'7', tcoNumeric), U'7');
    EXPECT_EQ(FiltrarCaractere(U'a', tcoNumeric), std::nullopt);
    EXPECT_EQ(FiltrarCaractere(U',', tcoCurrency), std::nullopt);
    // Letters are upper-cased; 'ç' is refused for tcoAlfa while tcoString takes it.
    EXPECT_EQ(FiltrarCaractere(U'b', tcoAlfa), U'B');
    EXPECT_EQ(FiltrarCaractere(U'1', tcoAlfa), std::nullopt);
    EXPECT_EQ(FiltrarCaractere(U'ç', tcoAlfa), std::nullopt);
    EXPECT_EQ(FiltrarCaractere(U'z', tcoAlfaNum), U'Z');
    EXPECT_EQ(FiltrarCaractere(U'9', tcoAlfaNum), U'9');
    EXPECT_EQ(FiltrarCaractere(U'-', tcoAlfaNum), std::nullopt);
}
