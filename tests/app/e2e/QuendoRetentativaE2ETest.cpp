// The caller's contract at its edges, with the real program and each library's stand-in: the result
// file is written before the host hears the confirmation, a caller that retries a request whose run
// died is never charged twice, and a result file that cannot be written is found out before
// anything reaches the host, or else the payment is undone.

#include "QuendoE2E.h"
#include "platform/CodePage.h"
#include "tef/sitef/OvraTEFCliSiTefComum.h"
#include "tests/support/MatrizDeQuedas.h"

#include <csignal>

namespace {

using namespace e2e;
using ::testing::HasSubstr;

struct Biblioteca {
    const char* nome;
    const char* gp;
    // The host's approval, with the request number or NSU `n`.
    std::string (*aprovada)(const std::string& n);
    // The NSU the result file names for it.
    std::string (*nsu)(const std::string& n);
};

std::string AprovadaPayGo(const std::string& n) {
    return "[transaction]\nstep = 0\nresult.50 = " + n + "\nresult.53 = REDE\nresult.54 = LOJA1\n" +
           "result.66 = APROVADA\nresult.67 = 1\nresult.68 = L" + n + "\nresult.69 = E" + n +
           "\nresult.37 = 1999\nresult.84 = VIA CLIENTE\nresult.83 = VIA LOJA\n";
}

std::string AprovadaSiTef(const std::string& n) {
    return "[function]\ncmd = 0|100|0|0|0200\ncmd = 0|105|0|0|20250601115959\ncmd = 0|133|0|0|" + n +
           "\ncmd = 0|134|0|0|" + n + "\ncmd = 0|156|0|0|REDE\ncmd = 0|121|0|0|VIA CLIENTE\n";
}

const Biblioteca kBibliotecas[] = {
    {"PayGoWeb", "1", AprovadaPayGo, [](const std::string& n) { return "E" + n; }},
    {"SiTef", "2", AprovadaSiTef, [](const std::string& n) { return n; }},
};

void PrintTo(const Biblioteca& b, std::ostream* os) {
    *os << b.nome;
}

class ContratoDoChamador : public QuendoE2E, public ::testing::WithParamInterface<Biblioteca> {
protected:
    ContratoDoChamador() {
        // No one at the screen: whatever the host says, no box waits for OK.
        std::ofstream(pasta / "Quendo.ini") << "[TEF]\r\nGP=" << GetParam().gp
                                            << "\r\n[Quendo]\r\nDesassistido=1\r\n[PosPrinter]\r\nPorta=FILE:"
                                            << (pasta / "impressora.bin").string() << "\r\n";
        fs::copy_file(fs::path(QUENDO_SITEF_STANDIN_DIR) / "completa" / COvraCliSiTefLibNome,
                      bin / COvraCliSiTefLibNome);
        ambiente["CLISITEF_SCENARIO"] = (pasta / "cenario.txt").string();
    }

    void Cenario(const std::string& transacao) {
        std::ofstream(pasta / "cenario.txt")
            << "ledger = " << (pasta / "ledger.txt").string()
            << "\ntranscript = " << (pasta / "transcricao.txt").string() << "\n"
            << transacao;
    }

    // The host's transactions in the ledger, by their state.
    std::vector<std::string> DoLedger(char estado) const {
        std::vector<std::string> r;
        for (const auto& l : Linhas(pasta / "ledger.txt"))
            if (!l.empty() && l[0] == estado)
                r.push_back(l);
        return r;
    }

    // Everything a run leaves, so that each row starts from nothing.
    void Limpar() {
        for (const fs::path& p : {bin / "tef", bin / "Venda.ini", bin / "quendo.log", pasta / "tmp",
                                  pasta / "ledger.txt", pasta / "transcricao.txt", pasta / "impressora.bin"})
            fs::remove_all(p);
    }

    fs::path resultado = pasta / "tmp" / "tef_03_PEDIDO42.txt";
};

TEST_P(ContratoDoChamador, AKilledVendaIsAnsweredBeforeItIsConfirmedAndItsRetryNeverChargesTwice) {
    const Biblioteca& b = GetParam();
    testsupport::PercorrerMatrizDeQuedas(
        fs::path(scratch.path()) / "linhas", b.nome, [&](const testsupport::LinhaDeQueda&) { Limpar(); },
        [&](const testsupport::LinhaDeQueda& linha) {
            Cenario(b.aprovada("101"));
            for (const auto& v : linha.variaveis) {
                const auto igual = v.find('=');
                ambiente[v.substr(0, igual)] = v.substr(igual + 1);
            }
            const Execucao e = Rodar({"venda", "03", "PEDIDO42", "1999"}, "", "");
            ambiente.erase("QUENDO_REGISTRO_DE_CHAMADAS");
            ambiente.erase("QUENDO_MORRER_NA_CHAMADA");
            testsupport::Processo p;
            p.codigo = e.codigo == 128 + SIGKILL ? -1 : e.codigo;
            p.morto = e.codigo == 128 + SIGKILL;
            p.saida = e.erros;
            return p;
        },
        [&](const testsupport::LinhaDeQueda&, const testsupport::Processo& morto) {
            testsupport::Violacoes v;
            v.contexto = "  the killed run:\n" + morto.saida;
            // The host heard a confirmation only once the caller's answer was on disk.
            if (!DoLedger('C').empty() && Ler(resultado).rfind("OK|", 0) != 0)
                v.regras.push_back("confirmed before the result file was written");
            // The host approved the first run's payment; the run answered and freed its request
            // (it got as far as its end), so the retry is a request of its own.
            const bool aprovadaNaPrimeira = !DoLedger('P').empty() || !DoLedger('C').empty();
            const bool terminada =
                Ler(resultado).rfind("OK|", 0) == 0 && !fs::exists(pasta / "tmp" / "tef_03_PEDIDO42.pedido");

            // The caller retries the same request until it gets its answer: a host that still held the
            // first payment pending with no record of it here may refuse one retry, once it undid it.
            Cenario(b.aprovada("202"));
            Execucao retry;
            for (int vez = 1; vez <= 2; ++vez) {
                retry = Rodar({"venda", "03", "PEDIDO42", "1999"}, "", "");
                v.contexto += "  retry " + std::to_string(vez) + ":\n" + retry.erros;
                if (retry.codigo == 0)
                    break;
            }
            v.contexto += "  ledger:\n";
            for (const auto& l : Linhas(pasta / "ledger.txt"))
                v.contexto += "    " + l + "\n";
            if (retry.codigo != 0)
                v.regras.push_back("the retries exited " + std::to_string(retry.codigo));
            const auto cobradas = DoLedger('C');
            if (cobradas.size() != (terminada ? 2u : 1u))
                v.regras.push_back(std::to_string(cobradas.size()) + " charges for " +
                                   (terminada ? "two requests" : "one request"));
            if (!DoLedger('P').empty())
                v.regras.push_back("left pending at the host");
            // The answer names the transaction the host holds: the first run's, or the retry's own.
            const std::string texto = Ler(resultado);
            // The first run's transaction is the ledger's first line, when the host approved it.
            const auto todas = Linhas(pasta / "ledger.txt");
            const bool daPrimeira = aprovadaNaPrimeira && !terminada && !todas.empty() && todas[0][0] == 'C';
            const std::string nsu = b.nsu(daPrimeira ? "101" : "202");
            if (texto.rfind("OK|" + nsu + "|", 0) != 0)
                v.regras.push_back("the retry's answer does not name " + nsu + ": " +
                                   texto.substr(0, texto.find('\n')));
            if (fs::exists(pasta / "tmp" / "tef_03_PEDIDO42.pedido"))
                v.regras.push_back("the request was not freed by a run that ended normally");
            return v;
        });
}

TEST_P(ContratoDoChamador, TheSameRequestWithAnotherAmountIsRefusedWhileItsPaymentStands) {
    const Biblioteca& b = GetParam();
    Cenario(b.aprovada("101"));
    // Killed once the approved response is on disk, before anything was confirmed.
    const long guardada = PassoQueGuardaAResposta({"venda", "03", "PEDIDO42", "1999"});
    ASSERT_GT(guardada, 0);
    Limpar();
    ambiente["QUENDO_MORRER_NA_CHAMADA"] = std::to_string(guardada + 1);
    ASSERT_EQ(Rodar({"venda", "03", "PEDIDO42", "1999"}, "", "").codigo, 128 + SIGKILL);
    ambiente.erase("QUENDO_MORRER_NA_CHAMADA");

    Cenario(b.aprovada("202"));
    fs::remove(pasta / "transcricao.txt");
    const Execucao outra = Rodar({"venda", "03", "PEDIDO42", "2500"}, "", "");
    EXPECT_EQ(outra.codigo, 11);
    EXPECT_THAT(outra.erros, HasSubstr("outro valor (25) recusado")) << outra.erros;
    EXPECT_TRUE(Transcricao(b.gp[0] == '1' ? "PW_iNewTransac" : "IniciaFuncao").empty())
        << "nothing reached the host";
    EXPECT_THAT(Ler(resultado), ::testing::StartsWith("ERR|"));

    const Execucao mesma = Rodar({"venda", "03", "PEDIDO42", "1999"}, "", "");
    ASSERT_EQ(mesma.codigo, 0) << mesma.erros;
    EXPECT_THAT(Ler(resultado), ::testing::StartsWith("OK|" + b.nsu("101") + "|"));
    EXPECT_EQ(DoLedger('C').size(), 1u);
    EXPECT_TRUE(DoLedger('P').empty());
}

TEST_P(ContratoDoChamador, AResultFileThatCannotBeWrittenIsFoundBeforeTheHostOrTheAnswerIsUndone) {
    const Biblioteca& b = GetParam();
    Cenario(b.aprovada("101"));
    // "tmp" is a file: no answer can be written, and nothing goes to the host.
    std::ofstream(pasta / "tmp") << "not a folder";
    const Execucao antes = Rodar({"venda", "03", "PEDIDO42", "1999"}, "", "");
    EXPECT_EQ(antes.codigo, 11);
    EXPECT_THAT(antes.erros, HasSubstr("tmp")) << "the reason, on standard error";
    EXPECT_TRUE(Linhas(pasta / "ledger.txt").empty()) << "nothing reached the host";
    Limpar();

    // The answer's own write fails after the approval: the payment is undone, never confirmed.
    const fs::path registro = pasta / "registro.txt";
    ambiente["QUENDO_REGISTRO_DE_CHAMADAS"] = registro.string();
    ASSERT_EQ(Rodar({"venda", "03", "PEDIDO42", "1999"}, "", "").codigo, 0);
    ambiente.erase("QUENDO_REGISTRO_DE_CHAMADAS");
    long passo = 0;
    for (const auto& l : Linhas(registro))
        if (passo == 0 && l.find(" create temp ") != std::string::npos &&
            l.find("tef_03_PEDIDO42.txt") != std::string::npos)
            passo = std::stol(l);
    ASSERT_GT(passo, 0);
    Limpar();
    ambiente["QUENDO_FALHAR_NA_CHAMADA"] = std::to_string(passo);
    const Execucao depois = Rodar({"venda", "03", "PEDIDO42", "1999"}, "", "");
    ambiente.erase("QUENDO_FALHAR_NA_CHAMADA");
    EXPECT_EQ(depois.codigo, 11) << depois.erros;
    EXPECT_THAT(depois.erros, HasSubstr("No space left on device"));
    EXPECT_TRUE(DoLedger('C').empty()) << "never confirmed";
    EXPECT_EQ(DoLedger('D').size(), 1u) << "undone at once";
    EXPECT_THAT(Ler(resultado), ::testing::StartsWith("ERR|"));
}

INSTANTIATE_TEST_SUITE_P(, ContratoDoChamador, ::testing::ValuesIn(kBibliotecas),
                         [](const auto& info) { return std::string(info.param.nome); });

// With no one at the screen (the key or the environment), a run never waits for a person: a declined
// sale ends on its own with its reason on standard error and in the log copy, and a run that could
// only open a window no one would close ends at once.
TEST_P(ContratoDoChamador, AnUnattendedRunNeverWaitsForAPerson) {
    const Biblioteca& b = GetParam();
    Cenario(b.gp[0] == '1' ? "[transaction]\nstep = -2596\nresult.66 = TRANSACAO NEGADA\n"
                           : "[function]\ncmd = 0|134|0|0|1\nend = -40\n");
    const Execucao negada = Rodar({"venda", "03", "PEDIDO42", "1999"}, "", "1");
    EXPECT_EQ(negada.codigo, 11) << negada.erros;
    const std::string motivo = b.gp[0] == '1' ? "TRANSACAO NEGADA" : "Transação negada pelo SiTef";
    EXPECT_THAT(negada.erros, HasSubstr("quendo: " + motivo)) << "on standard error";
    EXPECT_THAT(platform::AnsiToUtf8(Ler(pasta / "tmp" / "tef_03_PEDIDO42.log")), HasSubstr(motivo))
        << "in the log copy";

    ambiente["QUENDO_DESASSISTIDO"] = "1";
    const Execucao desconhecido = Rodar({"cancelar"}, "", "");
    EXPECT_EQ(desconhecido.codigo, 11);
    EXPECT_THAT(desconhecido.erros, HasSubstr("execução desassistida: o modo \"cancelar\""));
    fs::remove(pasta / "Quendo.ini");
    const Execucao semConfiguracao = Rodar({"ativar"}, "", "");
    EXPECT_EQ(semConfiguracao.codigo, 11);
    EXPECT_THAT(semConfiguracao.erros, HasSubstr("Quendo.ini não existe"));
}

} // namespace
