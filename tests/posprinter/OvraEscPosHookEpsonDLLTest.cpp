/*
 * Runs the same kind of checks against the kEpson library: a receipt passed through unchanged, a
 * refused send, status and identification built from the library's status and text functions, and
 * failures to load or open. Unlike the kElgin hook, status and identification here come from
 * dedicated library calls. The tests therefore also check that no ComandoTX request is made while
 * they are read. Each case gets its own ImpressoraNoHook, whose scenario is set before the call
 * under test.
 */
#include "posprinter/OvraEscPosHookEpsonDLL.h"

#include "tests/posprinter/HookDeTeste.h"
#include "tests/posprinter/ImpressoraDeTeste.h"
#include "tests/support/ExpectThrowMsg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testeimpressora::ImpressoraEmMemoria;
using testeimpressora::ImpressoraNoHook;
using testeimpressora::kEpson;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Differs from the receipt in the kElgin tests in its barcode and closing tags, so other commands
// are compared.
const char* const kRecibo = "</zera><ce><n>PADARIA QUENDO</n></ce>\n"
                            "Pão francês      R$ 1,50\n"
                            "<e>TOTAL R$ 1,50</e>\n"
                            "<code128>7891234567895</code128>\n"
                            "</abre_gaveta></corte_parcial>";

TEST(EpsonUSBPrinter, AReceiptReachesTheLibraryUnchanged) {
    // The reference bytes come from an in-memory Epson printer fed the same text.
    ImpressoraEmMemoria m(ppEscPosEpson);
    m.p.Ativar();
    m.p.Imprimir(kRecibo);

    ImpressoraNoHook h(kEpson, "DLL:EPSON");
    h.Cenario();
    h.p.Ativar();
    h.p.Imprimir(kRecibo);
    EXPECT_EQ(h.p.Modelo(), ppEscPosEpson);
    EXPECT_EQ(testeimpressora::Hex(h.BytesRecebidos()), testeimpressora::Hex(m.Tudo()));
    h.p.Desativar();
    // This library reports success as 1, unlike the 0 that the kElgin library returns.
    EXPECT_THAT(h.Transcricao("IniciaPorta"), ElementsAre("IniciaPorta(USB) = 1"));
    EXPECT_THAT(h.Transcricao("FechaPorta"), ElementsAre("FechaPorta() = 1"));
}

TEST(EpsonUSBPrinter, ASendTheLibraryRefusesIsAnError) {
    ImpressoraNoHook h(kEpson, "DLL:EPSON");
    // A ComandoTX result of 0 is a failure for this library.
    h.Cenario("result.ComandoTX = 0\n");
    h.p.Ativar();
    EXPECT_THROW_MSG(h.p.Imprimir(kRecibo), std::exception,
                     "Erro ao Enviar Dados para porta USB da impressora EPSON");
}

// The library's status codes become the status bytes the Epson command set reads; the requests
// themselves never reach the printer.
TEST(EpsonUSBPrinter, StatusIsMadeFromTheLibrarysStatusFunctions) {
    struct Caso {
        const char* cenario;
        TOvraPosPrinterStatus esperado;
    };
    // The first case is the all-clear baseline, and each later case changes one library result
    // from it; a port that fails to open yields stErroLeitura instead of an exception.
    const Caso casos[] = {
        {"result.Le_Status_Gaveta = 2\nresult.Le_Status = 1\n", {}},
        {"result.Le_Status_Gaveta = 1\nresult.Le_Status = 1\n", {stGavetaAberta}},
        {"result.Le_Status_Gaveta = 2\nresult.Le_Status = 0\n", {stErro}},
        {"result.Le_Status_Gaveta = 2\nresult.Le_Status = 9\n", {stTampaAberta}},
        {"result.Le_Status_Gaveta = 2\nresult.Le_Status = 32\n", {stSemPapel}},
        {"result.IniciaPorta = 0\n", {stErroLeitura}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cenario);
        ImpressoraNoHook h(kEpson, "DLL:EPSON");
        h.Cenario(c.cenario);
        EXPECT_EQ(h.p.LerStatusImpressora(), c.esperado);
        // Checked in every case: status is answered from the library's status calls alone.
        EXPECT_THAT(h.Transcricao("ComandoTX"), IsEmpty());
    }
}

TEST(EpsonUSBPrinter, TheSlipStationIsReadOnPrintersThatHaveOne) {
    struct Caso {
        const char* slip;
        TOvraPosPrinterStatus esperado;
    };
    // A "1" in each place: waiting for a slip, its top edge seen, its bottom edge seen. The MICR
    // request that follows goes unanswered, which is no read error.
    const Caso casos[] = {
        {"000", {}},
        {"100", {stAguardandoSlip}},
        {"010", {stTOF}},
        {"001", {stBOF}},
        {"111", {stAguardandoSlip, stTOF, stBOF}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.slip);
        ImpressoraNoHook h(kEpson, "DLL:EPSON");
        // The scenario's model is one with a slip station (Cheque=1 in the identification test
        // below), and the slip value sets the three places described above.
        h.Cenario(std::string("model = TM-H6000IV\nresult.Le_Status_Gaveta = 2\nslip = ") + c.slip + "\n");
        EXPECT_EQ(h.p.LerStatusImpressora(), c.esperado);
    }
}

TEST(EpsonUSBPrinter, IdentificationIsMadeFromTheLibrarysTexts) {
    ImpressoraNoHook h(kEpson, "DLL:EPSON");
    // Model and serial come padded with spaces, which the info text trims.
    h.Cenario("model = \\x20\\x20TM-T20X\\x20\nserial = \\x20X1Y2Z3\\x20\n");
    const std::string esperado = "Fabricante=EPSON\r\nFirmware=A\r\nModelo=TM-T20X\r\nSerial=X1Y2Z3\r\n"
                                 "Guilhotina=1\r\nCheque=0\r\n MICR=0\r\nAutenticacao=0\r\n";
    EXPECT_EQ(h.p.LerInfoImpressora(), esperado);
    // A second read must give the same text.
    EXPECT_EQ(h.p.LerInfoImpressora(), esperado);
    // The model does not change while the library is loaded: it is asked once.
    EXPECT_THAT(h.Transcricao("LeModelo"), ElementsAre("LeModelo() = 1   TM-T20X "));
    EXPECT_THAT(h.Transcricao("ComandoTX"), IsEmpty());
}

TEST(EpsonUSBPrinter, TextsAreReadWithinTheLibrarysBuffers) {
    struct Caso {
        const char* cenario;
        const char* modelo;
        const char* serie;
        const char* tipo;
    };
    // A text as long as its 32-character buffer comes without its NUL; nothing past it is read.
    const Caso casos[] = {
        {"model = ABCDEFGHIJKLMNOPQRSTUVWXYZ012345-TAIL\nserial = 0123456789012345678901234567890123456789\n",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "01234567890123456789012345678901", "Cheque=0"},
        // An H6000 has a slip station; a serial number the library fails to give is left out.
        {"model = TM-H6000IV\nresult.LeNumeroSerie = 0\n", "TM-H6000IV", nullptr, "Cheque=1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cenario);
        ImpressoraNoHook h(kEpson, "DLL:EPSON");
        h.Cenario(c.cenario);
        const std::string info = h.p.LerInfoImpressora();
        // The model here is 37 characters long and only the first 32 are kept, up to "345"; the
        // 40-digit serial is likewise cut to its first 32 digits.
        EXPECT_THAT(info, ::testing::HasSubstr(std::string("\r\nModelo=") + c.modelo + "\r\n"));
        if (c.serie)
            EXPECT_THAT(info, ::testing::HasSubstr(std::string("\r\nSerial=") + c.serie + "\r\n"));
        else
            EXPECT_THAT(info, ::testing::Not(::testing::HasSubstr("Serial=")));
        // The Cheque line reflects whether the model has a slip station.
        EXPECT_THAT(info, ::testing::HasSubstr(c.tipo));
    }
}

TEST(EpsonUSBPrinter, EveryFunctionIsNeededEvenOneNeverCalled) {
    // This variant lacks the LeMICR export, and activation must fail even though no test here
    // calls it.
    ImpressoraNoHook h(kEpson, "DLL:EPSON", "sem-lemicr");
    h.Cenario();
    EXPECT_THROW_MSG(h.p.Ativar(), EOvraPosPrinterHook,
                     std::string("Erro ao carregar a função: LeMICR na Biblioteca: ") + COvraEpsonLibNome);
    // No hook is kept after the load failure.
    EXPECT_EQ(h.p.Hook(), nullptr);
}

TEST(EpsonUSBPrinter, PortErrorsNameThePortAndTheMaker) {
    {
        ImpressoraNoHook h(kEpson, "DLL:EPSON");
        // IniciaPorta returning 0 is an open failure: the hook stays, but it is disconnected and
        // has an empty port.
        h.Cenario("result.IniciaPorta = 0\n");
        EXPECT_THROW_MSG(h.p.Ativar(), std::exception, "Erro ao Abrir porta USB da impressora EPSON");
        ASSERT_NE(h.p.Hook(), nullptr);
        EXPECT_FALSE(h.p.Hook()->Connected());
        EXPECT_EQ(h.p.Hook()->Port(), "");
    }
    {
        ImpressoraNoHook h(kEpson, "DLL:EPSON");
        // A FechaPorta result of 0 is a close failure.
        h.Cenario("result.FechaPorta = 0\n");
        h.p.Ativar();
        EXPECT_THROW_MSG(h.p.Desativar(), std::exception, "Erro ao Fechar a porta USB da impressora EPSON");
    }
}

} // namespace
