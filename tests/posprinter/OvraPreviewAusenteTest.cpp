// Built where the receipt preview is left out (the Windows cross builds).
#include "platform/FileSystem.h"
#include "posprinter/OvraPosPrinter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::TempDir;

// A "PREVIEW:" port still captures what was printed; its close says that no picture can be drawn
// here, and neither loses the capture nor leaves a picture behind.
TEST(OvraPreviewAusenteTest, APreviewPortKeepsItsCaptureAndSaysWhyThereIsNoPicture) {
    TempDir dir;
    TOvraPosPrinter p;
    p.SetModelo(ppEscPosEpson);
    p.SetPorta("PREVIEW:" + dir.file("recibo.bin"));
    p.Ativar();
    p.Imprimir("Quendo\n");
    try {
        p.Desativar();
        ADD_FAILURE() << "the close did not fail";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Prévia de PREVIEW:" + dir.file("recibo.bin") +
                                             " não gerada: não disponível nesta compilação (feita sem "
                                             "zxing-cpp e libpng)");
    }
    EXPECT_NE(platform::ReadFile(dir.file("recibo.bin")).find("Quendo\n"), std::string::npos);
    EXPECT_FALSE(platform::FileExists(dir.file("recibo.png")));
}

} // namespace
