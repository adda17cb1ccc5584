#include "app/ArquivoIni.h"

#include "platform/FileSystem.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Up to the limit a file reads as it always did; one byte more and it is refused without a read,
// and left as it is.
TEST(ArquivoIni, AFileAboveTheLimitIsRefusedAndKept) {
    testsupport::TempDir dir;
    const std::string arquivo = dir.file("Quendo.ini");
    const std::string inicio = "[TEF]\r\nGP=1\r\n;";
    std::string conteudo = inicio + std::string(kTamanhoMaximoIni - inicio.size(), 'x');
    platform::WriteFileDurable(arquivo, conteudo);
    EXPECT_EQ(AbrirIni(arquivo, "de configuração").ReadInteger("TEF", "GP", 0), 1) << "exactly the limit";

    conteudo += 'x';
    platform::WriteFileDurable(arquivo, conteudo);
    EXPECT_THROW_MSG(AbrirIni(arquivo, "de configuração"), EQuendoArquivoGrande,
                     "O arquivo de configuração \"" + arquivo + "\" passa de 1 MiB e não foi lido");
    EXPECT_EQ(platform::ReadFile(arquivo), conteudo);

    EXPECT_FALSE(AbrirIni(dir.file("nao-ha.ini"), "da venda").SectionExists("TEF")) << "missing: empty";
}

} // namespace
