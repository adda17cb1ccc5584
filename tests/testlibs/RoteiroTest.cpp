/*
 * Checks the scenario reader and its value helpers. Ler walks the file in order, passing each
 * section name, kept as written between the brackets, to the first callback and each key = value
 * line to the second, with the key split at its first dot into raiz and resto and both sides
 * trimmed. Comments, blank lines and lines without '=' are skipped, a trailing CR is dropped, and
 * a missing file makes Ler return false.
 */
#include "testlibs/Roteiro.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(Roteiro, HandsOverSectionsAndKeysInOrder) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("cenario.txt")) << "# a comment\n"
                                              "\n"
                                              "  init = -2\r\n"
                                              "a line without an equals sign\n"
                                              "info.66=  PRONTO \n"
                                              "[transaction]\n"
                                              "rec.vszTextoMenu.0 = A=B\n"
                                              "[ transaction ]\n"
                                              "[other]\n";
    std::vector<std::string> lido;
    const bool ok = roteiro::Ler(
        dir.file("cenario.txt"), [&](const std::string& nome) { lido.push_back("[" + nome + "]"); },
        [&](const roteiro::Entrada& e) {
            lido.push_back(e.chave + "|" + e.raiz + "|" + e.resto + "|" + e.valor);
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(lido, (std::vector<std::string>{"init|init||-2", "info.66|info|66|PRONTO", "[transaction]",
                                              "rec.vszTextoMenu.0|rec|vszTextoMenu.0|A=B", "[ transaction ]",
                                              "[other]"}));

    EXPECT_FALSE(roteiro::Ler(
        dir.file("nenhum.txt"), [](const std::string&) {}, [](const roteiro::Entrada&) {}));
}

TEST(Roteiro, ValuesAsTheStandInsReadThem) {
    // A backslash, x and two hex digits in either case become that byte, NUL included; the
    // incomplete \x4 stays as text, so the result has 8 bytes.
    EXPECT_EQ(roteiro::Desescapar(R"(A\x00B\x7fC\x4)"), std::string("A\0B\x7F"
                                                                    "C\\x4",
                                                                    8));
    // A non-hex \xZZ stays as text, and a doubled backslash is no escape: the first is kept and
    // the second starts \x41, which gives A.
    EXPECT_EQ(roteiro::Desescapar(R"(\xZZ\\x41)"), R"(\xZZ\A)");
    EXPECT_EQ(roteiro::Numero("  -2497 "), -2497);
    // Numero reads the leading integer after any spaces and ignores what follows; with no digits
    // it gives 0.
    EXPECT_EQ(roteiro::Numero("12abc"), 12);
    EXPECT_EQ(roteiro::Numero("abc"), 0);
    // Items are trimmed, an empty item between two separators is kept, and the empty tail after
    // the last separator is dropped.
    EXPECT_EQ(roteiro::Lista(" display:OLA ; nothing;;0;", ';'),
              (std::vector<std::string>{"display:OLA", "nothing", "", "0"}));
    EXPECT_TRUE(roteiro::Lista("", ';').empty());
}

TEST(Roteiro, ASequenceAnswersInOrderThenRepeatsItsLast) {
    roteiro::Sequencia s("1; 0 ;-3");
    std::vector<long> vistos;
    for (int i = 0; i < 5; ++i)
        vistos.push_back(s.Proximo(7));
    EXPECT_EQ(vistos, (std::vector<long>{1, 0, -3, -3, -3}));
    roteiro::Sequencia vazia("");
    // With no values, Proximo returns its argument every time.
    EXPECT_EQ(vazia.Proximo(7), 7);
    EXPECT_EQ(vazia.Proximo(7), 7);
}

} // namespace
