// First, alone: the header must compile by itself.
#include "device/OvraDeviceWinUSB.h"

#include "BancadaUSB.h"
#include "device/OvraDevice.h"
#include "device/OvraPortasImpressora.h"
#include "platform/FileSystem.h"
#include "posprinter/OvraPosPrinter.h"
#include "tests/device/LogDoDevice.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;
using testsupport::BancadaUSB;
using testsupport::ImpressoraUSB;
using testsupport::TempDir;

// The recorded printers, each on its own usbdevfs node.
constexpr const char* kNoEpson = "/dev/bus/usb/001/005";
constexpr const char* kNoBematech = "/dev/bus/usb/001/007";

class USBGravado : public testing::Test {
protected:
    void SetUp() override {
        bancada.Carregar("impressoras.umockdev");
        // A database file beside the test program would change every name below.
        device.WinUSB().SetArqUSBID(pasta.file("OvraUSBID.ini"));
        device.SetArqLOG(pasta.file("device.log"));
    }

    bool LogTem(const std::string& linha) {
        auto linhas = LinhasDoLog(pasta.file("device.log"));
        return std::find(linhas.begin(), linhas.end(), linha) != linhas.end();
    }

    TempDir pasta;
    BancadaUSB bancada;
    TOvraDevice device;
};

TEST_F(USBGravado, ListsThePrintersByTheirDisplayNamesAndNothingElse) {
    std::vector<std::string> portas;
    device.AcharPortasUSB(portas);
    // The Epson's own name ("EPSON TM-T20") does not begin with the database's maker ("Epson"), so
    // the database's name stays; the others report names that begin with it (or, for a device the
    // database does not know, that are better than the bare ids) and those replace it. The keyboard
    // is not a printer.
    EXPECT_THAT(portas, testing::ElementsAre("USB:Epson, TM-T20", "USB:Zebra Technologies ZTC GC420t",
                                             "USB:Bematech MP-4200 TH", "USB:Acme Thermal 80",
                                             "USB:Elgin I9 (COM5)"));
    EXPECT_TRUE(LogTem("AcharPortasUSB"));
}

TEST_F(USBGravado, ThePrinterSearchOffersTheUSBPrintersWithTheirInterfacePaths) {
    std::vector<TOvraPortaImpressora> usb;
    // No serial ports: they would be the machine's real ones, outside the recording (and more
    // than umockdev's preload library keeps track of).
    for (const TOvraPortaImpressora& p : ProcurarPortasImpressora(device, 0))
        if (p.Tipo == dtUSB)
            usb.push_back(p);
    ASSERT_EQ(usb.size(), 5u);
    EXPECT_EQ(usb[0].Porta, "USB:Epson, TM-T20");
    EXPECT_EQ(usb[0].Descricao, "\\\\?\\usb#vid_04b8&pid_0e03#1-2:1.0");
    EXPECT_EQ(usb[4].Porta, "USB:Elgin I9 (COM5)");
    EXPECT_EQ(usb[4].Descricao, "\\\\?\\usb#vid_20d1&pid_7008#1-6:1.2");
    // Each one opens by the port the search gave.
    EXPECT_EQ(device.DeduzirTipoPorta(usb[0].Porta), dtUSB);
}

TEST_F(USBGravado, FoundDevicesCarryTheirIdsAndTheDatabaseAnswers) {
    device.WinUSB().FindUSBPrinters();
    const auto& lista = device.WinUSB().DeviceList();
    ASSERT_EQ(lista.size(), 5u);
    const TOvraUSBDeviceInfo& epson = lista[0];
    EXPECT_EQ(epson.DeviceInterface, "\\\\?\\usb#vid_04b8&pid_0e03#1-2:1.0");
    EXPECT_EQ(epson.FrendlyName, "EPSON TM-T20");
    EXPECT_EQ(epson.VendorID, "04b8");
    EXPECT_EQ(epson.ProductID, "0e03");
    EXPECT_EQ(epson.InterfaceClass, 7);
    EXPECT_EQ(epson.VendorName, "Epson");
    EXPECT_EQ(epson.Description, "TM-T20");
    EXPECT_EQ(epson.HardwareType, htPOSPrinter);
    EXPECT_EQ(epson.PosPrinterModel, ppEscPosEpson);
    // The Elgin's printer is its third interface; the first two are its virtual serial port.
    EXPECT_EQ(lista[4].DeviceInterface, "\\\\?\\usb#vid_20d1&pid_7008#1-6:1.2");
    EXPECT_EQ(lista[3].VendorName, "");
    EXPECT_EQ(lista[3].HardwareType, htUnknown);
}

TEST_F(USBGravado, DetectionGivesKindAndModelOfThePrinterBehindThePort) {
    struct Caso {
        std::string porta;
        TOvraUSBHardwareType tipo;
        int modelo;
        std::string portaDepois;
    } casos[] = {
        {"USB:Epson, TM-T20", htPOSPrinter, ppEscPosEpson, "USB:Epson, TM-T20"},
        {"USB:Epson", htPOSPrinter, ppEscPosEpson, "USB:Epson"}, // the display name begins with it
        {"USB", htPOSPrinter, ppEscPosEpson, "USB"},             // the first printer
        {"USB:Zebra Technologies ZTC GC420t", htLabelPrinter, 0, "USB:Zebra Technologies ZTC GC420t"},
        {"\\\\?\\usb#vid_0b1b&pid_0003", htPOSPrinter, 0, "\\\\?\\usb#vid_0b1b&pid_0003"},
        {"\\\\?\\USB#VID_0A5F&PID_00D3#1-3:1.0", htLabelPrinter, 0, "\\\\?\\USB#VID_0A5F&PID_00D3#1-3:1.0"},
        // A printer that shows its virtual serial port in its name is driven as that serial port,
        // whatever number the port had when the configuration was saved.
        {"USB:Elgin I9 (COM5)", htPOSPrinter, ppEscPosEpson, "COM5"},
        {"USB:Elgin I9 (COM12)", htPOSPrinter, ppEscPosEpson, "COM5"},
        // A serial port is matched by its number in the system's name of the device.
        {"COM5", htPOSPrinter, ppEscPosEpson, "COM5"},
        {"com5", htPOSPrinter, ppEscPosEpson, "COM5"},
        {"COM6", htUnknown, 0, "COM6"},
        {"USB:Nenhuma Assim", htUnknown, 0, "USB:Nenhuma Assim"},
        // Other kinds of port are not asked about.
        {"TCP:127.0.0.1", htUnknown, 0, "TCP:127.0.0.1"},
    };
    for (const Caso& c : casos) {
        TOvraDevice d;
        d.WinUSB().SetArqUSBID(pasta.file("OvraUSBID.ini"));
        d.SetPorta(c.porta);
        TOvraUSBHardwareType tipo = htFiscal;
        int modelo = -1;
        d.DetectarTipoEProtocoloDispositivoUSB(tipo, modelo);
        EXPECT_EQ(tipo, c.tipo) << c.porta;
        EXPECT_EQ(modelo, c.modelo) << c.porta;
        EXPECT_EQ(d.Porta(), c.portaDepois) << c.porta;
    }
}

TEST_F(USBGravado, APrinterOnUSBSwitchesTheModelAndALabelPrinterIsRefused) {
    {
        TOvraPosPrinter impressora;
        impressora.Device().WinUSB().SetArqUSBID(pasta.file("OvraUSBID.ini"));
        ImpressoraUSB epson;
        bancada.Ligar(kNoEpson, epson);
        impressora.SetPorta("USB:Epson, TM-T20");
        ASSERT_EQ(impressora.Modelo(), ppTexto);
        impressora.Ativar();
        EXPECT_EQ(impressora.Modelo(), ppEscPosEpson);
        EXPECT_TRUE(impressora.Ativo());
        impressora.Desativar();
    }
    {
        TOvraPosPrinter impressora;
        impressora.Device().WinUSB().SetArqUSBID(pasta.file("OvraUSBID.ini"));
        impressora.SetPorta("USB:Zebra Technologies ZTC GC420t");
        EXPECT_THROW_MSG(impressora.Ativar(), EPosPrinterException,
                         "Porta: USB:Zebra Technologies ZTC GC420t não está conectada a uma Impressora");
        EXPECT_FALSE(impressora.Ativo());
        EXPECT_FALSE(impressora.Device().Ativo());
    }
}

TEST_F(USBGravado, SendsInChunksAndReadsTheThreeWays) {
    ImpressoraUSB bematech;
    bancada.Ligar(kNoBematech, bematech);
    device.SetPorta("USB:Bematech MP-4200 TH");
    device.SetSendBytesCount(5);
    device.Ativar();
    EXPECT_TRUE(LogTem("  Via: bulk"));
    const std::string recibo = std::string("ABCDEFGHIJKL") + '\0' + "\x1b\x40" + std::string(5000, 'x');
    device.EnviaString(recibo);
    EXPECT_EQ(bematech.Recebido(), recibo);
    EXPECT_TRUE(LogTem("  TOvraDeviceWinUSB.EnviaString"));
    EXPECT_TRUE(LogTem("  BytesToSend:5"));

    bematech.Responder("\x12\x34");
    EXPECT_EQ(device.LeString(500, 1), "\x12");
    EXPECT_EQ(device.BytesParaLer(), 1); // the second byte waits for the next read
    EXPECT_EQ(device.LeByte(500), 0x34);
    bematech.Responder("OK\rRESTO");
    EXPECT_EQ(device.LeString(500, 0, "\r"), "OK");
    EXPECT_EQ(device.LeString(500), "RESTO");
    // Nothing comes: a time-out, not an empty answer taken for a reply.
    EXPECT_THROW_MSG(device.LeString(50, 1), platform::PlatformError, HasSubstr("timed out"));
    bematech.Responder("velho");
    device.Limpar();
    EXPECT_EQ(device.BytesParaLer(), 0);
    device.Desativar();
    EXPECT_FALSE(device.Ativo());
}

TEST_F(USBGravado, UnpluggedMidSendIsADeviceErrorAndTheBytesTakenAreKept) {
    ImpressoraUSB bematech;
    bancada.Ligar(kNoBematech, bematech);
    device.SetPorta("USB:Bematech MP-4200 TH");
    device.SetSendBytesCount(1000);
    device.Ativar();
    bematech.DesligarDepoisDe(2500);
    std::string recibo(10000, 'r');
    try {
        device.EnviaString(recibo);
        FAIL() << "a receipt sent to an unplugged printer was reported as printed";
    } catch (const platform::PlatformError& e) {
        EXPECT_THAT(e.what(), HasSubstr("No such device"));
        EXPECT_EQ(e.Codigo(), std::make_error_code(std::errc::no_such_device));
    }
    EXPECT_EQ(bematech.Recebido(), recibo.substr(0, 2500));
    EXPECT_TRUE(LogTem("PlatformError: cannot write to USB printer \\\\?\\usb#vid_0b1b&pid_0003#1-4:1.0: "
                       "No such device"));
    // Still open as far as the device knows; closing it is quiet.
    device.Desativar();
    EXPECT_FALSE(device.Ativo());
}

TEST_F(USBGravado, PortsThatCannotBeOpenedSayWhy) {
    struct Caso {
        std::string porta;
        std::string mensagem;
    } casos[] = {
        {"USB:Impressora Sumida", "Erro, dispositivo [Impressora Sumida] não encontrado"},
        // Only part of a display name finds nothing when opening: it must be the whole name.
        {"USB:Epson", "Erro, dispositivo [Epson] não encontrado"},
        {"\\\\?\\usb#vid_dead&pid_beef#9-9:1.0",
         "Erro No such device ao abrir o Porta USB \\\\?\\usb#vid_dead&pid_beef#9-9:1.0"},
        // The keyboard's interface path is not a printer's.
        {"\\\\?\\usb#vid_046d&pid_c31c#1-7:1.0",
         "Erro No such device ao abrir o Porta USB \\\\?\\usb#vid_046d&pid_c31c#1-7:1.0"},
    };
    for (const Caso& c : casos) {
        device.SetPorta(c.porta);
        EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, c.mensagem) << c.porta;
        EXPECT_FALSE(device.Ativo()) << c.porta;
    }
}

TEST(USBSemImpressoras, AnEmptyUSBPortWithoutPrintersFails) {
    BancadaUSB bancada; // a bus with nothing on it
    TOvraDevice device;
    std::vector<std::string> portas;
    device.AcharPortasUSB(portas);
    EXPECT_TRUE(portas.empty());
    device.SetPorta("USB");
    EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, "Nenhum dispositivo USB encontrado");
}

TEST(USBComDriverDoKernel, APrinterHeldByTheKernelDriverIsWrittenThroughItsNode) {
    BancadaUSB bancada;
    bancada.Carregar("epson-tm-t20-usblp.umockdev");
    TempDir pasta;
    TOvraDevice device;
    device.WinUSB().SetArqUSBID(pasta.file("OvraUSBID.ini"));
    device.SetArqLOG(pasta.file("device.log"));
    device.SetPorta("USB:Epson, TM-T20");
    device.Ativar();
    const std::string recibo = std::string("\x1b@Quendo") + '\0' + "\xff";
    device.EnviaString(recibo);
    EXPECT_EQ(bancada.Lido("/dev/usb/lp0", recibo.size()), recibo);
    device.Desativar();
    auto linhas = LinhasDoLog(pasta.file("device.log"));
    EXPECT_THAT(linhas, testing::Contains("  Via: node"));
}

} // namespace

TEST(USBComDriverDoKernel, UnpluggedMidSendThroughTheNodeIsADeviceError) {
    BancadaUSB bancada;
    bancada.Carregar("epson-tm-t20-usblp.umockdev");
    ImpressoraUSB epson;
    bancada.Ligar("/dev/usb/lp0", epson);
    TempDir pasta;
    TOvraDevice device;
    device.WinUSB().SetArqUSBID(pasta.file("OvraUSBID.ini"));
    device.SetPorta("USB:Epson, TM-T20");
    device.SetSendBytesCount(100);
    device.Ativar();
    epson.DesligarDepoisDe(250);
    const std::string recibo(1000, 'n');
    try {
        device.EnviaString(recibo);
        FAIL() << "a receipt sent to an unplugged printer was reported as printed";
    } catch (const platform::PlatformError& e) {
        EXPECT_EQ(e.Codigo(), std::make_error_code(std::errc::no_such_device)) << e.what();
    }
    EXPECT_EQ(epson.Recebido(), recibo.substr(0, 250));
    device.Desativar();
}
