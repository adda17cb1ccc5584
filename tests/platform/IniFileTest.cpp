/*
 * Checks IniFile against real files in a temporary folder, reading each file back raw with
 * platform::ReadFile so the exact bytes on disk are compared. The cases cover a missing file, a
 * write reaching the file at once with CRLF line ends, lines the class does not understand
 * surviving a rewrite, typed reads under a pt_BR locale, single-byte text on disk, batched saves
 * with Lote, erasing, and an unwritable path. Section and key names match without regard to case.
 */
#include "platform/IniFile.h"

#include "platform/DateTime.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/PlatformError.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using platform::IniFile;

TEST(IniFile, MissingFileReadsAsEmptyAndIsNotCreatedByReading) {
    testsupport::TempDir dir;
    IniFile ini(dir.file("nada.ini"));
    EXPECT_TRUE(ini.Sections().empty());
    // A missing file behaves as empty: every read returns its default, and reading does not create
    // the file.
    EXPECT_EQ(ini.ReadString("A", "b", "padrao"), "padrao");
    EXPECT_EQ(ini.ReadInteger("A", "b", 7), 7);
    EXPECT_FALSE(platform::FileExists(dir.file("nada.ini")));
}

TEST(IniFile, EachWriteReachesTheFileAtOnce) {
    testsupport::TempDir dir;
    IniFile ini(dir.file("a.ini"));
    ini.WriteString("Venda", "NumOperacao", "12");
    EXPECT_EQ(platform::ReadFile(dir.file("a.ini")), "[Venda]\r\nNumOperacao=12\r\n");
    ini.WriteInteger("Venda", "Status", 2);
    ini.WriteString("Valores", "ValorInicial", "10");
    // Each write rewrites the whole file at once. Keys stay in the order first written, and a
    // blank line separates sections.
    EXPECT_EQ(platform::ReadFile(dir.file("a.ini")),
              "[Venda]\r\nNumOperacao=12\r\nStatus=2\r\n\r\n[Valores]\r\nValorInicial=10\r\n");
    IniFile outro(dir.file("a.ini"));
    // A fresh object reads the file back, matching "venda" and "STATUS" regardless of case.
    EXPECT_EQ(outro.ReadInteger("venda", "STATUS", 0), 2);
}

TEST(IniFile, UnknownSectionsKeysAndCommentsSurviveARewrite) {
    testsupport::TempDir dir;
    const std::string texto =
        "; feito por outro programa\r\n[TEF]\r\nModelo=1\r\nChaveNova = x y \r\n# nota\r\n"
        "lixo sem igual\r\n\r\n[Outra]\r\nk=v\r\n";
    platform::WriteFileDurable(dir.file("q.ini"), texto);
    IniFile ini(dir.file("q.ini"));
    EXPECT_EQ(ini.ReadString("TEF", "ChaveNova", ""), "x y");
    ini.WriteString("TEF", "Modelo", "2");
    ini.WriteString("TEF", "Log", "tef.log");
    // Spaces around '=' and at the value's end are dropped, so the rewrite saves "ChaveNova=x y".
    // Comment lines and lines without '=' stay where they were. A new key goes after the section's
    // last line, before the blank line.
    EXPECT_EQ(platform::ReadFile(dir.file("q.ini")),
              "; feito por outro programa\r\n[TEF]\r\nModelo=2\r\nChaveNova=x y\r\n# nota\r\n"
              "lixo sem igual\r\nLog=tef.log\r\n\r\n[Outra]\r\nk=v\r\n");
}

TEST(IniFile, TypedValuesAndDefaults) {
    testsupport::TempDir dir;
    testsupport::ScopedLocale ptbr("pt_BR.UTF-8");
#ifdef _WIN32
    // Windows takes the user's regional settings, not the locale variables: the values are written
    // the way this machine's settings write them.
    const platform::LocaleFormats f = platform::UserLocaleFormats();
    const platform::TDateTime quando = *platform::EncodeDateTime(2026, 12, 10, 18, 4, 15);
    platform::WriteFileDurable(
        dir.file("t.ini"),
        "[S]\nint=42\nruim=4x\nbool=5\nzero=0\nfloat=19" + std::string(1, f.separadorDecimal) +
            "99\ndata=" + platform::FormatDateTime(f.formatoDataCurta + " " + f.formatoHoraLonga, quando) +
            "\nsodata=" + platform::FormatDateTime(f.formatoDataCurta, quando) + "\n");
#else
    // The values use pt_BR formats: a decimal comma and dd/mm/yyyy dates.
    platform::WriteFileDurable(dir.file("t.ini"), "[S]\nint=42\nruim=4x\nbool=5\nzero=0\nfloat=19,99\n"
                                                  "data=10/12/2026 18:04:15\nsodata=10/12/2026\n");
#endif
    IniFile ini(dir.file("t.ini"));
    EXPECT_EQ(ini.ReadInteger("S", "int", 0), 42);
    // "4x" is not an integer, so the default comes back. ReadBool takes 5 as true and 0 as false.
    // The check on "4x" with default true shows only that it does not read as false.
    EXPECT_EQ(ini.ReadInteger("S", "ruim", -1), -1);
    EXPECT_TRUE(ini.ReadBool("S", "bool", false));
    EXPECT_FALSE(ini.ReadBool("S", "zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "ruim", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "float", 0), 19.99);
    EXPECT_EQ(ini.ReadDateTime("S", "data", {}), platform::EncodeDateTime(2026, 12, 10, 18, 4, 15));
    // A date without a time reads as midnight of that day.
    EXPECT_EQ(ini.ReadDateTime("S", "sodata", {}), platform::EncodeDate(2026, 12, 10));
    EXPECT_EQ(ini.ReadDateTime("S", "ruim", platform::TDateTime(5)), platform::TDateTime(5));
}

TEST(IniFile, TextIsSingleByteOnDiskAndLineBreaksCannotSplitAValue) {
    testsupport::TempDir dir;
    IniFile ini(dir.file("c.ini"));
    ini.WriteString("Formas", "03", "Cartão de Crédito");
    ini.WriteString("Formas", "multi", "a\r\nb=c");
    // The CR and LF inside a value each become a space, so "a\r\nb=c" is saved on one line as "a
    // b=c". Re-reading then finds two keys, not a stray "b". Each accented character is one byte
    // on disk and reads back as the same text.
    EXPECT_EQ(platform::ReadFile(dir.file("c.ini")), "[Formas]\r\n03=Cart\xE3o de Cr\xE9"
                                                     "dito\r\nmulti=a  b=c\r\n");
    IniFile relido(dir.file("c.ini"));
    EXPECT_EQ(relido.ReadString("Formas", "03", ""), "Cartão de Crédito");
    EXPECT_EQ(relido.Keys("Formas").size(), 2u);
}

TEST(IniFile, BatchSavesOnceAndOnlyWhenConcluded) {
    testsupport::TempDir dir;
    IniFile ini(dir.file("b.ini"));
    ini.WriteString("A", "k", "antigo");
    {
        IniFile::Lote lote(ini);
        ini.Clear();
        ini.WriteString("A", "k", "novo");
        // While a Lote is open, writes do not reach the file.
        EXPECT_EQ(platform::ReadFile(dir.file("b.ini")), "[A]\r\nk=antigo\r\n");
        // dropped without Concluir, as when an error unwinds: the file keeps its content
    }
    // The Lote was dropped without Concluir, so nothing was saved.
    EXPECT_EQ(platform::ReadFile(dir.file("b.ini")), "[A]\r\nk=antigo\r\n");
    IniFile::Lote lote(ini);
    ini.WriteString("A", "k", "novo");
    // Concluir saves what was written during the batch.
    lote.Concluir();
    EXPECT_EQ(platform::ReadFile(dir.file("b.ini")), "[A]\r\nk=novo\r\n");
}

TEST(IniFile, EraseAndDelete) {
    testsupport::TempDir dir;
    IniFile ini(dir.file("e.ini"));
    ini.WriteString("A", "x", "1");
    ini.WriteString("A", "y", "2");
    ini.WriteString("B", "z", "3");
    ini.DeleteKey("a", "X");
    ini.EraseSection("b");
    // DeleteKey and EraseSection match names regardless of case. Erasing B removes its header and
    // the blank line before it.
    EXPECT_EQ(platform::ReadFile(dir.file("e.ini")), "[A]\r\ny=2\r\n");
}

TEST(IniFile, UnwritableFileIsAnErrorNamingIt) {
    testsupport::TempDir dir;
    IniFile ini(dir.file("sem/pasta/x.ini"));
    // A missing folder makes the write throw a PlatformError whose message contains the file's
    // name.
    EXPECT_THROW_MSG(ini.WriteString("A", "b", "c"), platform::PlatformError, ::testing::HasSubstr("x.ini"));
}
