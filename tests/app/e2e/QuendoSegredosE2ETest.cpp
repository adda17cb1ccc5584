// Card data typed at the counter, through the real program and each library's stand-in: the card
// number, its expiry, its security code and a password go to the library, and to no file of the
// program's (TEF files, the TEF log, the sale file, the result file and its log copy, the receipts)
// nor to its standard error, save the card number's first six and last four digits.

#include "QuendoE2E.h"
#include "tef/sitef/OvraTEFCliSiTefComum.h"

#include <cctype>
#include <set>

namespace {

using namespace e2e;
using ::testing::HasSubstr;

struct Biblioteca {
    const char* nome;
    const char* gp;
    const char* cenario; // the library's transaction: the captures, then an approval
    std::vector<std::string> segredos;
    std::vector<std::string> mascarados; // what a TEF file may keep instead
};

// The captures in the order each stand-in asks for them: card number, expiry, security code,
// password.
const Biblioteca kBibliotecas[] = {
    {"PayGoWeb",
     "1",
     "[transaction]\n"
     "step = capture\nrecord = 241 2\nrec.szPrompt = NUMERO DO CARTAO\nrec.bValidacaoDado = 2\n"
     "step = capture\nrecord = 194 2\nrec.szPrompt = VALIDADE\nrec.bValidacaoDado = 4\n"
     "step = capture\nrecord = 240 2\nrec.szPrompt = CODIGO DE SEGURANCA\nrec.bOcultarDadosDigitados = 1\n"
     "step = capture\nrecord = 245 17\nrec.szPrompt = SENHA DO LOJISTA\n"
     "step = 0\n"
     "result.241 = 4111111111111111\nresult.194 = 0331\nresult.240 = 9471\nresult.245 = 73645\n"
     "result.50 = 77\nresult.53 = REDE\nresult.54 = LOJA1\nresult.66 = APROVADA\nresult.67 = 1\n"
     "result.68 = L77\nresult.69 = E77\nresult.37 = 1999\nresult.84 = VIA CLIENTE\n",
     {"4111111111111111", "0331", "9471", "73645"},
     {"411111******1111"}},
    {"SiTef",
     "2",
     "[function]\n"
     "cmd = 30|512|13|19|NUMERO DO CARTAO\nanswer = 4111111111111111\n"
     "cmd = 30|513|4|4|VALIDADE\nanswer = 0399\n"
     "cmd = 31|514|3|4|CODIGO DE SEGURANCA\nanswer = 9471\n"
     "cmd = 41|500|4|8|SENHA\nanswer = 73645\n"
     "cmd = 0|512|0|0|4111111111111111\n"
     "cmd = 0|100|0|0|0200\ncmd = 0|105|0|0|20250601115959\ncmd = 0|133|0|0|123456\n"
     "cmd = 0|134|0|0|999888\ncmd = 0|156|0|0|REDE\ncmd = 0|121|0|0|VIA CLIENTE\n",
     {"4111111111111111", "0399", "9471", "73645"},
     {"411111******1111"}},
};

class QuendoSegredosE2E : public QuendoE2E, public ::testing::WithParamInterface<Biblioteca> {
protected:
    // Whether `texto` holds `segredo` as a number of its own: not inside a longer run of digits (a
    // date, a time, a sequence number may hold any four digits).
    static bool Contem(const std::string& texto, const std::string& segredo) {
        for (auto i = texto.find(segredo); i != std::string::npos; i = texto.find(segredo, i + 1)) {
            const bool antes = i > 0 && std::isdigit(static_cast<unsigned char>(texto[i - 1]));
            const auto fim = i + segredo.size();
            const bool depois = fim < texto.size() && std::isdigit(static_cast<unsigned char>(texto[fim]));
            if (!antes && !depois)
                return true;
        }
        return false;
    }
};

void PrintTo(const Biblioteca& b, std::ostream* os) {
    *os << b.nome;
}

TEST_P(QuendoSegredosE2E, TypedCardDataReachesTheLibraryAndNoFileOfTheProgram) {
    const Biblioteca& b = GetParam();
    const fs::path impressora = pasta / "impressora.bin";
    std::ofstream(pasta / "Quendo.ini") << "[TEF]\r\nGP=" << b.gp << "\r\n[Quendo]\r\nExibirRastro=0\r\n"
                                        << "[PosPrinter]\r\nPorta=FILE:" << impressora.string() << "\r\n";
    const fs::path cenario = pasta / "cenario-biblioteca.txt";
    std::ofstream(cenario) << "ledger = " << (pasta / "ledger.txt").string()
                           << "\ntranscript = " << (pasta / "transcricao.txt").string() << "\n"
                           << b.cenario;
    ambiente["PGWEBLIB_SCENARIO"] = cenario.string();
    ambiente["CLISITEF_SCENARIO"] = cenario.string();
    fs::copy_file(fs::path(QUENDO_SITEF_STANDIN_DIR) / "completa" / COvraCliSiTefLibNome,
                  bin / COvraCliSiTefLibNome);

    std::string roteiro;
    for (const auto& s : b.segredos)
        roteiro += "campo ok " + s + "\n";
    const Execucao e = Rodar({"venda", "03", "PEDIDO5", "1999"}, roteiro, "0");
    ASSERT_EQ(e.codigo, 0) << e.erros;
    EXPECT_THAT(Transcricao(""), ::testing::Contains(HasSubstr("4111111111111111")))
        << "the library got the card number";

    // Everything the program wrote, and what it said on standard error; not the files of the test,
    // the stand-in's own (its scenario, transcript and ledger) or the binaries.
    const std::set<std::string> alheios = {
        "ledger.txt",  "transcricao.txt", "cenario.txt", "cenario-biblioteca.txt",
        "roteiro.txt", "stdout.txt",      "quendo",      COvraCliSiTefLibNome};
    std::string visto;
    int arquivos = 0;
    for (const auto& entrada : fs::recursive_directory_iterator(pasta)) {
        const std::string nome = entrada.path().filename().string();
        if (!entrada.is_regular_file() || alheios.count(nome))
            continue;
        std::string conteudo = Ler(entrada.path());
        if (nome == "stderr.txt") {
            // The scripted person's own lines repeat what it typed.
            std::string doPrograma;
            std::istringstream linhas(conteudo);
            for (std::string l; std::getline(linhas, l);)
                if (l.rfind("quendo-roteirizado:", 0) != 0)
                    doPrograma += l + "\n";
            conteudo = doPrograma;
        }
        ++arquivos;
        visto += nome;
        for (const auto& segredo : b.segredos)
            EXPECT_FALSE(Contem(conteudo, segredo)) << segredo << " in " << entrada.path() << ":\n"
                                                    << conteudo;
    }
    EXPECT_GE(arquivos, 5) << "the program's files: " << visto;
    std::string tef;
    for (const auto& entrada : fs::directory_iterator(bin / "tef"))
        tef += Ler(entrada.path());
    for (const auto& m : b.mascarados)
        EXPECT_THAT(tef, HasSubstr(m));
}

INSTANTIATE_TEST_SUITE_P(, QuendoSegredosE2E, ::testing::ValuesIn(kBibliotecas),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
