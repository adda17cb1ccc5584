// First, alone: the header must compile by itself.
#include "posprinter/OvraTagProcessor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A processor with a small vocabulary whose translations show what was asked: "[<n>]" for a
// simple tag, "{<ce>|content}" for a block.
struct Processador {
    TOvraTagProcessor p;
    std::vector<std::string> pecas;

    Processador() {
        // Four simple tags share two help texts, so "</ce>" and "</lf>" get empty help; the last
        // argument false marks them as not blocks.
        p.AddTags({"<n>", "</n>", "</ce>", "</lf>"}, {"Liga Negrito", "Desliga Negrito"}, false);
        p.AddTags({"<ce>", "<ad>", "<ignorar_tags>"}, {}, true);
        p.OnTraduzirTag = [](const std::string& tag, std::string& r) { r = "[" + tag + "]"; };
        p.OnTraduzirTagBloco = [](const std::string& tag, const std::string& conteudo, std::string& r) {
            r = "{" + tag + "|" + conteudo + "}";
        };
        // Collects each piece the processor reports while decoding, so tests can see which outer
        // pieces reach the callback.
        p.OnAdicionarBlocoResposta = [this](const std::string& peca) { pecas.push_back(peca); };
    }
    std::string operator()(const std::string& texto) { return p.DecodificarTagsFormatacao(texto); }
};

// Names are trimmed, lowercased for ASCII, and bracketed where a bracket is missing, so "corte"
// becomes "<corte>" and "" becomes "<>". "Ç" keeps its case, and Tamanho is the byte length of the
// normalised name.
TEST(OvraTagProcessorTest, TagNamesAreNormalised) {
    struct Caso {
        const char* dado;
        const char* nome;
    } casos[] = {
        {"<n>", "<n>"}, {"  <N> ", "<n>"}, {"corte", "<corte>"}, {"</Corte", "</corte>"},
        {"", "<>"},     {"<Ç>", "<Ç>"},    {"ab>", "<ab>"},      {"<QRCODE_Largura>", "<qrcode_largura>"},
    };
    for (const auto& c : casos) {
        TOvraTag tag;
        tag.SetNome(c.dado);
        EXPECT_EQ(tag.Nome(), c.nome) << c.dado;
        EXPECT_EQ(tag.Tamanho(), static_cast<int>(std::string(c.nome).size()));
    }
}

// Sequencia counts from 1 across both AddTags calls, in the order added: four simple tags plus
// three blocks give 1 to 7.
TEST(OvraTagProcessorTest, ListKeepsOrderSequenceAndFirstMatch) {
    Processador proc;
    const TOvraTags& tags = proc.p.Tags();
    ASSERT_EQ(tags.Count(), 7);
    EXPECT_EQ(tags[0].Sequencia(), 1);
    EXPECT_EQ(tags[6].Sequencia(), 7);
    EXPECT_EQ(tags[1].Ajuda(), "Desliga Negrito");
    EXPECT_EQ(tags[2].Ajuda(), ""); // the help list was shorter than the tag list
    EXPECT_FALSE(tags[3].EhBloco());
    EXPECT_TRUE(tags[4].EhBloco());
    // Lookup ignores case and returns a pointer into the list itself.
    EXPECT_EQ(tags.AcharTag("<CE>"), &tags[4]);
    EXPECT_EQ(tags.AcharTag("<x>"), nullptr);

    proc.p.Tags().New().SetNome("<n>"); // a second entry of one name is listed but never found
    EXPECT_EQ(tags.AcharTag("<n>"), &tags[0]);

    std::vector<std::string> linhas{"old line"};
    // The vector is replaced, not appended to: "old line" goes, and 8 lines come back (seven tags
    // plus the duplicate). With true, each line is "name - help", and a block's line adds "Bloco -
    // ".
    proc.p.RetornarTags(linhas, true);
    ASSERT_EQ(linhas.size(), 8u);
    EXPECT_EQ(linhas[0], "<n> - Liga Negrito");
    EXPECT_EQ(linhas[4], "<ce> - Bloco - ");
    proc.p.RetornarTags(linhas, false);
    EXPECT_EQ(linhas[4], "<ce>");
}

// Unregistered tags come out lowercased, and a "<" with no ">" stays as text. A block never closed
// loses its opening tag ("<ce>abc" gives "abc"). A repeated opening pairs its first close with the
// inner opening, so the outer "</ce>" is left as a simple tag. Inside ignorar_tags everything up
// to its close stays raw.
TEST(OvraTagProcessorTest, DecodesTheLanguageEdgeCases) {
    struct Caso {
        const char* texto;
        const char* saida;
    } casos[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"<N>texto</N>", "[<n>]texto[</n>]"},
        {"Total <abc> ok", "Total <abc> ok"},
        {"<ABC>", "<abc>"},
        {"a < b", "a < b"},
        {"x<y", "x<y"},
        {"1 < 2 <n>x</n>", "1 < 2 [<n>]x[</n>]"},
        {"a<<n>b", "a<[<n>]b"},
        {"a>b<n>", "a>b[<n>]"},
        {"<ce>abc", "abc"},
        {"<ce>ab</ce>", "{<ce>|ab}"},
        {"<CE>ab</Ce>!", "{<ce>|ab}!"},
        {"<ce><n>Total</n></ce>", "{<ce>|[<n>]Total[</n>]}"},
        {"<ce><ce>a</ce></ce>", "{<ce>|a}[</ce>]"},
        {"<ad><ce>a</ce></ad>", "{<ad>|{<ce>|a}}"},
        {"<ignorar_tags><n>x</n></ignorar_tags>", "<n>x</n>"},
        {"<ignorar_tags><ce>x</ignorar_tags>y</ce>", "<ce>xy[</ce>]"},
        {"<ce></ce>", "{<ce>|}"},
        {"<ce>a</ce><ce>b</ce>", "{<ce>|a}{<ce>|b}"},
        {"<ce>a<ce>b</ce>", "{<ce>|ab}"},
        {"<n", "<n"},
        {"<>", "<>"},
        {"<Ção>x", "<Ção>x"},
    };
    // A fresh processor for each case, so no state carries from one case to the next.
    for (const auto& c : casos) {
        Processador proc;
        EXPECT_EQ(proc(c.texto), c.saida) << c.texto;
    }
}

TEST(OvraTagProcessorTest, FlagsSwitchTranslationOff) {
    Processador proc;
    // With translation off, the text passes unchanged and no piece is reported.
    proc.p.SetTraduzirTags(false);
    EXPECT_EQ(proc("<n>x</n><ce>y</ce>"), "<n>x</n><ce>y</ce>");
    EXPECT_TRUE(proc.pecas.empty());

    proc.p.SetTraduzirTags(true);
    // Ignoring tags drops registered simple tags, replaces a block by its content left raw, and
    // keeps unregistered tags.
    proc.p.SetIgnorarTags(true);
    EXPECT_EQ(proc("<n>x</n>"), "x");
    EXPECT_EQ(proc("<ce><n>x</n></ce>"), "<n>x</n>");
    EXPECT_EQ(proc("<abc>y"), "<abc>y");
    EXPECT_EQ(proc.p.TraduzirTag("<n>"), "");
    EXPECT_EQ(proc.p.TraduzirTagBloco("<ce>", "<n>a"), "<n>a");

    proc.p.SetIgnorarTags(false);
    // An empty tag name translates to nothing, and a block with one returns its content raw.
    EXPECT_EQ(proc.p.TraduzirTag(""), "");
    EXPECT_EQ(proc.p.TraduzirTagBloco("", "<n>a"), "<n>a");
    EXPECT_EQ(proc.p.TraduzirTagBloco("<ce>", "<n>a"), "{<ce>|[<n>]a}");
    proc.p.OnTraduzirTagBloco = nullptr; // content is still decoded, but the raw text stays
    EXPECT_EQ(proc.p.TraduzirTagBloco("<ce>", "<n>a"), "<n>a");
}

// Reported pieces are each run of text, each simple tag, each unregistered tag and each whole
// outer block; pieces inside a block are not reported apart.
TEST(OvraTagProcessorTest, OuterPiecesReachTheCallbackOnce) {
    Processador proc;
    proc("");
    EXPECT_TRUE(proc.pecas.empty());
    proc("no tags at all");
    EXPECT_EQ(proc.pecas, std::vector<std::string>{"no tags at all"});
    proc.pecas.clear();
    proc("a<n><ce>b<n>c</ce><zz>");
    EXPECT_EQ(proc.pecas, (std::vector<std::string>{"a", "[<n>]", "{<ce>|b[<n>]c}", "<zz>"}));
}

// The throw comes from inside a block; the next decode still reports top-level pieces, so the
// nesting depth was restored.
TEST(OvraTagProcessorTest, DepthComesBackAfterACallbackThrows) {
    Processador proc;
    proc.p.OnTraduzirTag = [](const std::string& tag, std::string& r) {
        if (tag == "</lf>")
            throw std::runtime_error("QRCode muito grande");
        r = "[" + tag + "]";
    };
    EXPECT_THROW(proc("<ce>a</lf></ce>"), std::runtime_error);
    proc.pecas.clear();
    proc("x<n>");
    EXPECT_EQ(proc.pecas, (std::vector<std::string>{"x", "[<n>]"}));
}

TEST(OvraTagProcessorTest, BlockCallbackSeesWhereTheCommandsAre) {
    Processador proc;
    std::vector<TOvraTrechos> vistos;
    proc.p.OnTraduzirTag = [&](const std::string& tag, std::string& r) {
        // Every tag but "</lf>" becomes the two bytes ESC and "!"; "</lf>" becomes "----", marked
        // as text.
        r = tag == "</lf>" ? "----" : "\x1B!";
        if (tag == "</lf>")
            proc.p.MarcarTraducaoComoTexto();
    };
    proc.p.OnTraduzirTagBloco = [&](const std::string& tag, const std::string& conteudo, std::string& r) {
        // ComandosDoConteudo gives {offset, length} ranges of command bytes in the block's
        // content.
        vistos.push_back(proc.p.ComandosDoConteudo());
        r = tag == "<ad>" ? conteudo : "(" + conteudo + ")";
    };
    // Unregistered tags and rules print text; font commands and foreign blocks are commands; a
    // block left as its content keeps its content's ranges.
    proc("<ad>ab<n>c<q></lf><ce>d</ce>e</n></ad>");
    ASSERT_EQ(vistos.size(), 2u);
    EXPECT_EQ(vistos[0], TOvraTrechos{});
    // Content of <ad>: "ab", ESC! at 2, "c", "<q>" at 5 and "----" at 8 as text, "(d)" at 12, "e",
    // ESC! at 16.
    EXPECT_EQ(vistos[1], (TOvraTrechos{{2, 2}, {12, 3}, {16, 2}}));
    vistos.clear();
    proc("<ce><ad><n>x</ad></ce>");
    ASSERT_EQ(vistos.size(), 2u);
    // The inner <ad> returns its content "ESC!x" unchanged, so <ce> sees that content's range {0,
    // 2}.
    EXPECT_EQ(vistos[1], (TOvraTrechos{{0, 2}}));
}

} // namespace
