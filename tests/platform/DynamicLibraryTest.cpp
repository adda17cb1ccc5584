// First, alone: the header must compile by itself.
#include "platform/DynamicLibrary.h"

#include "platform/PlatformError.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::DynamicLibrary;
using Soma = int (*)(int, int);

// Loads the sample library, calls one exported function through a typed pointer, and checks that
// an unknown symbol, and any symbol after Free, comes back as null.
TEST(DynamicLibraryTest, LoadsALibraryAndFindsItsFunctions) {
    DynamicLibrary biblioteca;
    biblioteca.Load(QUENDO_SAMPLE_LIBRARY);

    ASSERT_TRUE(biblioteca.Loaded());
    EXPECT_EQ(biblioteca.Path(), QUENDO_SAMPLE_LIBRARY);
    // Function<Soma> looks the name up and casts it to the given pointer type; 2 + 3 giving 5
    // shows the pointer reaches the real function.
    auto soma = biblioteca.Function<Soma>("quendo_amostra_soma");
    ASSERT_NE(soma, nullptr);
    EXPECT_EQ(soma(2, 3), 5);
    EXPECT_EQ(biblioteca.Symbol("quendo_nao_existe"), nullptr);

    // After Free the object reports not loaded and finds nothing, even a name that resolved
    // before.
    biblioteca.Free();
    EXPECT_FALSE(biblioteca.Loaded());
    EXPECT_EQ(biblioteca.Symbol("quendo_amostra_soma"), nullptr);
}

TEST(DynamicLibraryTest, MovingHandsTheLibraryOver) {
    DynamicLibrary origem;
    origem.Load(QUENDO_SAMPLE_LIBRARY);

    // Move construction; the checks below show the library stays usable through the target.
    DynamicLibrary destino = std::move(origem);

    EXPECT_FALSE(origem.Loaded()); // the moved-from object must not free what it gave away
    ASSERT_TRUE(destino.Loaded());
    EXPECT_NE(destino.Symbol("quendo_amostra_soma"), nullptr);
}

TEST(DynamicLibraryTest, FailuresCarryTheLoadersText) {
    testsupport::TempDir pasta;
    // A file with a library's suffix but text content, so the loader fails on its format rather
    // than on its absence.
    std::ofstream(pasta.file("texto.so")) << "not a library";
    struct Caso {
        std::string caminho;
        std::errc codigo;
        std::string causa; // the system's words, where they do not vary between versions
    };
    const Caso casos[] = {
#ifdef _WIN32
        // Windows' words differ between versions and languages.
        {pasta.file("nao-existe.so"), std::errc::no_such_file_or_directory, ""},
#else
        {pasta.file("nao-existe.so"), std::errc::no_such_file_or_directory, "No such file or directory"},
#endif
        {pasta.file("texto.so"), std::errc::executable_format_error, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caminho);
        DynamicLibrary biblioteca;
        std::error_code erro;
        // The overload taking an error_code reports failure by its return value and fills the code
        // instead of throwing.
        EXPECT_FALSE(biblioteca.Load(caso.caminho, erro));
        EXPECT_EQ(erro, caso.codigo);
        EXPECT_FALSE(biblioteca.Loaded());
        // The loader's own words, which name the file.
        EXPECT_NE(biblioteca.ErrorText().find(caso.caminho), std::string::npos) << biblioteca.ErrorText();
        EXPECT_NE(biblioteca.ErrorText().find(caso.causa), std::string::npos) << biblioteca.ErrorText();

        // The same load without an error_code must throw PlatformError carrying the same text and
        // code that the non-throwing form gave.
        try {
            biblioteca.Load(caso.caminho);
            ADD_FAILURE() << "no exception";
        } catch (const platform::PlatformError& e) {
            EXPECT_EQ(e.what(), biblioteca.ErrorText());
            EXPECT_EQ(e.Codigo(), caso.codigo);
        }
    }
}

} // namespace
