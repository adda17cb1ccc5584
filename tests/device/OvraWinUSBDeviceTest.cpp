// First, alone: the header must compile by itself.
#include "device/OvraWinUSBDevice.h"

#include "device/OvraDeviceClass.h"
#include "platform/FileSystem.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TempDir;

struct Resposta {
    bool conhecido;
    std::string vendor;
    std::string descricao;
    TOvraUSBHardwareType tipo;
    int modelo;
};

// Value-initializes the answer, then fills it from FindDeviceByID's output arguments and its
// known/unknown result.
Resposta Procurar(TOvraWinUSBDevice& usb, const std::string& vendor, const std::string& produto) {
    Resposta r{};
    r.conhecido = usb.FindDeviceByID(vendor, produto, r.vendor, r.descricao, r.tipo, r.modelo);
    return r;
}

TEST(OvraWinUSBDevice, TheBuiltInDatabaseAnswersByIds) {
    TempDir pasta;
    TOvraWinUSBDevice usb;
    usb.SetArqUSBID(pasta.file("OvraUSBID.ini")); // absent: the built-in table
    struct Caso {
        std::string vendor, produto;
        Resposta esperada;
    } casos[] = {
        {"04b8", "0e03", {true, "Epson", "TM-T20", htPOSPrinter, 1}},
        {"04B8", "0E03", {true, "Epson", "TM-T20", htPOSPrinter, 1}}, // either case
        {"4b8", "e03", {true, "Epson", "TM-T20", htPOSPrinter, 1}},   // without leading zeros
        {"0483", "5742", {true, "STMicroelectronics", "Tec Toy,Q4", htPOSPrinter, 10}},
        {"0525", "a4a7", {true, "PLX Technology", "Tanca, TS-1000", htFiscal, 2}},
        {"0a5f", "00d3", {true, "Zebra", "GC420t", htLabelPrinter, 0}},
        {"324f", "00d2", {true, "Sunmi", "NT312", htPOSPrinter, 12}},
        // A missing kind or model reads as 0.
        {"067b", "2303", {true, "Prolific", "USB-to-Serial Comm Port", htUnknown, 0}},
        {"1753", "0b00", {true, "Gertec", "G250", htUnknown, 0}},
        // A known maker is enough to be known; its unknown product has no description.
        {"04b8", "ffff", {true, "Epson", "", htUnknown, 0}},
        {"dead", "beef", {false, "", "", htUnknown, 0}},
    };
    for (const Caso& c : casos) {
        Resposta r = Procurar(usb, c.vendor, c.produto);
        EXPECT_EQ(r.conhecido, c.esperada.conhecido) << c.vendor << ":" << c.produto;
        EXPECT_EQ(r.vendor, c.esperada.vendor) << c.vendor << ":" << c.produto;
        EXPECT_EQ(r.descricao, c.esperada.descricao) << c.vendor << ":" << c.produto;
        EXPECT_EQ(r.tipo, c.esperada.tipo) << c.vendor << ":" << c.produto;
        EXPECT_EQ(r.modelo, c.esperada.modelo) << c.vendor << ":" << c.produto;
    }
}

TEST(OvraWinUSBDevice, IdsThatAreNotHexadecimalAreRefused) {
    TOvraWinUSBDevice usb;
    std::string v, d;
    TOvraUSBHardwareType t;
    int m;
    struct Caso {
        std::string vendor, produto, mensagem;
    } casos[] = {
        {"04g8", "0e03", "VendorID inválido [04g8]"},
        {"", "0e03", "VendorID inválido []"},
        {"0x04b8", "0e03", "VendorID inválido [0x04b8]"},
        {"104b8", "0e03", "VendorID inválido [104b8]"}, // more than a USB id holds
        {"-4b8", "0e03", "VendorID inválido [-4b8]"},
        {"04b8", "0e0z", "ProductID inválido [0e0z]"},
        {"04b8", " ", "ProductID inválido [ ]"},
    };
    for (const Caso& c : casos)
        EXPECT_THROW_MSG(usb.FindDeviceByID(c.vendor, c.produto, v, d, t, m), EOvraDevice, c.mensagem)
            << c.vendor << ":" << c.produto;
}

TEST(OvraWinUSBDevice, ADatabaseFileReplacesTheBuiltInTableEntirely) {
    TempDir pasta;
    // Vendor names come from [Vendors], and each product comes from the section named by its
    // vendor id, written as description;kind;model. "04B8" and "[04b8]" both match the lower-case
    // query, so keys and sections are matched regardless of case.
    platform::WriteFileDurable(pasta.file("OvraUSBID.ini"), "[Vendors]\r\n"
                                                            "04B8=Seiko Epson\r\n"
                                                            "abcd=Nova\r\n"
                                                            "\r\n"
                                                            "[04b8]\r\n"
                                                            "0E03=TM-T20 II;1;6\r\n"
                                                            "[abcd]\r\n"
                                                            "0001=Nova, N1;x;y\r\n");
    TOvraWinUSBDevice usb;
    usb.SetArqUSBID(pasta.file("OvraUSBID.ini"));
    Resposta epson = Procurar(usb, "04b8", "0e03");
    EXPECT_EQ(epson.vendor, "Seiko Epson");
    // The description ends at the first ';', so "TM-T20 II;1;6" gives description "TM-T20 II" and
    // model 6.
    EXPECT_EQ(epson.descricao, "TM-T20 II");
    EXPECT_EQ(epson.modelo, 6);
    // Not merged with the built-in table: what the file does not hold is unknown.
    EXPECT_FALSE(Procurar(usb, "0a5f", "00d3").conhecido);
    // A product missing from a vendor's section in the file gives an empty description.
    EXPECT_EQ(Procurar(usb, "04b8", "0e27").descricao, "");
    // Kind and model that are not numbers read as 0.
    Resposta nova = Procurar(usb, "abcd", "0001");
    EXPECT_EQ(nova.tipo, htUnknown);
    EXPECT_EQ(nova.modelo, 0);
}

TEST(OvraWinUSBDevice, DisplayNames) {
    struct Caso {
        std::string vendorId, productId, vendor, descricao, amigavel, nome;
    } casos[] = {
        {"04b8", "0e03", "Epson", "TM-T20", "", "Epson, TM-T20"},
        {"04b8", "0e03", "Epson", "TM-T20", "EPSON TM-T20", "Epson, TM-T20"}, // the maker's case differs
        {"04b8", "0e03", "Epson", "TM-T20", "Epson TM-T20 Receipt", "Epson TM-T20 Receipt"},
        // A description with a comma carries its own maker.
        {"20d1", "7008", "Dascom", "Elgin, I9", "", "Elgin, I9"},
        {"20d1", "7008", "Dascom", "Elgin, I9", "Dascom Printer", "Elgin, I9"},
        {"20d1", "7008", "Dascom", "Elgin, I9", "Elgin I9 (COM5)", "Elgin I9 (COM5)"},
        // Nothing known: the ids, unless the system has a name.
        {"1234", "5678", "", "", "", "1234, 5678"},
        {"1234", "5678", "", "", "Acme Thermal 80", "Acme Thermal 80"},
        // A known maker's unknown product.
        {"04b8", "ffff", "Epson", "", "", "Epson, ffff"},
        {"04b8", "ffff", "Epson", "", "Epson Scanner", "Epson Scanner"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(USBDeviceDisplayName(c.vendorId, c.productId, c.vendor, c.descricao, c.amigavel), c.nome)
            << c.vendor << "/" << c.descricao << "/" << c.amigavel;
}

} // namespace
