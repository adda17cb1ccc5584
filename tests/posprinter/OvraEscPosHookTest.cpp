/*
 * Covers the hook registry and how TOvraPosPrinter chooses, keeps and drops a hook from its port.
 * The tests check the order of HooksRegistrados and that registering an existing entry again adds
 * nothing. They also cover the port bookkeeping of the base TOvraPosPrinterHook and which library
 * a port name selects. PastaDasBibliotecas points library lookup at a given folder, so each case
 * controls which library files are present.
 */
#include "posprinter/OvraEscPosHook.h"

#include "tests/posprinter/HookDeTeste.h"
#include "tests/support/ExpectThrowMsg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testeimpressora::kElgin;
using testeimpressora::kEpson;
using testeimpressora::PastaDasBibliotecas;
using testeimpressora::PastaDaVariante;
using ::testing::ElementsAre;

// Pairs class name and brand as "Class/BRAND", so order and duplicates both show in one vector
// comparison.
std::vector<std::string> Classes() {
    std::vector<std::string> r;
    for (const auto& c : HooksRegistrados())
        r.push_back(c.ClassName + "/" + c.Brand);
    return r;
}

TEST(PosPrinterHook, TheMakersHooksAreRegisteredOnceInTheirOrder) {
    ASSERT_GE(HooksRegistrados().size(), 2u);
    EXPECT_EQ(Classes()[0], "TElginUSBPrinter/ELGIN");
    EXPECT_EQ(Classes()[1], "TEpsonUSBPrinter/EPSON");
    const auto antes = Classes();
    // Registering an entry that is already registered must leave the list unchanged.
    RegistrarHook(HooksRegistrados()[1]);
    EXPECT_EQ(Classes(), antes);
}

TEST(PosPrinterHook, TheBaseHookKeepsThePortStateAndRefusesWhatItCannotDo) {
    // The base hook has no library: Open before Init fails, and writes and reads fail while it is
    // disconnected.
    TOvraPosPrinterHook h;
    EXPECT_EQ(h.PrinterName(), "NONE");
    EXPECT_EQ(h.PosPrinterModel(), ppEscPosEpson);
    EXPECT_THROW_MSG(h.Open("USB"), EOvraPosPrinterHook, "TOvraPosPrinterHook não foi inicializada");
    EXPECT_FALSE(h.Connected());
    EXPECT_EQ(h.Port(), "");
    EXPECT_THROW_MSG(h.WriteData("x"), EOvraPosPrinterHook, "Não conectado a impressora NONE");
    EXPECT_THROW_MSG(h.ReadData(1, 10), EOvraPosPrinterHook, "Não conectado a impressora NONE");

    // Any port that names the USB connection or the library itself is the library's USB port.
    const std::pair<const char*, const char*> portas[] = {{"USB", "USB"},       {"usb001", "USB"},
                                                          {"DLL:EPSON", "USB"}, {"dll", "USB"},
                                                          {"COM3", "COM3"},     {"US", "US"}};
    // As these cases show, names beginning with USB or DLL in any case become "USB", while "US" is
    // not enough and, like "COM3", is kept as given.
    for (const auto& [porta, esperada] : portas) {
        SCOPED_TRACE(porta);
        h.Init();
        h.Open(porta);
        EXPECT_TRUE(h.Connected());
        EXPECT_EQ(h.Port(), esperada);
        // ReadData on the base hook returns nothing even when connected.
        EXPECT_EQ(h.ReadData(1, 10), "");
        // Shutdown clears the initialised state, the connection and the port, so each case starts
        // again from Init.
        h.Shutdown();
        EXPECT_FALSE(h.Initialized());
        EXPECT_FALSE(h.Connected());
        EXPECT_EQ(h.Port(), "");
    }
}

TEST(PosPrinterHook, APortWithoutAMakerTakesTheFirstLibraryPresent) {
    testsupport::TempDir soEpson;
    // A folder holding only the Epson file, copied from the complete variant.
    std::filesystem::copy_file(PastaDaVariante("completa") + "/" + kEpson.arquivo,
                               soEpson.file(kEpson.arquivo));
    struct Caso {
        std::string pasta;
        const char* classe;
    };
    // With both libraries present the first registered hook is chosen; with only the Epson file,
    // the choice falls to TEpsonUSBPrinter.
    const Caso casos[] = {{PastaDaVariante("completa"), "TElginUSBPrinter"},
                          {soEpson.path(), "TEpsonUSBPrinter"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pasta);
        PastaDasBibliotecas pasta(c.pasta);
        TOvraPosPrinter p;
        p.SetPorta("DLL");
        p.Ativar();
        ASSERT_NE(p.Hook(), nullptr);
        EXPECT_EQ(p.Hook()->ClassName(), c.classe);
        EXPECT_TRUE(p.Hook()->Connected());
    }
}

TEST(PosPrinterHook, PortsTheHooksCannotServeAreRefused) {
    testsupport::TempDir vazia;
    PastaDasBibliotecas pasta(vazia.path());
    // With an empty folder, the first registered hook reports that it cannot initialise.
    EXPECT_FALSE(HooksRegistrados()[0].CanInitilize());
    struct Caso {
        const char* porta;
        const char* erro;
    };
    // "DLL: " with only a space counts as naming no maker, while an unknown maker is named in
    // upper case in the error.
    const Caso casos[] = {
        {"DLL", "Nenhuma biblioteca de modo USB encontrada"},
        {"DLL: ", "Nenhuma biblioteca de modo USB encontrada"},
        {"DLL:Zebra", "Marca ZEBRA, não tem suporte em modo USB"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porta);
        TOvraPosPrinter p;
        p.SetPorta(c.porta);
        EXPECT_THROW_MSG(p.Ativar(), EPosPrinterException, c.erro);
        EXPECT_EQ(p.Hook(), nullptr);
        EXPECT_FALSE(p.Ativo());
    }
    // A named maker whose library is missing says which file it looked for.
    TOvraPosPrinter p;
    p.SetPorta("DLL:EPSON");
    // A missing library for a named maker raises EOvraPosPrinterHook, not the EPosPrinterException
    // of the cases above.
    EXPECT_THROW(p.Ativar(), EOvraPosPrinterHook);
    EXPECT_EQ(p.Hook(), nullptr);
}

TEST(PosPrinterHook, TheHookFollowsThePortFromActivationToActivation) {
    testsupport::TempDir tmp;
    PastaDasBibliotecas pasta(PastaDaVariante("completa"));
    testsupport::StandIn elgin(PastaDaVariante("completa") + "/" + kElgin.arquivo, kElgin.exportacao,
                               tmp.path(), "elgin");
    testsupport::StandIn epson(PastaDaVariante("completa") + "/" + kEpson.arquivo, kEpson.exportacao,
                               tmp.path(), "epson");
    // Empty scenarios for both libraries, so every call succeeds and is logged.
    elgin.Cenario("");
    epson.Cenario("");
    {
        TOvraPosPrinter p;
        p.SetPorta("DLL:ELGIN");
        p.Ativar();
        TOvraPosPrinterHook* primeiro = p.Hook();
        p.Desativar();
        p.Ativar();
        EXPECT_EQ(p.Hook(), primeiro) << "the same maker keeps its hook";
        p.Desativar();

        p.SetPorta("DLL:EPSON");
        p.Ativar();
        ASSERT_NE(p.Hook(), nullptr);
        EXPECT_EQ(p.Hook()->PrinterName(), "EPSON");
        p.Desativar();

        // A file port needs no hook.
        p.SetPorta(tmp.file("recibo.txt"));
        p.Ativar();
        EXPECT_EQ(p.Hook(), nullptr);
        EXPECT_FALSE(p.Device().HookEnviaString()) << "the device no longer reaches a freed hook";
        p.Desativar();

        p.SetPorta("DLL:EPSON");
        p.Ativar();
        // The printer goes away while its port is open: the hook closes it on the way out.
    }
    // The creator appears once across two open/close cycles, which shows the hook was reused; the
    // last kElgin close comes from the second Desativar.
    EXPECT_THAT(elgin.Transcricao(),
                ElementsAre("PrtPrinterCreatorW(i7) = 0", "PrtPortOpenW(USB) = 0", "PrtPortClose() = 0",
                            "PrtPortOpenW(USB) = 0", "PrtPortClose() = 0"));
    // The second kEpson open/close pair is the one closed when the printer is destroyed with its
    // port still open.
    EXPECT_THAT(epson.Transcricao(), ElementsAre("IniciaPorta(USB) = 1", "FechaPorta() = 1",
                                                 "IniciaPorta(USB) = 1", "FechaPorta() = 1"));
}

} // namespace
