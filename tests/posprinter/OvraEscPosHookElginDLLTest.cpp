/*
 * Drives TOvraPosPrinter through ImpressoraNoHook with the kElgin library and checks what that
 * hook does with each call: the bytes it passes on, the library calls it logs, the status and
 * identification it builds from the printer's replies, and the errors it raises. Each test builds
 * a fresh ImpressoraNoHook and sets its scenario with Cenario before the call under test.
 * Afterwards it reads back BytesRecebidos for what the library received and Transcricao for the
 * calls made. The expected print bytes come from ReciboEpson, so the comparison follows whatever
 * the Epson command set produces rather than a fixed byte string.
 */
#include "posprinter/OvraEscPosHookElginDLL.h"

#include "tests/posprinter/HookDeTeste.h"
#include "tests/posprinter/ImpressoraDeTeste.h"
#include "tests/support/ExpectThrowMsg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testeimpressora::ImpressoraEmMemoria;
using testeimpressora::ImpressoraNoHook;
using testeimpressora::kElgin;
using ::testing::ElementsAre;

// Receipt in the tag markup Imprimir takes, with accented text and a QR code, so the comparison
// covers more than plain characters.
const char* const kRecibo = "</zera><ce><n>PADARIA QUENDO</n></ce>\n"
                            "Pão francês      R$ 1,50\n"
                            "<e>TOTAL R$ 1,50</e>\n"
                            "<qrcode>https://quendo.example/nfce?p=1</qrcode>\n"
                            "</corte_total>";

// What the same receipt gives on an Epson printer whose bytes are kept in memory.
std::string ReciboEpson() {
    // Built with ppEscPosEpson because the hook switches the printer to that model, as the first
    // test checks, so both sides translate the tags with the same command set.
    ImpressoraEmMemoria m(ppEscPosEpson);
    m.p.Ativar();
    m.p.Imprimir(kRecibo);
    return m.Tudo();
}

TEST(ElginUSBPrinter, AReceiptReachesTheLibraryUnchangedThroughTheWholeLifeOfThePort) {
    ImpressoraNoHook h(kElgin, "DLL:elgin");
    // An empty scenario, under which every library call checked below reports 0.
    h.Cenario();
    h.p.Ativar();
    h.p.Imprimir(kRecibo);
    ASSERT_NE(h.p.Hook(), nullptr);
    EXPECT_EQ(h.p.Hook()->ClassName(), "TElginUSBPrinter");
    EXPECT_EQ(h.p.Modelo(), ppEscPosEpson) << "the hook switches the printer to its command set";
    // Hex on both sides makes a mismatch show up as bytes rather than raw characters.
    EXPECT_EQ(testeimpressora::Hex(h.BytesRecebidos()), testeimpressora::Hex(ReciboEpson()));
    h.p.Desativar();
    // Read after Desativar so that the transcript includes the port close.
    const auto chamadas = h.Transcricao();
    // Four or more entries are required, but only the first two and the last are pinned, so the
    // writes in between may be split any way.
    ASSERT_GE(chamadas.size(), 4u);
    EXPECT_EQ(chamadas[0], "PrtPrinterCreatorW(i7) = 0");
    EXPECT_EQ(chamadas[1], "PrtPortOpenW(USB) = 0");
    EXPECT_EQ(chamadas.back(), "PrtPortClose() = 0");
    // Desativar closes the port but leaves the library object initialised, which lets a later
    // Ativar reopen it without creating it again.
    EXPECT_FALSE(h.p.Hook()->Connected());
    EXPECT_TRUE(h.p.Hook()->Initialized());
}

TEST(ElginUSBPrinter, AWriteTheLibraryRefusesIsAnErrorNotASuccess) {
    ImpressoraNoHook h(kElgin, "DLL:ELGIN");
    // The scenario makes the write call return -7; a negative result must raise, not count as
    // bytes sent.
    h.Cenario("result.PrtDirectIO.write = -7\n");
    h.p.Ativar();
    EXPECT_THROW_MSG(h.p.Imprimir(kRecibo), std::exception,
                     "Erro ao Enviar Dados para porta USB da impressora ELGIN");
    // The refused write must not appear among the bytes the library received.
    EXPECT_EQ(h.BytesRecebidos(), "");
}

// The printer answers each status request with the byte in the scenario; silence and an answer the
// library miscounts are both a status that could not be read.
TEST(ElginUSBPrinter, StatusComesFromThePrintersOwnAnswers) {
    struct Caso {
        const char* cenario;
        TOvraPosPrinterStatus esperado;
    };
    // Three replies that together set no status flag; the block below uses them to show that a
    // healthy printer reads as Vazio.
    const std::string saudavel = "reply = \\x10\\x04\\x01|\\x16\n"
                                 "reply = \\x10\\x04\\x02|\\x12\n"
                                 "reply = \\x10\\x04\\x04|\\x12\n";
    // An empty scenario gives no replies at all; a count of 2000 is past the buffer; and a failed
    // port open yields stErroLeitura rather than an exception.
    const Caso casos[] = {
        {"", {stErroLeitura}},
        {"reply = \\x10\\x04\\x01|\\x16\n"
         "reply = \\x10\\x04\\x02|\\x32\n"
         "reply = \\x10\\x04\\x04|\\x72\n",
         {stSemPapel}},
        {"readcount = 2000\n", {stErroLeitura}},
        {"result.PrtPortOpenW = 4\n", {stErroLeitura}},
    };
    {
        ImpressoraNoHook h(kElgin, "DLL:ELGIN");
        // The same trailing reply is appended to every scenario, so the cases differ only in their
        // status replies.
        h.Cenario(saudavel + "reply = \\x1D\\x49\\x32|\\x02\n");
        EXPECT_TRUE(h.p.LerStatusImpressora().Vazio());
    }
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cenario);
        ImpressoraNoHook h(kElgin, "DLL:ELGIN");
        h.Cenario(std::string(c.cenario) + "reply = \\x1D\\x49\\x32|\\x02\n");
        // The whole status set is compared, so any flag beyond the expected one fails the case.
        EXPECT_EQ(h.p.LerStatusImpressora(), c.esperado);
    }
}

TEST(ElginUSBPrinter, IdentificationComesFromThePrintersOwnAnswers) {
    ImpressoraNoHook h(kElgin, "DLL:ELGIN");
    h.Cenario("reply = \\x1D\\x49\\x42|_ELGIN\\x00\n"
              "reply = \\x1D\\x49\\x41|_1.08\\x00\n"
              "reply = \\x1D\\x49\\x43|_i7\\x00\n"
              "reply = \\x1D\\x49\\x44|_X12345\\x00\n"
              "reply = \\x1D\\x49\\x32|\\x02\n");
    // Each reply's text between its leading underscore and its NUL becomes a field, in the order
    // Fabricante, Firmware, Modelo, Serial; the remaining lines, including the leading space
    // before MICR, must match exactly.
    EXPECT_EQ(h.p.LerInfoImpressora(), "Fabricante=ELGIN\r\nFirmware=1.08\r\nModelo=i7\r\nSerial=X12345\r\n"
                                       "Guilhotina=1\r\nCheque=0\r\n MICR=0\r\nAutenticacao=0\r\n");
    // Each request was written whole, and each answer read back through the 1024-byte buffer.
    EXPECT_THAT(h.Transcricao("PrtDirectIO(\\x1DIC"), ElementsAre("PrtDirectIO(\\x1DIC, 3, 0) = 0"));
    // Only one read reports 4 bytes, and that is the model reply: the underscore, two characters
    // and the NUL.
    EXPECT_THAT(h.Transcricao("PrtDirectIO((null), 0, 1024) = 0 read 4"),
                ElementsAre("PrtDirectIO((null), 0, 1024) = 0 read 4: _i7\\x00"));
}

// A count the library reports past the 1024-byte buffer, or a failed read, is no answer: nothing
// beyond the buffer is taken for one.
TEST(ElginUSBPrinter, AReadTheLibraryMiscountsOrFailsIsAnError) {
    // One case reports a count one byte past the 1024-byte buffer; the other makes the read call
    // itself return non-zero.
    for (const char* cenario : {"readcount = 1025\n", "result.PrtDirectIO.read = 5\n"}) {
        SCOPED_TRACE(cenario);
        ImpressoraNoHook h(kElgin, "DLL:ELGIN");
        h.Cenario(std::string(cenario) + "reply = \\x1D\\x49\\x42|_ELGIN\\x00\n");
        EXPECT_THROW_MSG(h.p.LerInfoImpressora(), EOvraPosPrinterHook,
                         "Erro ao Ler Dados da porta USB da impressora ELGIN");
    }
    // Exactly a full buffer is a good answer.
    ImpressoraNoHook h(kElgin, "DLL:ELGIN");
    // A reply of exactly 1024 characters to the request "?" must come back whole from TxRx, so the
    // buffer edge itself is accepted.
    h.Cenario("reply = ?|" + std::string(1024, 'x') + "\n");
    h.p.Ativar();
    EXPECT_EQ(h.p.TxRx("?", 1024, 100), std::string(1024, 'x'));
}

TEST(ElginUSBPrinter, ALibraryThatCannotStartLeavesNoHookBehind) {
    struct Caso {
        const char* variante;
        const char* cenario;
        std::string erro;
    };
    const Caso casos[] = {
        {"completa", "result.PrtPrinterCreatorW = -9\n",
         "Erro ao criar instância do Objeto da impressora ELGIN: -9"},
        {"criador-falha", "", "Erro ao criar instância do Objeto da impressora ELGIN: -5"},
        {"sem-directio", "",
         std::string("Erro ao carregar a função: PrtDirectIO na Biblioteca: ") + COvraElginLibNome},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.variante);
        // The third argument picks a library variant: a complete one whose creator is told to
        // fail, one whose creator always fails, and one missing the PrtDirectIO export.
        ImpressoraNoHook h(kElgin, "DLL:ELGIN", c.variante);
        h.Cenario(c.cenario);
        EXPECT_THROW_MSG(h.p.Ativar(), EOvraPosPrinterHook, c.erro);
        // After a failed start the printer stays inactive and holds no hook.
        EXPECT_FALSE(h.p.Ativo());
        EXPECT_EQ(h.p.Hook(), nullptr);
        // The next activation tries afresh instead of finding a hook that never started.
        EXPECT_THROW_MSG(h.p.Ativar(), EOvraPosPrinterHook, c.erro);
    }
}

TEST(ElginUSBPrinter, PortErrorsNameThePortAndTheMaker) {
    {
        ImpressoraNoHook h(kElgin, "DLL:ELGIN");
        // An open failure keeps the hook, but it is disconnected and records no port.
        h.Cenario("result.PrtPortOpenW = 3\n");
        EXPECT_THROW_MSG(h.p.Ativar(), std::exception, "Erro ao Abrir porta USB da impressora ELGIN");
        ASSERT_NE(h.p.Hook(), nullptr);
        EXPECT_FALSE(h.p.Hook()->Connected());
        EXPECT_EQ(h.p.Hook()->Port(), "");
    }
    {
        ImpressoraNoHook h(kElgin, "DLL:ELGIN");
        // A failed close still raises, yet the printer ends inactive.
        h.Cenario("result.PrtPortClose = 2\n");
        h.p.Ativar();
        EXPECT_THROW_MSG(h.p.Desativar(), std::exception, "Erro ao Fechar a porta USB da impressora ELGIN");
        EXPECT_FALSE(h.p.Ativo());
    }
}

} // namespace
