// The stored responses of the TEF API and what start-up does with them.

#include "TEFRoteirizado.h"
#include "platform/FileSystem.h"
#include "tef/OvraTEFAPIComum.h"
#include "tests/support/ExpectThrowMsg.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <tlhelp32.h>
#undef DeleteFile // a macro of the system's headers; the program's function keeps its name
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <fstream>

namespace {

// The id of another process that runs while the test does.
std::string OutroProcessoVivo() {
#ifdef _WIN32
    // Any running process but this one: a system of Windows (or Wine) always has a few.
    HANDLE foto = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // Process32FirstW requires dwSize to hold the structure's size before the first call, so it is
    // set before the walk begins.
    PROCESSENTRY32W p{};
    p.dwSize = sizeof p;
    DWORD achado = 0;
    // The walk stops at the first process found alive or at the end of the snapshot. If nothing is
    // found, achado stays 0 and "0" is returned.
    for (BOOL ok = ::Process32FirstW(foto, &p); ok && achado == 0; ok = ::Process32NextW(foto, &p)) {
        // Id 0 and this test's own process are skipped, because the temporary below must name a
        // writer that is neither the system's idle entry nor the process doing the load.
        if (p.th32ProcessID == 0 || p.th32ProcessID == ::GetCurrentProcessId())
            continue;
        // A process counts as alive only if it can be opened for SYNCHRONIZE and a
        // zero-millisecond wait on it times out. Processes the test may not open are passed over.
        HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, p.th32ProcessID);
        if (h != nullptr && ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT)
            achado = p.th32ProcessID;
        if (h != nullptr)
            ::CloseHandle(h);
    }
    ::CloseHandle(foto);
    return std::to_string(achado);
#else
    // On POSIX the parent's id always names a live process: getppid returns the parent, or the
    // process that adopted this one.
    return std::to_string(::getppid());
#endif
}

// Fields 1 to 4 of the content carry the network, the NSU, the finalisation code and the
// confirmation flag ("1" or "0"). ConteudoToProperty then copies the content into the typed
// members, such as NSU, that the store and the expectations read.
std::unique_ptr<TOvraTEFResp> Resposta(const std::string& rede, const std::string& nsu, bool confirmar,
                                       const std::string& finalizacao = "F") {
    auto r = std::make_unique<TRespTeste>();
    r->Conteudo().GravaInformacao(1, 0, rede);
    r->Conteudo().GravaInformacao(2, 0, nsu);
    r->Conteudo().GravaInformacao(3, 0, finalizacao);
    r->Conteudo().GravaInformacao(4, 0, confirmar ? "1" : "0");
    r->ConteudoToProperty();
    return r;
}

// Every holder built here stores files under `pasta`. The two flags are checked against the other
// settings later on: (false, true) keeps nothing on disk, and (true, false) keeps entries when the
// sale identifier changes.
class Respostas : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // The trailing separator matters because file names are appended to it directly. The folder
    // itself is not made here; the store makes it on its first write.
    std::string pasta = dir.path() + "/tef/";
    TOvraTEFAPIRespostas holder{&OvraCriarTEFResp<TRespTeste>, pasta, true, true};
    bool Existe(const std::string& nome) { return platform::FileExists(pasta + nome); }
};

} // namespace

// Duplicates are keyed by network, NSU and finalisation code. A duplicate returns the index
// already held, while a different finalisation code or a blank network always adds a new entry.
// Lookups compare the network case-sensitively, so "r" finds nothing.
TEST_F(Respostas, ADuplicateIsNotStoredTwiceButBlankKeysAlwaysAre) {
    EXPECT_EQ(holder.AdicionarRespostaTEF(*Resposta("R", "1", true)), 0);
    EXPECT_EQ(holder.AdicionarRespostaTEF(*Resposta("R", "2", true)), 1);
    // The file is deleted first so that the check below means something: if the duplicate were
    // written again, Ovra_000.tef would come back.
    platform::DeleteFile(pasta + "Ovra_000.tef");
    EXPECT_EQ(holder.AdicionarRespostaTEF(*Resposta("R", "1", true)), 0);
    EXPECT_FALSE(Existe("Ovra_000.tef")); // nothing written for the duplicate
    EXPECT_EQ(holder.AdicionarRespostaTEF(*Resposta("R", "1", true, "OUTRA")), 2);
    EXPECT_EQ(holder.AdicionarRespostaTEF(*Resposta("", "1", true)), 3);
    EXPECT_EQ(holder.AdicionarRespostaTEF(*Resposta("", "1", true)), 4);
    // A lookup with an empty finalisation code finds index 0, the first entry stored under code F.
    EXPECT_EQ(holder.AcharTransacao("R", "1", ""), 0);
    EXPECT_EQ(holder.AcharTransacao("R", "1", "OUTRA"), 2);
    EXPECT_EQ(holder.AcharTransacao("r", "1", ""), -1);
}

// A file is written only for a response that needs confirmation or carries a receipt image. Its
// number follows the entry's position: NSU 1 at position 0 gets no file, so 000 stays unused,
// while positions 1 and 2 get 001 and 002.
TEST_F(Respostas, OnlyResponsesThatMatterGetAFile) {
    holder.AdicionarRespostaTEF(*Resposta("R", "1", false));
    auto comVia = Resposta("R", "2", false);
    comVia->ImagemComprovante1aVia().push_back("linha");
    holder.AdicionarRespostaTEF(*comVia);
    holder.AdicionarRespostaTEF(*Resposta("R", "3", true));
    EXPECT_EQ(holder.Count(), 3);
    EXPECT_EQ(holder.Items(0).ArqBackup(), "");
    EXPECT_EQ(holder.Items(1).ArqBackup(), pasta + "Ovra_001.tef");
    EXPECT_EQ(holder.Items(2).ArqBackup(), pasta + "Ovra_002.tef");
    EXPECT_FALSE(Existe("Ovra_000.tef"));

    // With the third argument false, the store keeps entries in memory only. Confirming the third
    // leg still marks the entry, yet the folder is never created.
    TOvraTEFAPIRespostas soMemoria(&OvraCriarTEFResp<TRespTeste>, dir.path() + "/mem/", false, true);
    soMemoria.AdicionarRespostaTEF(*Resposta("R", "1", true));
    soMemoria.AtualizarTransacaoComTerceiraPerna("R", "1", "");
    EXPECT_TRUE(soMemoria.Items(0).CNFEnviado());
    EXPECT_FALSE(platform::DirectoryExists(dir.path() + "/mem"));
}

// Repeating the identifier V1 keeps everything. Changing it to V2 drops only the confirmed entry
// and its file, and logs the pending entry that was kept before the deleted file.
TEST_F(Respostas, ANewSaleIdentifierClearsTheStoreWhenAskedButKeepsWhatIsPending) {
    std::vector<std::string> log;
    holder.OnGravarLog = [&](const std::string& linha) { log.push_back(linha); };
    holder.SetIdentificadorTransacao("V1");
    holder.AdicionarRespostaTEF(*Resposta("R", "1", true));
    holder.AdicionarRespostaTEF(*Resposta("R", "2", true));
    // Sending the third leg for NSU 2 is what makes it confirmed, and so removable when the
    // identifier changes.
    holder.AtualizarTransacaoComTerceiraPerna("R", "2", "");
    holder.SetIdentificadorTransacao("V1");
    EXPECT_EQ(holder.Count(), 2);
    holder.SetIdentificadorTransacao("V2");
    // The confirmed one goes, the pending one is still the only record of money at the host.
    ASSERT_EQ(holder.Count(), 1);
    EXPECT_EQ(holder.Items(0).NSU, "1");
    EXPECT_TRUE(Existe("Ovra_000.tef"));
    EXPECT_FALSE(Existe("Ovra_001.tef"));
    EXPECT_EQ(log, (std::vector<std::string>{"Resposta pendente mantida: Rede R, NSU 1, arquivo " + pasta +
                                                 "Ovra_000.tef",
                                             "Arquivo " + pasta + "Ovra_001.tef apagado"}));

    // This store shares the folder with `holder`. With the clearing flag off, both files are
    // expected to remain after the identifier changes.
    TOvraTEFAPIRespostas acumula(&OvraCriarTEFResp<TRespTeste>, pasta, true, false);
    acumula.SetIdentificadorTransacao("V1");
    acumula.AdicionarRespostaTEF(*Resposta("R", "1", true));
    acumula.SetIdentificadorTransacao("V2");
    acumula.AdicionarRespostaTEF(*Resposta("R", "2", true));
    EXPECT_TRUE(Existe("Ovra_000.tef"));
    EXPECT_TRUE(Existe("Ovra_001.tef"));
}

TEST_F(Respostas, LoadingKeepsNameOrderAndTheFilesOwnNames) {
    platform::CreateDirectories(pasta);
    for (const char* nome : {"Ovra_010.tef", "Ovra_002.tef", "outro.tef", "ovra_001.tef"}) {
        auto r = Resposta("R", nome, true);
        // Field 899-102 holds the sale identifier. A text that differs per file shows which file
        // set it.
        r->Conteudo().GravaInformacao(899, 102, std::string("doc-") + nome);
        r->Conteudo().GravarArquivo(pasta + nome);
    }
    holder.CarregarRespostasDoDiretorioTrabalho();
    ASSERT_EQ(holder.Count(), 2);
    EXPECT_EQ(holder.Items(0).NSU, "Ovra_002.tef");
    EXPECT_EQ(holder.Items(1).ArqBackup(), pasta + "Ovra_010.tef");
    EXPECT_EQ(holder.IdentificadorTransacao(), "doc-Ovra_010.tef");
    // After confirming, saving writes 899-001 = S into Ovra_010.tef itself and must not create a
    // file named after the entry's position.
    holder.Items(1).SetCNFEnviado(true);
    holder.SalvarRespostasTEF();
    EXPECT_FALSE(Existe("Ovra_001.tef"));
    EXPECT_NE(platform::ReadFile(pasta + "Ovra_010.tef").find("899-001 = S"), std::string::npos);
}

TEST_F(Respostas, ANewResponseNeverTakesAnotherOnesFile) {
    holder.AdicionarRespostaTEF(*Resposta("R", "1", true));
    holder.AdicionarRespostaTEF(*Resposta("R", "2", true));
    const std::string segundo = platform::ReadFile(pasta + "Ovra_001.tef");
    // Removing position 0 leaves NSU 2 alone at position 0, still owning Ovra_001.tef. The name
    // Ovra_000.tef becomes free for the next response.
    holder.ApagarRespostaTEF(0);
    // position 1 would be Ovra_001.tef, which belongs to the response of NSU 2
    holder.AdicionarRespostaTEF(*Resposta("R", "3", true));
    EXPECT_EQ(platform::ReadFile(pasta + "Ovra_001.tef"), segundo);
    EXPECT_EQ(holder.Items(1).ArqBackup(), pasta + "Ovra_000.tef");

    // nor a file in the folder that the store does not hold
    platform::WriteFileDurable(pasta + "Ovra_002.tef", "lixo");
    holder.AdicionarRespostaTEF(*Resposta("R", "4", true));
    EXPECT_EQ(platform::ReadFile(pasta + "Ovra_002.tef"), "lixo");
    EXPECT_EQ(holder.Items(2).ArqBackup(), pasta + "Ovra_003.tef");
}

// Ovra_001.tef is unreadable and Ovra_002.tef is a folder. The expectation is two loaded entries
// and exactly one log line: the unreadable file is renamed with .ignorado, and the folder is
// passed over silently.
TEST_F(Respostas, AFileThatCannotBeReadIsLoggedAndSetAsideForAPerson) {
    platform::CreateDirectories(pasta);
    Resposta("R", "1", true)->Conteudo().GravarArquivo(pasta + "Ovra_000.tef");
    // The explicit length keeps the leading NUL byte, which the const char* constructor would
    // treat as the end of the string.
    const std::string lixo("\x00\xFF lixo\r\n\x01", 9);
    platform::WriteFileDurable(pasta + "Ovra_001.tef", lixo);
    platform::CreateDirectories(pasta + "Ovra_002.tef"); // a folder is not a file
    Resposta("R", "3", true)->Conteudo().GravarArquivo(pasta + "Ovra_003.tef");
    std::vector<std::string> linhas;
    holder.OnGravarLog = [&](const std::string& l) { linhas.push_back(l); };
    holder.CarregarRespostasDoDiretorioTrabalho();
    ASSERT_EQ(holder.Count(), 2);
    EXPECT_EQ(holder.Items(1).NSU, "3");
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0], "Arquivo " + pasta +
                             "Ovra_001.tef ignorado: nenhuma informação TEF no arquivo; movido para " +
                             pasta + "Ovra_001.tef.ignorado");
    // Kept byte for byte, under a name that is no response's.
    EXPECT_FALSE(Existe("Ovra_001.tef"));
    EXPECT_EQ(platform::ReadFile(pasta + "Ovra_001.tef.ignorado"), lixo);
    // Clearing the store leaves the set-aside file alone, since it is no response's file.
    holder.LimparRespostasTEF();
    EXPECT_TRUE(Existe("Ovra_001.tef.ignorado"));

    // The next bad file of that name finds the first one's place taken and never replaces it.
    platform::WriteFileDurable(pasta + "Ovra_001.tef", "outro lixo");
    linhas.clear();
    holder.CarregarRespostasDoDiretorioTrabalho();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_NE(linhas[0].find("; movido para " + pasta + "Ovra_001.tef.2.ignorado"), std::string::npos)
        << linhas[0];
    EXPECT_EQ(platform::ReadFile(pasta + "Ovra_001.tef.ignorado"), lixo);
    EXPECT_EQ(platform::ReadFile(pasta + "Ovra_001.tef.2.ignorado"), "outro lixo");
}

// Every three-digit name from 000 to 999 is filled with garbage. Loading sets all of them aside,
// and that frees 000 for the next response.
TEST_F(Respostas, FilesSetAsideGiveTheirNamesBack) {
    platform::CreateDirectories(pasta);
    char nome[16];
    for (int n = 0; n <= 999; ++n) {
        std::snprintf(nome, sizeof nome, "Ovra_%03d.tef", n);
        std::ofstream(pasta + nome, std::ios::binary) << "lixo";
    }
    holder.CarregarRespostasDoDiretorioTrabalho();
    EXPECT_EQ(holder.Count(), 0);
    // Every name was taken by a file no one could use; now a new response finds one.
    EXPECT_EQ(holder.AdicionarRespostaTEF(*Resposta("R", "1", true)), 0);
    EXPECT_EQ(holder.Items(0).ArqBackup(), pasta + "Ovra_000.tef");
    EXPECT_TRUE(Existe("Ovra_999.tef.ignorado"));
}

// TamanhoMaximoArquivoTEF is the boundary: a file of exactly that size loads, and one byte more is
// refused before reading. The log line spells the limit as 1048576.
TEST_F(Respostas, AFileAboveTheSizeLimitIsRefusedUnreadAndSetAside) {
    platform::CreateDirectories(pasta);
    // A real response, padded with one long line to exactly the limit, and one byte past it.
    auto comTamanho = [](const std::string& nsu, std::size_t tamanho) {
        // The padding is the target size minus the real bytes, minus the "999-000 = " prefix,
        // minus 2 for CRLF. For example, with 60 real bytes and a target of 1048576, that is
        // 1048576 - 60 - 10 - 2 = 1048504 x's.
        std::string bytes = Resposta("R", nsu, true)->Conteudo().GeraBytes();
        const std::string inicio = "999-000 = ";
        bytes += inicio + std::string(tamanho - bytes.size() - inicio.size() - 2, 'x') + "\r\n";
        EXPECT_EQ(bytes.size(), tamanho);
        return bytes;
    };
    platform::WriteFileDurable(pasta + "Ovra_000.tef", comTamanho("1", TamanhoMaximoArquivoTEF));
    platform::WriteFileDurable(pasta + "Ovra_001.tef", comTamanho("2", TamanhoMaximoArquivoTEF + 1));
    std::vector<std::string> linhas;
    holder.OnGravarLog = [&](const std::string& l) { linhas.push_back(l); };
    holder.CarregarRespostasDoDiretorioTrabalho();
    ASSERT_EQ(holder.Count(), 1);
    EXPECT_EQ(holder.Items(0).NSU, "1");
    EXPECT_EQ(linhas, (std::vector<std::string>{"Arquivo " + pasta + "Ovra_001.tef ignorado: Arquivo: " +
                                                pasta + "Ovra_001.tef maior que 1048576 bytes; movido para " +
                                                pasta + "Ovra_001.tef.ignorado"}));
    EXPECT_EQ(platform::ReadFile(pasta + "Ovra_001.tef.ignorado").size(), TamanhoMaximoArquivoTEF + 1);
}

TEST_F(Respostas, TemporariesOfAnInterruptedWriteGoAtTheNextLoad) {
    platform::CreateDirectories(pasta);
    Resposta("R", "1", true)->Conteudo().GravarArquivo(pasta + "Ovra_000.tef");
    // A process id no system hands out: its writer is gone.
    const std::string sobra = ".Ovra_000.tef.999999999999.0.tmp";
    platform::WriteFileDurable(pasta + sobra, "001-000 = R\r\n002-0");
    // Not the temporary of a response, or the temporary of a writer that still runs: left alone.
    const std::vector<std::string> outros = {".Venda.ini.999999999999.0.tmp",
                                             "Ovra_001.tef.999999999999.0.tmp",
                                             ".Ovra_002.tef." + OutroProcessoVivo() + ".0.tmp"};
    for (const auto& nome : outros)
        platform::WriteFileDurable(pasta + nome, "x");
    std::vector<std::string> linhas;
    holder.OnGravarLog = [&](const std::string& l) { linhas.push_back(l); };
    holder.CarregarRespostasDoDiretorioTrabalho();
    EXPECT_EQ(holder.Count(), 1);
    EXPECT_FALSE(Existe(sobra));
    for (const auto& nome : outros)
        EXPECT_TRUE(Existe(nome)) << nome;
    EXPECT_EQ(linhas, (std::vector<std::string>{"Arquivo temporário " + pasta + sobra +
                                                " removido: gravação interrompida"}));
}

// With keys repeated in one file, the first occurrence is expected to win everywhere: in the typed
// fields, in LeInformacao and in AcharTransacao.
TEST_F(Respostas, AKeyWrittenTwiceCountsOnceByItsFirstLineForFieldsAndLookups) {
    platform::CreateDirectories(pasta);
    // Two transactions' lines in one file: the network, NSU and finalisation code of the first,
    // then those of another one after them.
    platform::WriteFileDurable(pasta + "Ovra_000.tef", "001-000 = R\r\n002-000 = 5\r\n003-000 = F5\r\n"
                                                       "004-000 = 1\r\n002-000 = 1\r\n003-000 = F1\r\n");
    holder.CarregarRespostasDoDiretorioTrabalho();
    ASSERT_EQ(holder.Count(), 1);
    TOvraTEFResp& r = holder.Items(0);
    EXPECT_EQ(r.NSU, "5");
    EXPECT_EQ(r.Finalizacao, "F5");
    EXPECT_EQ(r.LeInformacao(2, 0).AsString(), "5");
    EXPECT_EQ(r.LeInformacao(3, 0).AsString(), "F5");
    EXPECT_EQ(holder.AcharTransacao("R", "5", "F5"), 0);
}

// The working folder would sit under a regular file, so it cannot be made. Adding a response must
// throw EOvraTEFAPIErro with this message rather than fail quietly.
TEST_F(Respostas, AWorkingFolderThatCannotBeMadeIsAnError) {
    platform::WriteFileDurable(dir.file("arquivo"), "x");
    TOvraTEFAPIRespostas ruim(&OvraCriarTEFResp<TRespTeste>, dir.file("arquivo") + "/tef/", true, true);
    EXPECT_THROW_MSG(ruim.AdicionarRespostaTEF(*Resposta("R", "1", true)), EOvraTEFAPIErro,
                     "Diretorio " + dir.file("arquivo") + "/tef/ não existe");
}

// ---------------------------------------------------------------------------------------------
// Start-up

namespace {

// Each test leaves responses with one component and starts another over the same folder. Only the
// pending-transaction callback records anything; the other callbacks are no-ops so start-up runs
// without a user.
class Inicio : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::string pasta = dir.path() + "/tef/";
    std::vector<std::string> pendentes;

    // Each start is a new component, as a new run of the program would be.
    std::unique_ptr<TOvraTEFAPITeste> Novo(TOvraTEFTratamentoTransacaoInicializacao inicio,
                                           TOvraTEFTratamentoTransacaoPendente pendente = tefpenConfirmar) {
        auto api = std::make_unique<TOvraTEFAPITeste>();
        api->SetDiretorioTrabalho(pasta);
        api->QuandoFinalizarOperacao = [](TOvraTEFResp&) {};
        api->QuandoExibirMensagem = [](const std::string&, TOvraTEFAPITela, std::int32_t) {};
        api->QuandoPerguntarMenu = [](const std::string&, const std::vector<std::string>&, std::int32_t&) {};
        api->QuandoPerguntarCampo = [](const TOvraTEFAPIDefinicaoCampo&, std::string&, bool&, bool&) {};
        api->QuandoDetectarTransacaoPendente = [this](TOvraTEFResp&, const std::string& msg) {
            pendentes.push_back(msg);
        };
        api->SetModelo(tefApiPayGoWeb);
        api->SetTratamentoTransacaoInicializacao(inicio);
        api->SetTratamentoTransacaoPendente(pendente);
        return api;
    }

    // A run that leaves behind one response of each kind.
    void Deixar(const std::vector<std::pair<RespostaRoteirizada, const char*>>& operacoes) {
        auto api = Novo(tefopiNenhum);
        api->ConfirmarTransacaoAutomaticamente = false;
        api->Inicializar();
        for (const auto& [r, tipo] : operacoes) {
            api->roteirizado->roteiro.push_back(r);
            if (std::string(tipo) == "CRT")
                api->EfetuarPagamento("V", platform::Currency::FromCents(1999));
            else
                api->EfetuarAdministrativa(tefopAdministrativo, "V");
        }
    }

    static RespostaRoteirizada R(const char* nsu, bool confirmar = true) {
        RespostaRoteirizada r;
        r.nsu = nsu;
        r.confirmar = confirmar;
        return r;
    }

    std::vector<std::string> Arquivos() { return platform::ListFiles(pasta, "*"); }
    std::string Arquivo(const std::string& nome) { return platform::ReadFile(pasta + nome); }
};

} // namespace

// Only NSU 1 needs confirmation. It is resolved once, with the default tefpenConfirmar, and the
// result is recorded both in its file (899-001 = S) and in memory. Neither a second confirmation
// pass nor a later start calls the host again.
TEST_F(Inicio, PendingTransactionsAreConfirmedOnceAtStart) {
    Deixar({{R("1"), "CRT"}, {R("2", false), "CRT"}});
    auto api = Novo(tefopiProcessarPendentes);
    api->Inicializar();
    EXPECT_EQ(api->roteirizado->chamadas,
              (std::vector<std::string>{"Resolver REDE 1 F1 tefstsSucessoManual"}));
    EXPECT_NE(Arquivo("Ovra_000.tef").find("899-001 = S"), std::string::npos);
    // the stored entry knows it too: nothing is finalised again before the next start
    EXPECT_TRUE(api->RespostasTEF().Items(0).CNFEnviado());
    api->ConfirmarTransacoesPendentes();
    EXPECT_EQ(api->roteirizado->chamadas.size(), 1u);

    auto depois = Novo(tefopiProcessarPendentes);
    depois->Inicializar();
    EXPECT_TRUE(depois->roteirizado->chamadas.empty());
}

// tefpenPerguntar only raises the callback with the message and calls nothing. tefpenEstornar
// resolves with tefstsErroEnergia and writes 899-002 = S.
TEST_F(Inicio, PendingTransactionsFollowTheSetting) {
    Deixar({{R("1"), "CRT"}});
    auto pergunta = Novo(tefopiProcessarPendentes, tefpenPerguntar);
    pergunta->Inicializar();
    EXPECT_EQ(pendentes, (std::vector<std::string>{"Transação Pendente.\r\nRede: REDE\r\nNSU: 1"}));
    EXPECT_TRUE(pergunta->roteirizado->chamadas.empty());

    auto estorna = Novo(tefopiProcessarPendentes, tefpenEstornar);
    estorna->Inicializar();
    EXPECT_EQ(estorna->roteirizado->chamadas,
              (std::vector<std::string>{"Resolver REDE 1 F1 tefstsErroEnergia"}));
    EXPECT_NE(Arquivo("Ovra_000.tef").find("899-002 = S"), std::string::npos);

    // an undone payment is not a confirmed one: cancelling everything later leaves it alone
    auto cancela = Novo(tefopiCancelarOuEstornar);
    // After being undone, the payment is not cancelled again, and the folder ends empty.
    cancela->Inicializar();
    EXPECT_TRUE(cancela->roteirizado->chamadas.empty());
    EXPECT_TRUE(Arquivos().empty());
}

// Five responses are left: two payments needing confirmation, an administrative, a payment without
// confirmation that has a receipt, and another administrative. The first run confirms payment 2
// and administrative 3. The cancel-everything start then finalises the pending ones (payment
// undone, administrative confirmed), cancels the confirmed and unconfirmed payments, and leaves
// the confirmed administrative alone.
TEST_F(Inicio, CancelOrUndoEverythingFound) {
    RespostaRoteirizada semConfirmacao = R("4", false);
    semConfirmacao.via1 = {"via do cliente"};
    Deixar({{R("1"), "CRT"}, {R("2"), "CRT"}, {R("3"), "ADM"}, {semConfirmacao, "CRT"}, {R("5"), "ADM"}});
    {
        auto api = Novo(tefopiNenhum);
        api->Inicializar();
        api->FinalizarTransacao("REDE", "2", "F1", tefstsSucessoManual); // payment 2 confirmed
        api->FinalizarTransacao("REDE", "3", "F1", tefstsSucessoManual); // administrative 3 confirmed
    }
    auto api = Novo(tefopiCancelarOuEstornar);
    // The two cancellations consume scripted responses 900 and 901 in order, and those become the
    // store's remaining entries.
    RespostaRoteirizada cancelamento = R("900", false);
    api->roteirizado->roteiro = {cancelamento, cancelamento};
    api->roteirizado->roteiro[1].nsu = "901";
    api->Inicializar();
    EXPECT_EQ(api->roteirizado->chamadas,
              (std::vector<std::string>{"Finalizar REDE 1 F1 tefstsErroEnergia",
                                        "Finalizar REDE 5 F1 tefstsSucessoManual",
                                        "Cancelar REDE 2 F1 A1 19,99", "Cancelar REDE 4 F1 A1 19,99"}));
    EXPECT_TRUE(Arquivos().empty());
    // what is left is the cancellations' own responses
    ASSERT_EQ(api->RespostasTEF().Count(), 2);
    EXPECT_EQ(api->RespostasTEF().Items(0).NSU, "900");
    EXPECT_EQ(api->RespostasTEF().Items(1).NSU, "901");
}

TEST_F(Inicio, AFailedCancellationKeepsThePaymentsFile) {
    // an approved payment that needed no confirmation, with a receipt to print
    auto r = Resposta("REDE", "7", false, "F1");
    r->SetHeader("CRT");
    r->ImagemComprovante1aVia().push_back("via");
    platform::CreateDirectories(pasta);
    r->Conteudo().GravarArquivo(pasta + "Ovra_000.tef");

    auto api = Novo(tefopiCancelarOuEstornar);
    RespostaRoteirizada recusada = R("900", false);
    // A refused cancellation must keep both the payment's file and its entry, so it can be tried
    // at a later start.
    recusada.resultado = recusada.sucesso = false;
    api->roteirizado->roteiro = {recusada};
    api->Inicializar();
    EXPECT_EQ(api->roteirizado->chamadas, (std::vector<std::string>{"Cancelar REDE 7 F1  0,00"}));
    EXPECT_EQ(Arquivos(), (std::vector<std::string>{"Ovra_000.tef"}));
    EXPECT_EQ(api->RespostasTEF().Count(), 1);
}

// The host reports NSU 999 through a record that still names Ovra_000.tef. Resolving it must call
// the host with 999 while leaving the stored file and its entry's confirmation flag unchanged.
TEST_F(Inicio, APendingReportFromTheHostDoesNotTouchAnUnrelatedFile) {
    Deixar({{R("1"), "CRT"}});
    auto api = Novo(tefopiNenhum);
    api->Inicializar();
    const std::string antes = Arquivo("Ovra_000.tef");
    // The record still names the stored file, but holds another transaction the host reported.
    TOvraTEFResp& u = api->UltimaRespostaTEF();
    // Assign copies the stored entry, including its file name, before the NSU is overwritten.
    u.Assign(api->RespostasTEF().Items(0));
    u.Conteudo().GravaInformacao(2, 0, "999");
    u.ConteudoToProperty();
    api->ResolverTransacaoPendente(tefstsSucessoAutomatico);
    EXPECT_EQ(api->roteirizado->chamadas,
              (std::vector<std::string>{"Resolver REDE 999 F1 tefstsSucessoAutomatico"}));
    EXPECT_EQ(Arquivo("Ovra_000.tef"), antes);
    EXPECT_FALSE(api->RespostasTEF().Items(0).CNFEnviado());
}
