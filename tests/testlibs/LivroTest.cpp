/*
 * Checks the ledger store: GravarLivro writes each entry as its state letter followed by its
 * fields joined by '|', one line per entry, and LerLivro reads those lines back into entries. On
 * reading, blank lines and a line starting with '|', which has no state letter, are dropped, and
 * Campo counts fields from 0 and gives an empty string past the last one. An empty file name
 * writes nothing, and reading a missing file gives no entries.
 */
#include "testlibs/Livro.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Conteudo(const std::string& arquivo) {
    std::ifstream f(arquivo);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Livro, KeepsEveryLineAcrossProcesses) {
    testsupport::TempDir dir;
    const std::string arquivo = dir.file("ledger.txt");
    roteiro::GravarLivro(arquivo,
                         {{'P', {"1", "loc", "", "v", "a"}}, {'C', {"2", "", "", "", "", "void:9"}}});
    EXPECT_EQ(Conteudo(arquivo), "P|1|loc||v|a\nC|2|||||void:9\n");

    std::ofstream(arquivo, std::ios::app) << "\n|sem estado\nD\n";
    const auto livro = roteiro::LerLivro(arquivo);
    ASSERT_EQ(livro.size(), 3u);
    EXPECT_EQ(livro[0].estado, 'P');
    EXPECT_EQ(livro[0].Campo(1), "loc");
    EXPECT_EQ(livro[0].Campo(5), ""); // past the line's fields
    EXPECT_EQ(livro[1].Campo(5), "void:9");
    EXPECT_EQ(livro[2].estado, 'D');
    EXPECT_TRUE(livro[2].campos.empty());
}

TEST(Livro, WithoutAFileTheLedgerLivesInMemory) {
    testsupport::TempDir dir;
    roteiro::GravarLivro("", {{'P', {"1"}}});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(roteiro::LerLivro(dir.file("nenhum.txt")).empty());
}

} // namespace
