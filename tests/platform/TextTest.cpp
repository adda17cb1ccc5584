#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

TEST(Text, LogTextNamesControlBytes) {
    const std::string todos =
        std::string("\0\x01\x02\x03\x05\x06\x08\x09\x0A\x0C\x0D\x11\x15\x1B\x1C\x1D", 16);
    EXPECT_EQ(ToLogText(todos), "[NUL][SOH][STX][ETX][ENQ][ACK][BS][TAB][LF][FF][CR][WAK][NAK][ESC][FS][GS]");
    EXPECT_EQ(ToLogText("A ~\x04\x7F\xC3\xA7"), "A ~[4][127][195][167]");
}

TEST(Text, BinaryEscapeRoundTrip) {
    struct {
        std::string bytes;
        std::string escapado;
    } casos[] = {
        {"linha 1\r\nlinha 2", "linha 1\\x0D\\x0Alinha 2"},
        {std::string("\0\x1F \x7F\x80\xFF", 6), "\\x00\\x1F \x7F\\x80\\xFF"},
        {"sem nada", "sem nada"},
        // The text of an escape comes back as text; a backslash alone, or before anything else, stays.
        {"\\x41 fica", "\\x5Cx41 fica"},
        {"\\x0\\x359", "\\x0\\x5Cx359"},
        {"C:\\xml \\x4 \\", "C:\\xml \\x4 \\"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(EscapeBinary(c.bytes), c.escapado);
        EXPECT_EQ(UnescapeBinary(c.escapado), c.bytes);
    }
}

TEST(Text, UnescapeLeavesBadEscapesAlone) {
    EXPECT_EQ(UnescapeBinary("\\x0d\\x0A"), "\r\n");
    EXPECT_EQ(UnescapeBinary("\\xZZ"), "\\xZZ");
    EXPECT_EQ(UnescapeBinary("fim\\x4"), "fim\\x4");
    EXPECT_EQ(UnescapeBinary("fim\\x"), "fim\\x");
    EXPECT_EQ(UnescapeBinary("\\"), "\\");
    EXPECT_EQ(UnescapeBinary("\\X41"), "\\X41");
}

TEST(Text, IntegersParseOnlyWhenWhole) {
    EXPECT_EQ(ParseInt32("123"), 123);
    EXPECT_EQ(ParseInt32("-7"), -7);
    EXPECT_EQ(ParseInt32("+7"), 7);
    EXPECT_EQ(ParseInt32("2147483647"), 2147483647);
    for (const char* t : {"", "12a", "2147483648", "1.0", " 1", "-", "+"})
        EXPECT_FALSE(ParseInt32(t)) << t;
    EXPECT_EQ(ParseInt64("9223372036854775807"), INT64_MAX);
}

TEST(Text, GeneralFormat) {
    struct {
        double valor;
        char sep;
        const char* texto;
    } casos[] = {
        {19.99, ',', "19,99"}, {19.99, '.', "19.99"},  {0, ',', "0"},
        {100, ',', "100"},     {-2.5, ',', "-2,5"},    {0.1 + 0.2, '.', "0.3"},
        {1e20, '.', "1E20"},   {0.00001, '.', "1E-5"}, {123456789012.34, ',', "123456789012,34"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatGeneral(c.valor, c.sep), c.texto) << c.valor;
}

TEST(Text, DecimalParsing) {
    EXPECT_EQ(ParseDecimal("19,99", ','), 19.99);
    EXPECT_EQ(ParseDecimal("19.99", ','), 19.99);
    EXPECT_EQ(ParseDecimal(" -2,5 ", ','), -2.5);
    EXPECT_EQ(ParseDecimal("1E-5", '.'), 0.00001);
    for (const char* t : {"", "abc", "1,000.5", "1.2.3", "inf", "nan", "1e999"})
        EXPECT_FALSE(ParseDecimal(t, ',')) << t;
}

TEST(Text, TrimTakesEveryControlCharacter) {
    EXPECT_EQ(Trim("\t \r\n valor \x01"), "valor");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_TRUE(SameTextAscii("Venda", "VENDA"));
    EXPECT_FALSE(SameTextAscii("Venda", "Vendas"));
}

TEST(Text, TefLogLine) {
    auto dt = *EncodeDateTime(2026, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(FormatTefLogLine(dt, "Inicializando"), "02/01/26 03:04:05:006 - Inicializando\r\n");
}

TEST(Text, SplitLinesEndsALineAtEveryKindOfBreak) {
    struct {
        std::string texto;
        std::vector<std::string> linhas;
    } casos[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        // A break at the very end opens no line; an empty line between two breaks is a line.
        {"a\r\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\n\r\nb", {"a", "", "b"}},
        // LF CR is two breaks, not one; CR CR LF is a lone CR, then CR LF.
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"fim\r", {"fim"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SplitLines(c.texto), c.linhas) << ToLogText(c.texto);
}

TEST(Text, CutUtf8CountsCharactersNotBytes) {
    struct {
        std::string texto;
        std::size_t maximo;
        std::string cortado;
    } casos[] = {
        {"abcdef", 3, "abc"},
        {"abc", 3, "abc"},
        {"abc", 10, "abc"},
        {"abc", 0, ""},
        {"", 2, ""},
        {"ação", 2, "aç"}, // "ç" is two bytes and stays whole
        {"çãé", 1, "ç"},
        {"a€b", 2, "a€"},               // three bytes
        {"a😀b", 2, "a😀"},               // four bytes
        {"\200\200ab", 1, "\200\200a"}, // stray continuation bytes go with what is before them
    };
    for (const auto& c : casos)
        EXPECT_EQ(CutUtf8(c.texto, c.maximo), c.cortado) << c.texto << " / " << c.maximo;
}

TEST(Text, AllDigitsWantsAtLeastOneAndNothingElse) {
    for (const char* sim : {"0", "0123456789", "00"})
        EXPECT_TRUE(AllDigits(sim)) << sim;
    for (const char* nao : {"", " 1", "1 ", "-1", "+1", "1.0", "1a", "١"})
        EXPECT_FALSE(AllDigits(nao)) << nao;
}

TEST(Text, ZeroPadFillsOnTheLeftOnly) {
    struct {
        const char* texto;
        std::size_t largura;
        const char* preenchido;
    } casos[] = {
        {"7", 3, "007"}, {"42", 3, "042"}, {"123", 3, "123"}, {"1234", 3, "1234"},
        {"", 2, "00"},   {"5", 0, "5"},    {"-5", 4, "00-5"}, // text, not a number: the sign is a character
    };
    for (const auto& c : casos)
        EXPECT_EQ(ZeroPad(c.texto, c.largura), c.preenchido) << c.texto << " / " << c.largura;
}

TEST(Text, BoolTextAsTheLogsWriteIt) {
    EXPECT_EQ(BoolText(true), "True");
    EXPECT_EQ(BoolText(false), "False");
}
