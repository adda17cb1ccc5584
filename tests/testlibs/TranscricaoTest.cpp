/*
 * Checks the call transcript: Transcrever appends "call = result" and, when given, a space and a
 * note, returns the result unchanged, and with an empty file name writes nothing. ParaTranscricao
 * keeps printable ASCII as is, shows backslashes, control bytes and bytes from 0x7F up as \xHH,
 * shows null as "(null)", and its counted form goes on past NUL bytes.
 */
#include "testlibs/Transcricao.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

TEST(Transcricao, OneLinePerCallWithItsResultAndNote) {
    testsupport::TempDir dir;
    const std::string arquivo = dir.file("transcript.txt");
    EXPECT_EQ(roteiro::Transcrever(arquivo, "PW_iInit(/tmp)", 0), 0);
    EXPECT_EQ(roteiro::Transcrever(arquivo, "PW_iExecTransac(9)", -2487, "misuse: not initialised"), -2487);
    EXPECT_EQ(roteiro::Transcrever("", "PW_iIdleProc()", 0), 0);
    std::ifstream f(arquivo);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "PW_iInit(/tmp) = 0\nPW_iExecTransac(9) = -2487 misuse: not initialised\n");
}

TEST(Transcricao, ArgumentsShowEveryByte) {
    EXPECT_EQ(roteiro::ParaTranscricao(nullptr), "(null)");
    EXPECT_EQ(roteiro::ParaTranscricao("A b\\\n\x7F\xC3\xA9~"), R"(A b\x5C\x0A\x7F\xC3\xA9~)");
    // A printer's commands hold NULs: a counted argument shows them and what follows.
    const char comando[] = {0x1D, 'I', 0x00, 'A'};
    EXPECT_EQ(roteiro::ParaTranscricao(comando, sizeof comando), R"(\x1DI\x00A)");
    EXPECT_EQ(roteiro::ParaTranscricao(nullptr, 3), "(null)");
}

} // namespace
