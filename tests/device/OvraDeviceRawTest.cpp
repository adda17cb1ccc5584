// First, alone: the header must compile by itself.
#include "device/OvraDeviceRaw.h"

#include "device/OvraDevice.h"
#include "platform/FileSystem.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::PrivateCups;

// Each spelling resolves to the queue named "Caixa", whether it has an upper- or lower-case RAW:
// prefix or is the bare queue name, and IsRawPort must agree before anything is sent.
TEST(OvraDeviceRawTest, ARawJobReachesTheQueueByteForByte) {
    PrivateCups cups;
    std::string captura = cups.AddQueue("Caixa");
    std::string recibo;
    // The bytes run from 255 down to 0, so each byte value appears exactly once, NUL included, and
    // any byte that is changed or dropped on the way to the queue makes the comparison fail.
    for (int i = 0; i < 256; ++i)
        recibo += static_cast<char>(255 - i);
    for (const char* porta : {"RAW:Caixa", "raw:Caixa", "Caixa"}) {
        TOvraDevice device;
        device.SetPorta(porta);
        ASSERT_TRUE(device.IsRawPort()) << porta;
        device.SetNomeDocumento("Recibo");
        device.SetSendBytesCount(7); // the spooler takes the whole document at once regardless
        device.Ativar();
        device.EnviaString(recibo);
        device.Desativar();
        // The capture is awaited until it holds all 256 bytes and is then compared whole.
        EXPECT_EQ(PrivateCups::WaitForCapture(captura, recibo.size()), recibo) << porta;
        platform::DeleteFile(captura);
    }
}

// "*" means the default printer, or the first queue when no default exists.
TEST(OvraDeviceRawTest, StarIsTheDefaultPrinterOrTheFirst) {
    PrivateCups cups;
    std::string primeira = cups.AddQueue("Primeira");
    std::string segunda = cups.AddQueue("Segunda");
    TOvraDevice device;
    device.SetPorta("RAW:*");
    device.Ativar();
    device.EnviaString("sem padrao");
    // With no default set, the job lands in "Primeira", the first queue added; 10 is the length of
    // "sem padrao".
    EXPECT_EQ(PrivateCups::WaitForCapture(primeira, 10), "sem padrao");
    cups.SetDefault("Segunda");
    // The device stays active, yet after SetDefault the next send lands in "Segunda", so "*" is
    // looked up again on each send rather than once at Ativar.
    device.EnviaString("padrao");
    EXPECT_EQ(PrivateCups::WaitForCapture(segunda, 6), "padrao");
}

TEST(OvraDeviceRawTest, MissingPrintersAreNamed) {
    PrivateCups cups;
    TOvraDevice device;
    device.SetPorta("*");
    EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, "Erro Nenhuma impressora Padrão foi detectada");
    device.SetPorta("RAW:Fantasma");
    EXPECT_THROW_MSG(device.Ativar(), EOvraDevice, "Impressora não encontrada [Fantasma]");
    // A failed Ativar leaves the device inactive.
    EXPECT_FALSE(device.Ativo());
}

TEST(OvraDeviceRawTest, ListsTheInstalledPrinters) {
    PrivateCups cups;
    cups.AddQueue("Balcao");
    cups.AddQueue("Cozinha");
    TOvraDevice device;
    std::vector<std::string> portas;
    device.AcharPortasRAW(portas);
    // Each queue is listed with a "RAW:" prefix, in the order the queues were added.
    EXPECT_EQ(portas, (std::vector<std::string>{"RAW:Balcao", "RAW:Cozinha"}));
    std::vector<std::string> todas;
    device.AcharPortas(todas);
    // The full port list also holds the raw queues.
    EXPECT_NE(std::find(todas.begin(), todas.end(), "RAW:Cozinha"), todas.end());
}

} // namespace
