/*
 * Checks that MensagemParaOperador turns a platform error's English lead into Portuguese and keeps
 * the system's reason after it. It must prefix an unknown lead as a system failure and leave
 * messages already in Portuguese alone. Errors of other types must pass through unchanged.
 */
#include "app/MensagemErro.h"

#include "platform/PlatformError.h"
#include "posprinter/OvraPosPrinter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

namespace {

TEST(MensagemParaOperador, ASystemFailureLeadsInPortugueseWithTheSystemsReasonAfterIt) {
    // The reasons come from TextoDoErro itself, so the expected texts match whatever language the
    // system reports in.
    const std::string recusada = platform::TextoDoErro(std::make_error_code(std::errc::connection_refused));
    const std::string negada = platform::TextoDoErro(std::make_error_code(std::errc::permission_denied));
    const struct {
        std::string mensagem, esperada;
    } casos[] = {
        {"cannot connect to 127.0.0.1:9: " + recusada,
         "Não foi possível conectar a 127.0.0.1:9: " + recusada},
        {"cannot connect to [::1]:9100: " + recusada, "Não foi possível conectar a [::1]:9100: " + recusada},
        {"cannot write to '/dev/usb/lp0': " + negada, "Não foi possível gravar em '/dev/usb/lp0': " + negada},
        {"cannot write '/tmp/a.txt': " + negada, "Não foi possível gravar '/tmp/a.txt': " + negada},
        {"cannot start a document: no printer is open",
         "Não foi possível iniciar um documento: no printer is open"},
        // A lead the table does not know: still said to be the system's.
        {"cannot frobnicate x: " + negada, "Falha do sistema: cannot frobnicate x: " + negada},
        // Already the operator's language.
        {"Erro ao ler o arquivo Quendo.ini: " + negada, "Erro ao ler o arquivo Quendo.ini: " + negada},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MensagemParaOperador(platform::PlatformError(c.mensagem)), c.esperada) << c.mensagem;
}

TEST(MensagemParaOperador, TheProgramsOwnErrorsPassAsTheyAre) {
    EXPECT_EQ(MensagemParaOperador(EPosPrinterException("Porta não definida")), "Porta não definida");
    // An English text that is not the system's failure is left alone too.
    EXPECT_EQ(MensagemParaOperador(std::runtime_error("cannot connect to x: y")), "cannot connect to x: y");
}

} // namespace
