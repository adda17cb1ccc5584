// The point of sale killed before every file-system step of a payment, of a payment confirmed by the
// application and of a start that cancels what the working folder holds; then started again, at
// least once with the default handling and one more payment, so that a transaction left pending at
// the host without a local record meets the host's "pending" answer. The stand-in host's ledger
// must show every transaction confirmed or undone, none in the ledger twice, no payment cancelled
// twice, none confirmed without a local record, and the starts must never fail.

#include "tef/paygoweb/OvraTEFAPIPayGoWeb.h"

#include "platform/FaultInjection.h"
#include "tests/support/Filho.h"
#include "tests/support/MatrizDeQuedas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Ler(const fs::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> linhas;
    std::istringstream s(texto);
    for (std::string l; std::getline(s, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        linhas.push_back(l);
    }
    return linhas;
}

std::string Juntar(const std::vector<std::string>& linhas, const std::string& recuo = "    ") {
    std::string texto;
    for (const auto& l : linhas)
        texto += recuo + l + "\n";
    return texto;
}

// What the host approves: a payment of sale "VENDA1", or the cancellation of one, under its own
// request number n (NSU "E" + n, finalisation "L" + n).
std::string Aprovada(const std::string& n, const char* mensagem = "APROVADA") {
    return "[transaction]\nstep = 0\nresult.40 = VENDA1\nresult.50 = " + n +
           "\nresult.53 = REDE\nresult.54 = LOJA1\nresult.66 = " + mensagem +
           "\nresult.67 = 1\nresult.68 = L" + n + "\nresult.69 = E" + n + "\nresult.37 = 1999\n";
}

using testsupport::Processo;

struct Transacao {
    char estado = '?';
    std::string reqNum, locRef, extRef;
    bool cancelamento = false;
    std::string anula;
    std::string linha;
};

std::vector<Transacao> Ledger(const fs::path& arquivo) {
    std::vector<Transacao> ledger;
    for (const auto& linha : Linhas(Ler(arquivo))) {
        std::vector<std::string> campos;
        std::stringstream ss(linha);
        for (std::string c; std::getline(ss, c, '|');)
            campos.push_back(c);
        campos.resize(7);
        Transacao t;
        t.linha = linha;
        t.estado = campos[0].empty() ? '?' : campos[0][0];
        t.reqNum = campos[1];
        t.locRef = campos[2];
        t.extRef = campos[3];
        t.cancelamento = campos[6].rfind("void:", 0) == 0;
        if (t.cancelamento)
            t.anula = campos[6].substr(5);
        ledger.push_back(t);
    }
    return ledger;
}

// Runs the child of CrashChild.cpp for one role of a row.
Processo Rodar(const fs::path& linha, const std::string& papel, const std::string& acao,
               const std::string& roteiro, std::vector<std::string> variaveis = {}) {
    return testsupport::RodarPapel(QUENDO_PGWEB_CRASH_CHILD, "PGWEBLIB_", linha.string(), papel, acao,
                                   roteiro, std::move(variaveis));
}

// Sale or cancellation sections with request numbers from `primeiro` on; a run needs at most
// a few, the rest are spare.
std::string Roteiro(int primeiro, bool cancelamentos) {
    std::string r;
    for (int i = 0; i < 3; ++i)
        r += Aprovada(std::to_string(primeiro + i), cancelamentos ? "CANCELADA" : "APROVADA");
    return r;
}

struct Cenario {
    const char* nome;
    const char* acao;   // of the child that is killed
    bool comPagamentos; // starts from a folder with a confirmed and a pending payment
    bool cancelamentos; // the host is asked for cancellations, not payments
    // The restarts, in order: "reiniciar" (the default start-up handling, then one more payment) or
    // "cancelar-ou-estornar" (a point of sale that keeps that setting across the crash).
    std::vector<const char*> reinicios = {"reiniciar", "reiniciar"};
};

void PrintTo(const Cenario& cenario, std::ostream* os) {
    *os << cenario.nome;
}

class QuedaEmCadaChamada : public ::testing::TestWithParam<Cenario> {
protected:
    // The NSUs (key 069) that the stored responses of a row still hold, and the folder's listing
    // with the keys that matter.
    static std::map<std::string, std::string> RegistrosLocais(const fs::path& pasta, std::string& listagem) {
        std::map<std::string, std::string> nsus;
        std::vector<std::string> nomes;
        if (fs::exists(pasta))
            for (const auto& e : fs::directory_iterator(pasta))
                nomes.push_back(e.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        for (const auto& nome : nomes) {
            listagem += "    " + nome;
            const bool resposta = nome.rfind("Ovra_", 0) == 0 && nome.size() > 4 &&
                                  nome.compare(nome.size() - 4, 4, ".tef") == 0;
            for (const auto& l : Linhas(Ler(pasta / nome))) {
                for (const char* chave : {"069-000", "899-001", "899-002", "899-100"})
                    if (l.rfind(chave, 0) == 0)
                        listagem += "  [" + l + "]";
                if (resposta && l.rfind("069-000 = ", 0) == 0)
                    nsus[l.substr(10)] = nome;
            }
            listagem += "\n";
        }
        return nsus;
    }

    // Every rule the row breaks, in words.
    static std::vector<std::string> Violacoes(const std::vector<Transacao>& ledger,
                                              const std::map<std::string, std::string>& locais) {
        std::vector<std::string> v;
        std::map<std::string, int> vistas;
        for (const auto& t : ledger) {
            if (t.estado == 'P')
                v.push_back("left pending at the host: " + t.linha);
            if (++vistas[t.reqNum + "|" + t.locRef + "|" + t.extRef] == 2)
                v.push_back("in the ledger twice: " + t.linha);
        }
        for (const auto& t : ledger) {
            // A cancellation's own file may go once it is final (a later cancelling start removes it);
            // what matters is that the payment is not refunded twice, below.
            if (t.cancelamento)
                continue;
            int reembolsos = 0;
            for (const auto& c : ledger)
                if (c.cancelamento && c.estado == 'C' && c.anula == t.extRef)
                    ++reembolsos;
            if (reembolsos > 1)
                v.push_back("cancelled " + std::to_string(reembolsos) + " times: " + t.linha);
            if (t.estado == 'C' && reembolsos == 0 && !locais.count(t.extRef))
                v.push_back("confirmed, not cancelled, and no local record: " + t.linha);
        }
        return v;
    }

    testsupport::TempDir dir;
    fs::path base = dir.path();
};

} // namespace

TEST_P(QuedaEmCadaChamada, EveryTransactionEndsConfirmedOrUndoneOnceWhereverTheProcessDies) {
    const Cenario& cenario = GetParam();
    const fs::path preparo = base / "preparo";
    if (cenario.comPagamentos) {
        fs::create_directories(preparo);
        const Processo p = Rodar(preparo, "preparo", "preparar-cancelamento", Roteiro(1, false));
        ASSERT_EQ(p.codigo, 0) << p.saida;
        const auto ledger = Ledger(preparo / "ledger.txt");
        ASSERT_EQ(ledger.size(), 2u);
        ASSERT_EQ(ledger[0].estado, 'C');
        ASSERT_EQ(ledger[1].estado, 'P');
    }

    testsupport::PercorrerMatrizDeQuedas(
        base, cenario.nome,
        [&](const testsupport::LinhaDeQueda& linha) {
            if (cenario.comPagamentos) {
                fs::copy(preparo / "tef", linha.pasta / "tef", fs::copy_options::recursive);
                fs::copy_file(preparo / "ledger.txt", linha.pasta / "ledger.txt");
            }
        },
        [&](const testsupport::LinhaDeQueda& linha) {
            return Rodar(linha.pasta, "queda", cenario.acao, Roteiro(101, cenario.cancelamentos),
                         linha.variaveis);
        },
        [&](const testsupport::LinhaDeQueda& linha, const Processo& morto) {
            testsupport::Violacoes v;
            std::string saidas =
                "  the run" +
                std::string(linha.n > 0 ? " (killed before: " + linha.registro.back() + ")" : "") + ":\n" +
                Juntar(Linhas(morto.saida));
            for (int reinicio = 1; reinicio <= static_cast<int>(cenario.reinicios.size()); ++reinicio) {
                const std::string papel = "reinicio" + std::to_string(reinicio);
                const std::string acao = cenario.reinicios[reinicio - 1];
                const Processo p = Rodar(linha.pasta, papel, acao,
                                         Roteiro(reinicio * 100 + 101, acao == "cancelar-ou-estornar"));
                const auto saida = Linhas(p.saida);
                saidas += "  restart " + std::to_string(reinicio) + ":\n" + Juntar(saida);
                if (p.codigo < 0 || std::find(saida.begin(), saida.end(), "INICIALIZADO") == saida.end()) {
                    v.regras.push_back("restart " + std::to_string(reinicio) + " did not start");
                    const auto log = Linhas(Ler(linha.pasta / ("log-" + papel + ".txt")));
                    saidas += "  its log, last lines:\n" +
                              Juntar(std::vector<std::string>(
                                  log.end() - std::min<std::ptrdiff_t>(log.size(), 12), log.end()));
                }
            }
            const auto ledger = Ledger(linha.pasta / "ledger.txt");
            std::string listagem;
            const auto locais = RegistrosLocais(linha.pasta / "tef", listagem);
            for (auto& r : Violacoes(ledger, locais))
                v.regras.push_back(std::move(r));
            std::vector<std::string> linhasLedger;
            for (const auto& t : ledger)
                linhasLedger.push_back(t.linha);
            v.contexto = "  ledger:\n" + Juntar(linhasLedger) + "  working folder:\n" + listagem + saidas;
            return v;
        });
}

INSTANTIATE_TEST_SUITE_P(
    PayGoWeb, QuedaEmCadaChamada,
    ::testing::Values(Cenario{"PagamentoConfirmadoAutomaticamente", "venda", false, false},
                      Cenario{"PagamentoConfirmadoPelaAplicacao", "venda-confirmada-depois", false, false},
                      Cenario{"InicioQueCancelaOuEstorna", "cancelar-ou-estornar", true, true},
                      // Fault-prone windows of a cancellation show as a second refund only when
                      // the folder is cancelled again: right after the crash, and once more after
                      // a start that resolved what the host held pending.
                      Cenario{"InicioQueCancelaOuEstornaDeNovo",
                              "cancelar-ou-estornar",
                              true,
                              true,
                              {"cancelar-ou-estornar", "reiniciar", "cancelar-ou-estornar"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// A payment whose response cannot be stored, on a disk that is full: a tiny tmpfs (needs the right
// to mount, as root has) or the failure injection failing every write from the first one of the
// response on. The host approved it, but nothing locally records it: the operation reports a
// failure (never a success first), the transaction is undone at the host at once, and the failure
// is in the log.
struct DiscoCheio {
    const char* nome;
    bool tmpfs;
};

void PrintTo(const DiscoCheio& caso, std::ostream* os) {
    *os << caso.nome;
}

class PagamentoComDiscoCheio : public ::testing::TestWithParam<DiscoCheio> {
protected:
    ~PagamentoComDiscoCheio() override {
        if (montado)
            ::umount2(tef.c_str(), MNT_DETACH);
    }

    // The crash test's way of running the child, without its table.
    testsupport::TempDir dir;
    fs::path linha = fs::path(dir.path()) / "linha";
    std::string tef = (linha / "tef").string();
    bool montado = false;
};

TEST_P(PagamentoComDiscoCheio, IsUndoneAtOnceLoggedAndReportedAsAFailure) {
    fs::create_directories(tef);
    std::vector<std::string> variaveis;
    if (GetParam().tmpfs) {
        if (::mount("tmpfs", tef.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        montado = true;
        // Everything but nothing: the response's first byte finds no room.
        std::ofstream enchimento(linha / "tef" / "enchimento", std::ios::binary);
        const std::string bloco(4096, 'x');
        for (int i = 0; i < 64 && enchimento; ++i)
            enchimento.write(bloco.data(), static_cast<std::streamsize>(bloco.size())) << std::flush;
    } else {
        // Which call is the response's first write, from a run that counts.
        const fs::path contagem = fs::path(dir.path()) / "contagem";
        fs::create_directories(contagem / "tef");
        const Processo p = Rodar(
            contagem, "contagem", "venda", Roteiro(101, false),
            {std::string(platform::fault::RegistroDeChamadas) + "=" + (contagem / "chamadas.txt").string()});
        ASSERT_EQ(p.codigo, 0) << p.saida;
        std::size_t primeira = 0;
        for (const auto& l : Linhas(Ler(contagem / "chamadas.txt")))
            if (primeira == 0 && l.find(" create temp ") != std::string::npos)
                primeira = static_cast<std::size_t>(std::stoul(l));
        ASSERT_GT(primeira, 0u);
        variaveis.push_back(std::string(platform::fault::FalharNaChamada) + "=" + std::to_string(primeira) +
                            "+");
    }

    const Processo p = Rodar(linha, "venda", "venda", Roteiro(101, false), variaveis);
    const auto saida = Linhas(p.saida);
    const auto log = Linhas(Ler(linha / "log-venda.txt"));
    const std::string contexto = "output:\n" + Juntar(saida) + "ledger:\n" + Ler(linha / "ledger.txt");

    auto tem = [&](const std::string& l) { return std::find(saida.begin(), saida.end(), l) != saida.end(); };
    EXPECT_TRUE(tem("INICIALIZADO")) << contexto;
    EXPECT_FALSE(tem("FINALIZAR SUCESSO")) << "a success reported before the response was stored\n"
                                           << contexto;
    EXPECT_FALSE(tem("APROVADA")) << contexto;
    EXPECT_TRUE(tem("NEGADA") || std::any_of(saida.begin(), saida.end(),
                                             [](const std::string& l) { return l.rfind("ERRO ", 0) == 0; }))
        << contexto;
    const auto ledger = Ledger(linha / "ledger.txt");
    ASSERT_EQ(ledger.size(), 1u) << contexto;
    EXPECT_EQ(ledger[0].estado, 'D') << "not undone at the host\n" << contexto;
    EXPECT_TRUE(std::any_of(
        log.begin(), log.end(),
        [](const std::string& l) { return l.find("No space left on device") != std::string::npos; }))
        << "the failure is not in the log; its last lines:\n"
        << Juntar(std::vector<std::string>(log.end() - std::min<std::ptrdiff_t>(log.size(), 15), log.end()));
}

INSTANTIATE_TEST_SUITE_P(PayGoWeb, PagamentoComDiscoCheio,
                         ::testing::Values(DiscoCheio{"Tmpfs", true}, DiscoCheio{"FalhaInjetada", false}),
                         [](const auto& info) { return std::string(info.param.nome); });
