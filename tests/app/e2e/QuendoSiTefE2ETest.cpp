// The real program with Quendo.ini choosing the SiTef library (GP=2): the stand-in, copied beside
// the program as an installation puts it, found by the program's own loader.

#include "QuendoE2E.h"
#include "tef/sitef/OvraTEFCliSiTefComum.h"

namespace {

using namespace e2e;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A build of the stand-in ("completa", or "sem-obrigatoria", lacking an entry point).
fs::path SiTefSimulada(const std::string& variante) {
    return fs::path(QUENDO_SITEF_STANDIN_DIR) / variante / COvraCliSiTefLibNome;
}

// An approved debit sale of 12,34: the payment menu, two waits for the card, then the fields.
const char* const kDebitoAprovado = "[function]\n"
                                    "expect.function = 2\n"
                                    "expect.amount = 12,34\n"
                                    "expect.document = 1\n"
                                    "cmd = 21|0|0|0|1:A Vista;2:Pre-datado\n"
                                    "answer = 1\n"
                                    "cmd = 23|0|0|0|INSIRA O CARTAO\n"
                                    "repeat = 2\n"
                                    "cmd = 0|100|0|0|0100\n"
                                    "cmd = 0|105|0|0|20250601115959\n"
                                    "cmd = 0|133|0|0|123456\n"
                                    "cmd = 0|134|0|0|999888\n"
                                    "cmd = 0|135|0|0|AUT55\n"
                                    "cmd = 0|156|0|0|REDE\n"
                                    "cmd = 0|950|0|0|11.222.333/0001-81\n"
                                    "cmd = 0|121|0|0|VIA CLIENTE\\x0D\\x0ADEBITO 12,34\n"
                                    "cmd = 0|122|0|0|VIA LOJA\n";

class QuendoSiTefE2E : public QuendoE2E {
protected:
    QuendoSiTefE2E() {
        std::ofstream(pasta / "Quendo.ini") << "[TEF]\r\nGP=2\r\n[Quendo]\r\nExibirRastro=0\r\n"
                                            << "[PosPrinter]\r\nPorta=FILE:" << impressora.string() << "\r\n";
        fs::copy_file(SiTefSimulada("completa"), bin / COvraCliSiTefLibNome);
        ambiente["CLISITEF_SCENARIO"] = (pasta / "cenario-sitef.txt").string();
    }

    void Cenario(const std::string& funcoes) {
        std::ofstream(pasta / "cenario-sitef.txt")
            << "ledger = " << (pasta / "ledger.txt").string()
            << "\ntranscript = " << (pasta / "transcricao.txt").string() << "\n"
            << funcoes;
    }

    fs::path impressora = pasta / "impressora.bin";
};

TEST_F(QuendoSiTefE2E, VendaWithSiTefLeavesTheResultTheLogCopyAndTheReceiptsAndFinalisesOnce) {
    Cenario(kDebitoAprovado);
    testsupport::ScopedLocale locale("C.UTF-8");
    const Execucao e = Rodar({"venda", "04", "PEDIDO9", "1234"}, "menu 0\n", "");
    ASSERT_EQ(e.codigo, 0) << e.erros;
    EXPECT_THAT(e.erros, HasSubstr("menu: "));
    EXPECT_EQ(Ler(pasta / "tmp" / "tef_04_PEDIDO9.txt"),
              "OK|999888|REDE|11.222.333/0001-81|AUT55||12.34|0|parcNenhum|Debito|0|0|0|0\n"
              "@_@\nVIA CLIENTE\r\nDEBITO 12,34\r\n\n@_@\nVIA LOJA\r\n\n@_@\n\r\n");
    const std::string log = Ler(pasta / "tmp" / "tef_04_PEDIDO9.log");
    EXPECT_THAT(log, HasSubstr("Sucesso: SIM\r\n"));
    EXPECT_THAT(log, HasSubstr("- NSU: 999888\r\n"));
    EXPECT_THAT(log, ::testing::Not(HasSubstr("PWINFO_REQNUM"))) << "a PayGo Web line";
    const std::string impresso = Ler(impressora);
    ASSERT_THAT(impresso, HasSubstr("VIA CLIENTE\nDEBITO 12,34"));
    EXPECT_LT(impresso.find("VIA LOJA"), impresso.find("VIA CLIENTE")) << "the establishment's copy first";
    // One finalisation, confirming the sale's own document.
    EXPECT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre("C|1|2|12,34|1"));
    EXPECT_THAT(Transcricao("FinalizaFuncaoSiTefInterativo("), ElementsAre(HasSubstr("(1, 1, ")));
}

TEST_F(QuendoSiTefE2E, ACancelledOrRefusedSiTefSaleExits11AndIsNeverConfirmed) {
    struct Caso {
        const char* nome;
        const char* cenario;
        const char* roteiro;
        bool resultado; // the run writes its result file (every failure does)
    };
    const std::string campos = "cmd = 0|134|0|0|999888\ncmd = 0|121|0|0|VIA CLIENTE\n";
    const std::string cancelada = "[function]\ncmd = 21|0|0|0|1:A Vista;2:Pre-datado\n" + campos;
    // The library had delivered an NSU and a receipt before it refused.
    const std::string negada = "[function]\n" + campos + "end = -5\n";
    const Caso casos[] = {
        {"cancelled at the menu", cancelada.c_str(), "menu cancelar\nerro\n", true},
        {"refused after receipt lines", negada.c_str(), "erro\n", true},
        {"configuration refused", "configure = 3\n", "", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Cenario(c.cenario);
        fs::remove(pasta / "ledger.txt");
        fs::remove(pasta / "transcricao.txt");
        fs::remove_all(pasta / "tmp");
        const Execucao e = Rodar({"venda", "04", "PEDIDO9", "1234"}, c.roteiro, "");
        EXPECT_EQ(e.codigo, 11) << e.erros;
        const fs::path resultado = pasta / "tmp" / "tef_04_PEDIDO9.txt";
        ASSERT_EQ(fs::exists(resultado), c.resultado);
        if (c.resultado) {
            EXPECT_THAT(Ler(resultado), ::testing::StartsWith("ERR|"));
        }
        EXPECT_THAT(Transcricao("FinalizaFuncaoSiTefInterativo(1,"), ::testing::IsEmpty());
        for (const auto& l : Linhas(pasta / "ledger.txt"))
            EXPECT_NE(l[0], 'C') << l;
    }
}

TEST_F(QuendoSiTefE2E, AdminWithSiTefRunsItsMenuAndPrintsTheReport) {
    Cenario("[function]\n"
            "expect.function = 110\n"
            "cmd = 21|0|0|0|1:Reimpressao;2:Relatorio\n"
            "answer = 2\n"
            "cmd = 0|122|0|0|RELATORIO DO DIA\n");
    const Execucao e = Rodar({"admin"}, "menu 1\n", "");
    ASSERT_EQ(e.codigo, 0) << e.erros;
    // Without a code and an identifier both parts of the name are empty.
    EXPECT_EQ(Ler(pasta / "tmp" / "tef__.txt"), "OK|||||\n@_@\n\n@_@\nRELATORIO DO DIA\r\n\n@_@\n\r\n");
    EXPECT_THAT(Ler(pasta / "tmp" / "tef__.log"), HasSubstr("- btAdministrativoClick"));
    EXPECT_THAT(Ler(impressora), HasSubstr("RELATORIO DO DIA"));
    EXPECT_THAT(Transcricao("IniciaFuncaoSiTefInterativo(110,"), ::testing::SizeIs(1));
    // A function that delivered a receipt is finalised, once (an administrative operation has no
    // document of its own).
    EXPECT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre("C||110|0,00|1"));
    EXPECT_THAT(Transcricao("FinalizaFuncaoSiTefInterativo("), ElementsAre(HasSubstr("confirmed")));
}

TEST_F(QuendoSiTefE2E, AKillRightAfterApprovalIsFinalisedExactlyOnceByTheNextVenda) {
    Cenario(kDebitoAprovado);
    const long guardada = PassoQueGuardaAResposta({"venda", "04", "PEDIDO9", "1234"}, "menu 0\n");
    ASSERT_GT(guardada, 0);
    for (const fs::path& p :
         {bin / "tef", bin / "Venda.ini", pasta / "tmp", pasta / "ledger.txt", pasta / "transcricao.txt"})
        fs::remove_all(p);

    // Killed once the approved response is on disk, before anything was finalised.
    ambiente["QUENDO_MORRER_NA_CHAMADA"] = std::to_string(guardada + 1);
    const Execucao morta = Rodar({"venda", "04", "PEDIDO9", "1234"}, "menu 0\n", "");
    ambiente.erase("QUENDO_MORRER_NA_CHAMADA");
    ASSERT_EQ(morta.codigo, 128 + SIGKILL) << morta.erros;
    ASSERT_THAT(Linhas(pasta / "ledger.txt"), ElementsAre(::testing::StartsWith("P|1|2|12,34|")));
    EXPECT_FALSE(fs::exists(pasta / "tmp" / "tef_04_PEDIDO9.txt"));

    // The caller's retry of the same request finalises the stored one and answers with it, asking
    // nothing; its run ended normally, so the same request then pays anew, and finds nothing left.
    Cenario(std::string(kDebitoAprovado)
                .replace(std::string(kDebitoAprovado).find("expect.document = 1\n"),
                         std::string("expect.document = 1\n").size(), ""));
    const Execucao retry = Rodar({"venda", "04", "PEDIDO9", "1234"}, "", "");
    ASSERT_EQ(retry.codigo, 0) << retry.erros;
    EXPECT_THAT(Ler(pasta / "tmp" / "tef_04_PEDIDO9.txt"), ::testing::StartsWith("OK|999888|"));
    const Execucao nova = Rodar({"venda", "04", "PEDIDO9", "1234"}, "menu 0\n", "");
    ASSERT_EQ(nova.codigo, 0) << nova.erros;
    const auto ledger = Linhas(pasta / "ledger.txt");
    ASSERT_EQ(ledger.size(), 2u) << ::testing::PrintToString(ledger);
    EXPECT_THAT(ledger[0], ::testing::StartsWith("C|1|2|12,34|1"));
    for (const auto& l : ledger)
        EXPECT_THAT(l, ::testing::EndsWith("|1")) << "finalised once";
    for (const auto& l : ledger)
        EXPECT_EQ(l[0], 'C') << l;
}

// The program looks for the library beside itself first, then through the system's search; a
// library found first is used even when it is not usable, so no other one is taken behind the
// operator's back.
TEST_F(QuendoSiTefE2E, TheLibraryIsLoadedFromBesideTheProgramBeforeTheSystemSearch) {
    struct Caso {
        const char* nome;
        const char* junto;   // the build beside the program, or none
        const char* sistema; // the build in the system's search path, or none
        int codigo;
    };
    const Caso casos[] = {
        {"beside the program", "completa", "", 0},
        {"beside the program before the system's", "completa", "sem-obrigatoria", 0},
        {"an unusable one beside the program is not passed over", "sem-obrigatoria", "completa", 11},
        {"the system's search", "", "completa", 0},
        {"nowhere", "", "", 11},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Cenario("");
        fs::remove(pasta / "transcricao.txt");
        fs::remove(bin / COvraCliSiTefLibNome);
        if (*c.junto != '\0')
            fs::copy_file(SiTefSimulada(c.junto), bin / COvraCliSiTefLibNome);
        ambiente["LD_LIBRARY_PATH"] =
            *c.sistema != '\0' ? SiTefSimulada(c.sistema).parent_path().string() : "";
        const Execucao e = Rodar({"ativar"}, "", "0");
        EXPECT_EQ(e.codigo, c.codigo) << e.erros;
        EXPECT_EQ(Transcricao("ConfiguraIntSiTefInterativoEx(").size(), c.codigo == 0 ? 1u : 0u);
    }
}

} // namespace
