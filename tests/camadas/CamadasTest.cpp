/*
 * Tests the include checker by planting small source trees in a temporary root and comparing what
 * Verificar reports with what each tree expects. Each Arvore gives a case name, the files as path
 * and content, and the expected reports as the "file:line" they must start with plus a piece of
 * the reason they must contain. The expected reports are listed in the checker's order, file then
 * line. Two more tests check the counts a run returns, and run the checker's own program through
 * the shell, reading its exit status and output.
 */
#include "tests/camadas/Camadas.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Arquivos = std::vector<std::pair<std::string, std::string>>;

// Creates each file's folders first. Binary mode writes the content exactly as given, so a "\r\n"
// in a case stays a CR before the newline. The temporary stream flushes and closes at the end of
// the statement.
void Plantar(const std::string& raiz, const Arquivos& arquivos) {
    for (const auto& [caminho, conteudo] : arquivos) {
        const std::filesystem::path p = std::filesystem::path(raiz) / caminho;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << conteudo;
    }
}

// A small tree and what the checker must report on it: "file:line" and a piece of the reason.
struct Arvore {
    // Becomes the instance's test name, so it can hold only letters, digits and underscores.
    const char* nome;
    Arquivos arquivos;
    // An empty list means the tree must produce no report at all.
    std::vector<std::pair<std::string, std::string>> esperado;
};

const Arvore Arvores[] = {
    {"DeviceIncludingTef",
     {{"device/OvraDevice.h", ""},
      {"device/OvraDevice.cpp",
       "#include \"OvraDevice.h\"\n#include \"platform/Text.h\"\n#include \"tef/OvraTEFComum.h\"\n"},
      {"platform/Text.h", ""},
      {"tef/OvraTEFComum.h", ""}},
     {{"device/OvraDevice.cpp:3", "device/ includes tef/OvraTEFComum.h: device/ may include platform/"}}},
    {"PlatformIncludingAnythingAboveIt",
     {{"platform/Clock.cpp", "#include \"Clock.h\"\n#include \"device/OvraDevice.h\"\n"},
      {"platform/Clock.h", ""},
      {"platform/posix/SystemClock.cpp", "#include \"../Clock.h\"\n#include \"platform/Clock.h\"\n"}},
     {{"platform/Clock.cpp:2", "platform/ includes nothing of the house outside itself"}}},
    {"PosPrinterReachesDeviceAndPlatformOnly",
     {{"posprinter/OvraPosPrinter.cpp", "#include \"device/OvraDevice.h\"\n#include \"platform/Text.h\"\n"
                                        "#include \"tef/OvraTEFComum.h\"\n"}},
     {{"posprinter/OvraPosPrinter.cpp:3", "posprinter/ includes tef/OvraTEFComum.h"}}},
    {"DriversDoNotIncludeEachOther",
     {{"tef/paygoweb/Driver.h", ""},
      {"tef/paygoweb/Driver.cpp", "#include \"Driver.h\"\n#include \"tef/sitef/Driver.h\"\n"},
      {"tef/sitef/Driver.h", ""},
      {"tef/sitef/Driver.cpp", "#include \"Driver.h\"\n\n#include \"../paygoweb/Driver.h\"\n"}},
     {{"tef/paygoweb/Driver.cpp:2", "tef/paygoweb/ includes tef/sitef/Driver.h"},
      {"tef/sitef/Driver.cpp:3", "tef/sitef/ includes tef/paygoweb/Driver.h"}}},
    {"DriverReachesTefAndPlatformOnly",
     {{"tef/paygoweb/Driver.cpp", "#include \"tef/OvraTEFAPI.h\"\n#include \"platform/Text.h\"\n"
                                  "#include \"device/OvraDevice.h\"\n#include \"app/uVendaClass.h\"\n"}},
     {{"tef/paygoweb/Driver.cpp:3", "tef/paygoweb/ may include platform/, tef/"},
      {"tef/paygoweb/Driver.cpp:4", "tef/paygoweb/ includes app/uVendaClass.h"}}},
    {"OnlyTheFactoryIncludesDrivers",
     {{"tef/paygoweb/OvraTEFAPIPayGoWeb.h", ""},
      {"tef/OvraTEFAPICriarTEF.cpp", "#include \"paygoweb/OvraTEFAPIPayGoWeb.h\"\n"
                                     "#include \"tef/sitef/OvraTEFAPISiTef.h\"\n"},
      {"tef/OvraTEFAPI.cpp", "#include \"paygoweb/OvraTEFAPIPayGoWeb.h\"\n"},
      {"tef/OvraTEFAPI.h", "#pragma once\n#include \"tef/sitef/OvraTEFAPISiTef.h\"\n"}},
     {{"tef/OvraTEFAPI.cpp:1", "only tef/OvraTEFAPICriarTEF.cpp"},
      {"tef/OvraTEFAPI.h:2", "tef/ includes the driver header tef/sitef/OvraTEFAPISiTef.h"}}},
    {"QtOnlyInApp",
     {{"tef/OvraTEFAPI.cpp", "#include <QString>\n"},
      {"device/OvraDevice.h", "#include <QtCore/QObject>\n#include \"ui_Principal.h\"\n"},
      {"app/gui/Principal.cpp",
       "#include <QString>\n#include <QtWidgets/QDialog>\n#include \"ui_Principal.h\"\n"}},
     {{"device/OvraDevice.h:1", "Qt header <QtCore/QObject> outside app/"},
      {"device/OvraDevice.h:2", "Qt header \"ui_Principal.h\" outside app/"},
      {"tef/OvraTEFAPI.cpp:1", "Qt header <QString> outside app/"}}},
    {"OperatingSystemOnlyInPlatform",
     {{"device/OvraDevice.cpp",
       "#include <cstdio>\n#include <unistd.h>\n#include <sys/ioctl.h>\n"
       "#include <Windows.h>\n#include <cups/cups.h>\n#include <libusb-1.0/libusb.h>\n"
       "#include <bluetooth/rfcomm.h>\n#include <netinet/in.h>\n#include <string>\n"},
      {"app/uVendaClass.cpp", "#include <termios.h>\n"},
      {"tef/OvraTEFComum.cpp", "#include <dlfcn.h>\n#include <pthread.h>\n"},
      {"platform/posix/Tudo.cpp", "#include <unistd.h>\n#include <sys/ioctl.h>\n#include <cups/cups.h>\n"
                                  "#include <termios.h>\n#include <dlfcn.h>\n#include <iconv.h>\n"},
      {"platform/win32/Tudo.cpp", "#include <windows.h>\n#include <winspool.h>\n"}},
     {{"app/uVendaClass.cpp:1", "operating-system header <termios.h> outside platform/"},
      {"device/OvraDevice.cpp:2", "<unistd.h>"},
      {"device/OvraDevice.cpp:3", "<sys/ioctl.h>"},
      {"device/OvraDevice.cpp:4", "<Windows.h>"},
      {"device/OvraDevice.cpp:5", "<cups/cups.h>"},
      {"device/OvraDevice.cpp:6", "<libusb-1.0/libusb.h>"},
      {"device/OvraDevice.cpp:7", "<bluetooth/rfcomm.h>"},
      {"device/OvraDevice.cpp:8", "<netinet/in.h>"},
      {"tef/OvraTEFComum.cpp:1", "<dlfcn.h>"},
      {"tef/OvraTEFComum.cpp:2", "<pthread.h>"}}},
    {"ProductNeverIncludesTests",
     {{"tef/OvraTEFComum.cpp", "#include \"tests/support/TestSupport.h\"\n"},
      {"bench/Medida.h", ""},
      {"device/OvraDevice.cpp", "#include \"../bench/Medida.h\"\n"}},
     {{"device/OvraDevice.cpp:1", "product code includes bench/ (bench/Medida.h)"},
      {"tef/OvraTEFComum.cpp:1", "product code includes tests/ (tests/support/TestSupport.h)"}}},
    {"StandInsIncludeNothingOfTheProduct",
     {{"testlibs/Roteiro.h", ""},
      {"testlibs/PGWebLibSimulada.cpp", "#include \"Roteiro.h\"\n#include <cstdio>\n"
                                        "#include \"platform/Text.h\"\n#include \"tef/OvraTEFComum.h\"\n"
                                        "#include <dlfcn.h>\n"}},
     {{"testlibs/PGWebLibSimulada.cpp:3", "testlibs/ includes product code (platform/Text.h)"},
      {"testlibs/PGWebLibSimulada.cpp:4", "testlibs/ includes product code (tef/OvraTEFComum.h)"},
      {"testlibs/PGWebLibSimulada.cpp:5", "operating-system header <dlfcn.h>"}}},
    {"AppReachesEverythingButTheStandIns",
     {{"app/uVendaClass.cpp",
       "#include \"platform/Text.h\"\n#include \"device/OvraDevice.h\"\n"
       "#include \"posprinter/OvraPosPrinter.h\"\n#include \"tef/OvraTEFAPI.h\"\n"
       "#include \"tef/paygoweb/OvraTEFAPIPayGoWeb.h\"\n#include \"testlibs/Roteiro.h\"\n"}},
     {{"app/uVendaClass.cpp:6", "app/ includes testlibs/Roteiro.h"}}},
    {"HowAnIncludeIsWritten",
     {{"device/OvraDevice.cpp", "// #include <unistd.h>\n  #  include   <unistd.h>  // why\n"
                                "#include_next <unistd.h>\n#define INCLUDE <unistd.h>\n#include INCLUDE\n"
                                "\t#include\t\"tef/OvraTEFComum.h\"\r\n#include <unistd.h\n"
                                "#include \"../../fora/unistd.h\"\n"},
      {"device/Notas.txt", "#include <unistd.h>\n"}},
     {{"device/OvraDevice.cpp:2", "<unistd.h>"}, {"device/OvraDevice.cpp:6", "device/ includes tef/"}}},
    {"FoldersTheHouseDoesNotHaveYet",
     {{"platform/Text.cpp", "#include \"Text.h\"\n#include <iconv.h>\n"},
      {"tef/OvraTEFComum.cpp", "#include \"platform/Text.h\"\n"}},
     {}},
};

class CamadasArvore : public ::testing::TestWithParam<Arvore> {};

// The count must match first; then each formatted report must start with the expected place and
// contain the expected piece. A reordered or an extra report therefore fails.
TEST_P(CamadasArvore, ReportsEveryWrongIncludeAndNothingElse) {
    const Arvore& arvore = GetParam();
    // Each case gets a fresh empty root, so files planted by one tree never reach another.
    testsupport::TempDir raiz;
    Plantar(raiz.path(), arvore.arquivos);

    const camadas::Resultado r = camadas::Verificar(raiz.path());

    std::vector<std::string> achado;
    for (const auto& v : r.violacoes)
        achado.push_back(camadas::Formatar(v));
    // ASSERT stops before esperado is indexed when the counts differ, and prints every report
    // found.
    ASSERT_EQ(achado.size(), arvore.esperado.size()) << ::testing::PrintToString(achado);
    for (std::size_t i = 0; i < achado.size(); ++i) {
        const auto& [onde, trecho] = arvore.esperado[i];
        EXPECT_EQ(achado[i].rfind(onde + ": ", 0), 0u) << achado[i] << " (expected at " << onde << ")";
        EXPECT_NE(achado[i].find(trecho), std::string::npos) << achado[i] << " (expected: " << trecho << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Arvores, CamadasArvore, ::testing::ValuesIn(Arvores),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(Camadas, CountsWhatItReadsSoAnEmptyRootCannotPassAsClean) {
    testsupport::TempDir raiz;
    EXPECT_EQ(camadas::Verificar(raiz.path()).arquivos, 0);

    Plantar(raiz.path(), {{"tef/OvraTEFComum.cpp", "#include \"OvraTEFComum.h\"\n#include <string>\n"},
                          {"tef/OvraTEFComum.h", "#pragma once\n"},
                          {"tests/tef/OvraTEFComumTest.cpp", "#include <unistd.h>\n"}});
    const camadas::Resultado r = camadas::Verificar(raiz.path());
    EXPECT_EQ(r.arquivos, 2); // tests/ is read by no rule
    EXPECT_EQ(r.inclusoes, 2);
    EXPECT_TRUE(r.violacoes.empty());
}

// The program CTest runs: pointed at a root, it prints the reports and fails; a clean tree passes;
// a root with nothing to check fails too.
TEST(Camadas, TheProgramPrintsFileAndLineAndFails) {
    testsupport::TempDir raiz;
    testsupport::TempDir saida;
    // Runs the program named by QUENDO_VERIFICAR_CAMADAS on a root through the shell. Stdout and
    // stderr both go to a file in a separate temporary folder, so the output is never planted
    // inside the root being checked.
    auto rodar = [&](const std::string& onde) {
        const std::string comando = std::string("\"") + QUENDO_VERIFICAR_CAMADAS + "\" \"" + onde +
                                    "\" > \"" + saida.file("saida.txt") + "\" 2>&1";
        const int status = std::system(comando.c_str());
        std::ifstream f(saida.file("saida.txt"));
        std::stringstream texto;
        texto << f.rdbuf();
        // std::system returns a wait status here, so the exit code is taken out with WEXITSTATUS;
        // a program that did not exit normally gives -1.
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, texto.str());
    };

    // A root with nothing to check exits with 2.
    EXPECT_EQ(rodar(raiz.path()).first, 2);

    Plantar(raiz.path(), {{"device/OvraDevice.cpp", "#include \"platform/Text.h\"\n"}});
    // A single allowed include exits with 0.
    EXPECT_EQ(rodar(raiz.path()).first, 0);

    // This rewrites the same file with a second line that breaks the rule. The program exits with
    // 1 and prints the report in the Formatar form, followed by a newline.
    Plantar(raiz.path(),
            {{"device/OvraDevice.cpp", "#include \"platform/Text.h\"\n#include \"tef/OvraTEFAPI.h\"\n"}});
    const auto [status, texto] = rodar(raiz.path());
    EXPECT_EQ(status, 1);
    EXPECT_NE(texto.find("device/OvraDevice.cpp:2: device/ includes tef/OvraTEFAPI.h: device/ may include "
                         "platform/\n"),
              std::string::npos)
        << texto;
}

} // namespace
