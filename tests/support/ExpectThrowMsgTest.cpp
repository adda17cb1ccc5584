// First, alone: the header must compile by itself.
#include "tests/support/ExpectThrowMsg.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The check is only worth anything if it fails when it should: each way of being wrong, and what
// the failure says about it.

class ErroProprio : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void Lanca() {
    throw ErroProprio("Porta não definida");
}
void LancaOutro() {
    throw std::logic_error("outra coisa");
}
void LancaInteiro() {
    throw 42;
}
void NaoLanca() {}

TEST(ExpectThrowMsg, PassesOnTheTypeAndTheText) {
    EXPECT_THROW_MSG(Lanca(), ErroProprio, "Porta não definida");
    EXPECT_THROW_MSG(Lanca(), std::runtime_error, "Porta não definida"); // a base class will do
    EXPECT_THROW_MSG(Lanca(), ErroProprio, ::testing::HasSubstr("definida"));
}

TEST(ExpectThrowMsg, FailsSayingWhatCameInstead) {
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(Lanca(), ErroProprio, "Porta definida"),
                            "it throws ErroProprio with the message \"Porta n\\xC3\\xA3o definida\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(LancaOutro(), ErroProprio, "outra coisa"),
                            "it throws std::logic_error with the message \"outra coisa\"");
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(LancaInteiro(), ErroProprio, "x"),
                            "it throws something that is not a std::exception");
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(NaoLanca(), ErroProprio, "x"),
                            "Expected: NaoLanca() throws ErroProprio with a message that is equal to \"x\"\n"
                            "  Actual: it throws nothing");
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(NaoLanca(), ErroProprio, "x") << "caso 7", "caso 7");
}

TEST(ExpectThrowMsg, IsOneStatementInAnIfWithAnElse) {
    // Neither takes the caller's else nor draws the compiler's warning about an ambiguous one.
    bool outroRamo = false;
    if (!outroRamo)
        EXPECT_THROW_MSG(Lanca(), ErroProprio, "Porta não definida");
    else
        outroRamo = true;
    EXPECT_FALSE(outroRamo);
}

} // namespace
