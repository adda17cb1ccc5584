// The demonstration sale of "config" mode, driven through the real window and its widgets, with
// the stand-in PayGo Web library loaded through the real loader; and the configuration page's
// test buttons.

#include "app/frPrincipal.h"

#include "app/ComprovanteVenda.h"
#include "platform/Environment.h"
#include "platform/PlatformError.h"
#include "posprinter/OvraPreview.h"
#include "tests/app/support/CaixaValorTeste.h"
#include "tests/app/support/InteracaoRoteirizada.h"
#include "tests/device/BlueZPrivado.h"
#include "tests/support/Loopback.h"
#include "tests/support/StandIn.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The complete variant of the library; the fixture also points PathPGWebLib at it.
const std::string kBiblioteca = std::string(QUENDO_PGWEB_STANDIN_DIR) + "/completa/libPGWebLib.so";

// An approved credit of 60,00 that asks to be confirmed, with both receipt copies.
const char* const kCredito60 =
    "[transaction]\nstep = 0\nresult.50 = 77\nresult.53 = REDE\nresult.54 = LOJA1\n"
    "result.66 = APROVADA\nresult.67 = 1\nresult.68 = L77\nresult.69 = E77\nresult.70 = AUT77\n"
    "result.37 = 6000\nresult.84 = VIA CLIENTE\\x0D\\x0ACREDITO 60,00\nresult.83 = VIA "
    "LOJA\\x0D\\x0AASSINATURA\n";

// The acquirer's CNPJ that the networks table gives "REDE".
const char* const kCNPJRede = "01.425.787/0001-04";

// Reads the whole file in binary, so CR LF pairs and printer control bytes come back as written; a
// file that cannot be opened gives an empty string.
std::string Ler(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Each test gets a fresh folder, a scripted library, scripted prompts and a window built by Abrir.
// Members are initialised in declaration order, so pasta exists before impressora and standIn,
// which take paths inside it.
class VendaDemonstracao : public ::testing::Test {
protected:
    VendaDemonstracao() : standIn(kBiblioteca, "PWSim_Cenario", pasta.path()) {
        platform::UnsetEnv(kVariavelRastro);
        // Points PathPGWebLib at the same library whose scenarios the tests set.
        platform::SetEnv("PathPGWebLib", kBiblioteca);
        interacao.RastrosLivres = true;
        // Any prompt not scripted beforehand with Passo fails the test and names the prompt.
        interacao.AoInesperado = [](const std::string& c) { ADD_FAILURE() << "unexpected prompt: " << c; };
        // A minimal configuration: GP=1, the log inside the folder, the printer as a FILE: port on
        // impressora, and 40 columns, the width at which the receipt lines are checked.
        std::ofstream(pasta.file("Quendo.ini"))
            << "[TEF]\r\nGP=1\r\nLog=" << pasta.file("quendo.log")
            << "\r\n[PosPrinter]\r\nPorta=FILE:" << impressora << "\r\nColunas=40\r\n";
    }

    // Builds and shows the window in "config" mode. The TEF working directory is set before show,
    // so its files land in the folder.
    void Abrir() {
        TArgumentos args;
        args.ModoExecucao = "config";
        janela = std::make_unique<TfrmTefConfig>(interacao, args, pasta.file("Quendo.ini"),
                                                 pasta.file("Venda.ini"));
        janela->Nucleo().OvraTEFAPI1.SetDiretorioTrabalho(pasta.file("tef"));
        janela->show();
        QCoreApplication::processEvents();
    }

    template <class T> T* Filho(const char* nome) {
        T* f = janela->findChild<T*>(nome);
        EXPECT_NE(f, nullptr) << nome;
        return f;
    }
    void Clicar(const char* nome) { QTest::mouseClick(Filho<QPushButton>(nome), Qt::LeftButton); }
    std::string Texto(const char* nome) { return Filho<QLineEdit>(nome)->text().toStdString(); }
    std::string Status() { return Filho<QLabel>("lStatus")->text().toStdString(); }
    // Returns the payment grid as text, row by row; every cell is expected to hold an item.
    std::vector<std::vector<std::string>> Grade() {
        auto* g = Filho<QTableWidget>("sgPagamentos");
        std::vector<std::vector<std::string>> linhas;
        for (int r = 0; r < g->rowCount(); ++r) {
            linhas.emplace_back();
            for (int c = 0; c < g->columnCount(); ++c)
                linhas.back().push_back(g->item(r, c)->text().toStdString());
        }
        return linhas;
    }
    std::string Log() { return Filho<QPlainTextEdit>("mLog")->toPlainText().toStdString(); }
    // The window's preview is the picture of the bytes the printer got, dot for dot, and shows.
    void PreviewE(const std::string& recebido) {
        const QImage& mostrada = janela->ImagemPreview();
        ASSERT_FALSE(mostrada.isNull()) << Log();
        EXPECT_TRUE(Filho<QLabel>("imgPreview")->isVisible());
        EXPECT_FALSE(Filho<QLabel>("imgPreview")->pixmap().isNull());
        // Renders the expected picture from the printer's bytes and compares it with the window's
        // preview pixel by pixel, with gray below 128 counting as black. More than 1000 black
        // pixels keeps a blank page from passing.
        const preview::TOvraPreviewImagem esperada = preview::RenderizarEscPos(recebido);
        ASSERT_EQ(mostrada.width(), esperada.Largura);
        ASSERT_EQ(mostrada.height(), esperada.Altura);
        int pretos = 0;
        for (int y = 0; y < esperada.Altura; ++y)
            for (int x = 0; x < esperada.Largura; ++x) {
                const bool preto = qGray(mostrada.pixel(x, y)) < 128;
                ASSERT_EQ(preto, esperada.Preto(x, y)) << x << "," << y;
                pretos += preto;
            }
        EXPECT_GT(pretos, 1000) << "text was drawn";
    }
    std::vector<std::string> Chamadas(const std::string& tipo) { return interacao.ChamadasDo(tipo); }
    // A sale of 100,00 with a credit of 60,00 through the host's first transaction.
    void VenderComCreditoDe60() {
        Abrir();
        Clicar("btMudarPagina");
        QTest::keyClicks(Filho<QLineEdit>("edValorInicial"), "10000");
        interacao.Passo("pagamento", "03 60.00");
        Clicar("btPagamentos");
        ASSERT_EQ(Grade().size(), 1u);
    }

    testsupport::TempDir pasta;
    std::string impressora = pasta.file("impressora.bin");
    testsupport::StandIn standIn;
    testsupport::InteracaoRoteirizada interacao;
    std::unique_ptr<TfrmTefConfig> janela;
};

// One full sale: 100,00 paid by a 60,00 credit and 50,00 in cash, leaving 10,00 change. Then it
// checks the receipt, the printer file, the preview, the sale file and the release of the
// register.
TEST_F(VendaDemonstracao, ACreditAndACashPaymentEndTheSaleWithItsReceipt) {
    standIn.Cenario(kCredito60);
    Abrir();
    EXPECT_FALSE(Filho<QLabel>("imgPinPad")->pixmap().isNull()) << "the PIN pad's picture is linked in";
    // The printer is activated only when the operation page opens, so its checkbox starts
    // disabled.
    EXPECT_FALSE(Filho<QCheckBox>("cbEnviarImpressora")->isEnabled()) << "no printer before the page opens";
    Clicar("btMudarPagina");
    ASSERT_EQ(Status(), "CAIXA LIVRE") << Log();
    EXPECT_TRUE(Filho<QCheckBox>("cbEnviarImpressora")->isEnabled()) << "the printer is active";
    EXPECT_FALSE(Filho<QPushButton>("btPagamentos")->isEnabled());
    EXPECT_FALSE(Filho<QWidget>("gbPagamentos")->isEnabled());

    // Digits shift in from the right as cents; non-digits never reach the box.
    auto* valorInicial = Filho<QLineEdit>("edValorInicial");
    valorInicial->setFocus();
    // "1a0.0-00" keeps only the digits 10000, i.e. 10000 cents, shown as 100,00.
    QTest::keyClicks(valorInicial, "1a0.0-00");
    EXPECT_EQ(Texto("edValorInicial"), "100,00");
    EXPECT_EQ(Status(), "EM VENDA");
    EXPECT_EQ(Filho<QLabel>("lNumOperacao")->text().toStdString(), "000001");
    EXPECT_EQ(Texto("edTotalOperacao"), "100,00");
    EXPECT_TRUE(Filho<QPushButton>("btPagamentos")->isEnabled());
    EXPECT_FALSE(Filho<QPushButton>("btMudarPagina")->isEnabled())
        << "no page switch in the middle of a sale";

    // "Pagamentos" opens the add-payment dialog with the amount still due.
    interacao.Passo("pagamento", "03 60.00");
    // The scripted reply, type 03 for 60.00, answers the add-payment dialog that this click opens.
    Clicar("btPagamentos");
    EXPECT_THAT(Chamadas("pagamento"), ElementsAre("pagamento: -100,00")) << "read as cents: 100,00";
    EXPECT_EQ(Status(), "EM PAGAMENTO");
    EXPECT_THAT(Grade(), ElementsAre(ElementsAre("001", "03 - Cartão de Crédito", "60,00", "E77", "REDE",
                                                 "Confirmada", kCNPJRede)));
    EXPECT_EQ(Texto("edTotalPago"), "60,00");
    EXPECT_EQ(Texto("edTroco"), "0,00") << "nothing to give back while the sale is not paid";
    EXPECT_TRUE(Filho<QPlainTextEdit>("mImpressao")->toPlainText().isEmpty())
        << "a payment's receipts are not printed as it ends";

    // Cash of 50,00 against the 40,00 still due gives a total paid of 110,00 and change of 10,00,
    // and the sale finishes.
    interacao.Passo("pagamento", "01 50.00");
    Clicar("btIncluirPagamento");
    EXPECT_EQ(Chamadas("pagamento").back(), "pagamento: -40,00");
    EXPECT_EQ(Status(), "FINALIZADA") << Log();
    EXPECT_THAT(Grade(), ElementsAre(ElementsAre("001", "03 - Cartão de Crédito", "60,00", "E77", "REDE",
                                                 "Confirmada", kCNPJRede),
                                     ElementsAre("002", "01 - Dinheiro", "50,00", "", "", "Confirmada", "")));
    EXPECT_EQ(Texto("edTotalPago"), "110,00");
    EXPECT_EQ(Texto("edTroco"), "10,00");

    // The sale receipt, 40 columns wide, shown and printed.
    const std::string saida = Filho<QPlainTextEdit>("mImpressao")->toPlainText().toStdString();
    // In the receipt, <n> and </n> surround the values, and each payment line is padded to the 40
    // columns set in Quendo.ini.
    for (const char* linha : {
             "------- COMPROVANTE DE OPERAÇÃO --------\n",
             "Número: <n>000001</n>\n",
             "Valor Inicial...: <n>100,00</n>\n",
             "VALOR FINAL.....: <n>100,00</n>\n",
             "-------------- Pagamentos --------------\n",
             "03 - Cartão de Crédito    60,00     REDE\n",
             "01 - Dinheiro           50,00           \n",
             "Total Pago......: <n>110,00</n>\n",
             "Troco...........: <n>10,00</n>\n",
         })
        EXPECT_THAT(saida, HasSubstr(linha));
    EXPECT_THAT(Ler(impressora), HasSubstr("Troco...........: ")) << "sent to the printer too";
    PreviewE(Ler(impressora));
    // One confirmation call, for the credit whose scenario asks for confirmation.
    EXPECT_EQ(standIn.Transcricao("PW_iConfirmation").size(), 1u) << "the credit is confirmed once";

    // The sale file: the finished sale and both payments, in order.
    const std::string arquivo = Ler(pasta.file("Venda.ini"));
    // Payment sections are numbered from 000, so two payments give Pagto000 and Pagto001 and no
    // third.
    EXPECT_THAT(arquivo, HasSubstr("[Pagto000]"));
    EXPECT_THAT(arquivo, HasSubstr("[Pagto001]"));
    EXPECT_THAT(arquivo, Not(HasSubstr("[Pagto002]")));
    // Reading the file back through TVenda checks values, not only section names: operation 1,
    // finished, 100,00 initial, and both payments with their type and amount.
    TVenda venda(pasta.file("Venda.ini"));
    venda.Ler();
    EXPECT_EQ(venda.NumOperacao, 1);
    EXPECT_EQ(venda.Status, stsFinalizada);
    EXPECT_EQ(venda.ValorInicial, Currency::FromCents(10000));
    ASSERT_EQ(venda.Pagamentos.Count(), 2u);
    const TPagamento& credito = venda.Pagamentos.Objects(0);
    EXPECT_EQ(credito.TipoPagamento, "03");
    EXPECT_EQ(credito.ValorPago, Currency::FromCents(6000));
    EXPECT_EQ(credito.NSU, "E77");
    EXPECT_TRUE(credito.Confirmada);
    EXPECT_EQ(venda.Pagamentos.Objects(1).TipoPagamento, "01");
    EXPECT_EQ(venda.Pagamentos.Objects(1).ValorPago, Currency::FromCents(5000));

    // "Liberar" frees the register: the next sale starts from nothing.
    auto* botao = Filho<QPushButton>("btOperacao");
    // After a finished sale the operation button offers release. Clicking it empties the grid,
    // boxes, print-out and preview and re-enables the page switch.
    EXPECT_EQ(botao->text().toStdString(), "ESC - Liberar");
    QTest::mouseClick(botao, Qt::LeftButton);
    EXPECT_EQ(Status(), "CAIXA LIVRE");
    EXPECT_TRUE(Grade().empty());
    EXPECT_EQ(Texto("edValorInicial"), "0,00");
    EXPECT_TRUE(Filho<QPlainTextEdit>("mImpressao")->toPlainText().isEmpty());
    EXPECT_TRUE(janela->ImagemPreview().isNull()) << "the preview starts again with the print-out";
    EXPECT_TRUE(Filho<QPushButton>("btMudarPagina")->isEnabled());
}

// Covers each amount box and each click position CliquesNaCaixa lists. The sale is reset to free
// so the box shows 0,00, digits are typed after the click, and the sale must hold 12,00 (1200
// cents) wherever the caret landed.
TEST_F(VendaDemonstracao, TheAmountBoxesTakeDigitsAtTheRightWhereverTheyWereClicked) {
    Abrir();
    Clicar("btMudarPagina");
    TQuendoApp& nucleo = janela->Nucleo();
    const struct {
        const char* caixa;
        std::function<Currency()> naVenda;
    } casos[] = {
        {"edValorInicial", [&] { return nucleo.Demonstracao().Venda().ValorInicial; }},
        {"edAcrescimo", [&] { return nucleo.Demonstracao().Venda().TotalAcrescimo; }},
    };
    for (const auto& c : casos)
        for (const auto& clique : testsupport::CliquesNaCaixa()) {
            SCOPED_TRACE(std::string(c.caixa) + ", clicking " + clique.onde);
            nucleo.Demonstracao().SetStatusVenda(stsLivre);
            nucleo.Demonstracao().AtualizarCaixaLivreNaInterface();
            auto* caixa = Filho<QLineEdit>(c.caixa);
            ASSERT_EQ(caixa->text().toStdString(), "0,00");
            ASSERT_NO_FATAL_FAILURE(testsupport::DigitarClicando(*caixa, clique));
            EXPECT_EQ(c.naVenda(), Currency::FromCents(1200));
        }
}

// Enter and the keypad's Enter fire Pagamentos as the page's default button, but only while a sale
// is open.
TEST_F(VendaDemonstracao, EnterPressesPagamentosTheOperationPagesDefaultButton) {
    Abrir();
    Clicar("btMudarPagina");
    auto* valorInicial = Filho<QLineEdit>("edValorInicial");
    QTest::keyClick(valorInicial, Qt::Key_Return);
    EXPECT_TRUE(Chamadas("pagamento").empty()) << "no sale yet: Pagamentos is disabled";

    // Enter from the amount just typed, and the keypad's Enter from another box of the page.
    const struct {
        Qt::Key tecla;
        const char* caixa;
    } casos[] = {{Qt::Key_Return, "edValorInicial"}, {Qt::Key_Enter, "edDesconto"}};
    // Counts the sales paid so far, which is the number of dialog calls that must have been
    // recorded.
    std::size_t vendas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caixa);
        // "1000" is 10,00, which the scripted cash payment of 10.00 pays exactly, so each sale
        // finishes at once.
        QTest::keyClicks(valorInicial, "1000");
        ASSERT_EQ(Status(), "EM VENDA");
        interacao.Passo("pagamento", "01 10.00");
        QTest::keyClick(Filho<QLineEdit>(c.caixa), c.tecla);
        ASSERT_THAT(Chamadas("pagamento"), ::testing::SizeIs(++vendas));
        EXPECT_EQ(Chamadas("pagamento").back(), "pagamento: -10,00");
        EXPECT_EQ(Status(), "FINALIZADA");
        QTest::keyClick(valorInicial, Qt::Key_Return);
        EXPECT_THAT(Chamadas("pagamento"), ::testing::SizeIs(vendas))
            << "a finished sale has no default button";
        Clicar("btOperacao"); // "ESC - Liberar"
    }
}

// A wallet payment by QR code: the customer pays on the phone while the library answers "nothing yet"
// until the host knows; the operator gives up on the wait, by Esc or by the button.
TEST_F(VendaDemonstracao, AQRCodeWaitIsCancelledAtTheNextPollAndSaysSo) {
    // The two ways of cancelling, each run against a fresh scenario in the same window.
    const struct {
        const char* como;
        std::function<void()> cancelar;
    } casos[] = {
        {"Esc", [this] { QTest::keyClick(janela.get(), Qt::Key_Escape); }},
        {"the button", [this] { Clicar("btOperacao"); }},
    };
    testsupport::FixedClock relogio{platform::TDateTime{}}; // the library's polls are not waited for
    Abrir();
    Clicar("btMudarPagina");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.como);
        // A capture shows the QR code, four polls answer nothing, and then the transaction would
        // be approved; the cancel must cut in before the approval.
        standIn.Cenario(
            "[transaction]\nduring.8055 = 00020101021226QRDADOS\nstep = capture\nrecord = 8055 20\n"
            "rec.szPrompt = LEIA O QR CODE\nstep = nothing\nstep = nothing\nstep = nothing\n"
            "step = nothing\nstep = 0\nresult.50 = 91\nresult.53 = PIX\nresult.66 = APROVADA\n"
            "result.67 = 1\nresult.69 = E91\nresult.37 = 1000\n");
        // Back to a free register, so the typed 1000 starts a new sale of 10,00.
        janela->Nucleo().Demonstracao().SetStatusVenda(stsLivre);
        QTest::keyClicks(Filho<QLineEdit>("edValorInicial"), "1000");
        // The operator cancels while the library says "nothing yet" under the QR code.
        std::size_t execucoesAoCancelar = 0;
        // The click below blocks through the wait, but a zero-interval timer still fires whenever
        // the window processes events. It cancels once the QR code shows and PW_iExecTransac has
        // run at least twice, recording that count and stopping itself so it acts once.
        QTimer olhar;
        QObject::connect(&olhar, &QTimer::timeout, [&] {
            // The capture that shows it, then the library's first "nothing yet".
            if (!Filho<QLabel>("imgQRCode")->isVisible() || standIn.Transcricao("PW_iExecTransac").size() < 2)
                return;
            olhar.stop();
            execucoesAoCancelar = standIn.Transcricao("PW_iExecTransac").size();
            c.cancelar();
        });
        olhar.start(0);
        interacao.Passo("pagamento", "05 10.00");
        // Scripts the error box that the cancelled payment ends with.
        interacao.Passo("erro");
        Clicar("btPagamentos");
        EXPECT_FALSE(olhar.isActive()) << "the window never answered during the wait";
        const auto transcricao = standIn.Transcricao();
        // The abort call splits the transcript. One more PW_iExecTransac after the count seen at
        // the cancel shows it was honoured at the next poll, and there must be none after the
        // abort.
        const auto abortar = std::find(transcricao.begin(), transcricao.end(), "PW_iPPAbort() = 0");
        ASSERT_NE(abortar, transcricao.end()) << Log();
        EXPECT_EQ(std::count_if(transcricao.begin(), abortar,
                                [](const std::string& l) { return l.starts_with("PW_iExecTransac"); }),
                  execucoesAoCancelar + 1)
            << "honoured at the next poll";
        EXPECT_EQ(std::count_if(abortar, transcricao.end(),
                                [](const std::string& l) { return l.starts_with("PW_iExecTransac"); }),
                  0);
        EXPECT_TRUE(Grade().empty()) << "nothing was paid";
        EXPECT_EQ(Status(), "EM PAGAMENTO");
        EXPECT_FALSE(Filho<QLabel>("imgQRCode")->isVisible());
        EXPECT_THAT(Chamadas("erro"),
                    ElementsAre("erro: Operação Cancelada Pelo Operador\nTRANSACAO FINALIZADA"))
            << "first the cancel, then what the library said";
        // Cleared so that the next case's ElementsAre sees only its own error box.
        interacao.Chamadas.clear();
        Clicar("btOperacao"); // "ESC - Cancelar" the sale: back to a free register
    }
}

// A cleared selection and a confirmed TEF payment both only write their reason to the log and
// leave the grid as it was. Esc then cancels the whole sale and refunds the credit once at the
// host.
TEST_F(VendaDemonstracao, ExcluirOnTheHeaderOrAConfirmedPaymentOnlyLogsWhy) {
    // The credit, then the host's refund of it.
    standIn.Cenario(std::string(kCredito60) +
                    "[transaction]\nstep = 0\nresult.50 = 78\nresult.53 = REDE\nresult.66 = CANCELADA\n"
                    "result.67 = 1\nresult.68 = L78\nresult.69 = E78\nresult.88 = E77\nresult.37 = 6000\n");
    ASSERT_NO_FATAL_FAILURE(VenderComCreditoDe60());

    // setCurrentCell(-1, -1) clears the current cell, so Excluir sees row -1.
    Filho<QTableWidget>("sgPagamentos")->setCurrentCell(-1, -1);
    Clicar("btExcluirPagamento");
    EXPECT_THAT(Log(), HasSubstr("Indice de pagamento [-1] inválido"));
    Filho<QTableWidget>("sgPagamentos")->setCurrentCell(0, 0);
    Clicar("btExcluirPagamento");
    EXPECT_THAT(Log(), HasSubstr("Pagamento TEF [E77] já foi Confirmado."));
    EXPECT_EQ(Grade()[0][5], "Confirmada");
    EXPECT_EQ(Status(), "EM PAGAMENTO");

    // Cancelling the whole sale undoes the confirmed credit at the host.
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    EXPECT_EQ(Status(), "CANCELADA") << Log();
    EXPECT_EQ(standIn.Transcricao("PW_iNewTransac(34)").size(), 1u) << "one refund";
    EXPECT_EQ(Grade()[0][5], "Cancelada");
    EXPECT_EQ(Filho<QPushButton>("btOperacao")->text().toStdString(), "ESC - Liberar");
}

// No finalisation is reported for the refund, yet the grid and the re-read sale file must both
// mark the credit cancelled.
TEST_F(VendaDemonstracao, ARefundThatNeedsNoConfirmationStillShowsThePaymentCancelled) {
    // The host's refund of the credit, with no confirmation asked for (67 = 0): the library reports
    // no finalisation for it.
    standIn.Cenario(std::string(kCredito60) +
                    "[transaction]\nstep = 0\nresult.50 = 78\nresult.53 = REDE\nresult.66 = CANCELADA\n"
                    "result.67 = 0\nresult.69 = E78\nresult.88 = E77\nresult.37 = 6000\n");
    ASSERT_NO_FATAL_FAILURE(VenderComCreditoDe60());
    EXPECT_EQ(Grade()[0][5], "Confirmada");

    QTest::keyClick(janela.get(), Qt::Key_Escape);
    EXPECT_EQ(Status(), "CANCELADA") << Log();
    EXPECT_EQ(standIn.Transcricao("PW_iNewTransac(34)").size(), 1u) << "one refund";
    EXPECT_EQ(Grade()[0][5], "Cancelada");
    TVenda gravada(pasta.file("Venda.ini"));
    gravada.Ler();
    ASSERT_EQ(gravada.Pagamentos.Count(), 1u);
    EXPECT_TRUE(gravada.Pagamentos.Objects(0).Cancelada) << "the sale file says so too";
}

TEST_F(VendaDemonstracao, ARefundTheHostDeclinesLeavesItsPaymentConfirmed) {
    // Two credits; cancelling the sale refunds the first one it tries, and the host declines the
    // other refund: that payment is still charged, and its row says so.
    standIn.Cenario(std::string(kCredito60) +
                    "[transaction]\nstep = 0\nresult.50 = 78\nresult.53 = REDE\nresult.66 = APROVADA\n"
                    "result.67 = 1\nresult.68 = L78\nresult.69 = E78\nresult.37 = 4000\n"
                    "[transaction]\nstep = 0\nresult.50 = 79\nresult.53 = REDE\nresult.66 = CANCELADA\n"
                    "result.67 = 0\nresult.69 = E79\nresult.37 = 6000\n"
                    "[transaction]\nstep = -2596\nresult.66 = CANCELAMENTO NEGADO\n");
    Abrir();
    Clicar("btMudarPagina");
    // 15000 is 150,00; credits of 60,00 and 40,00 leave 50,00 due, so the sale is still open when
    // Esc cancels it.
    QTest::keyClicks(Filho<QLineEdit>("edValorInicial"), "15000");
    interacao.Passo("pagamento", "03 60.00");
    Clicar("btPagamentos");
    interacao.Passo("pagamento", "03 40.00");
    Clicar("btIncluirPagamento");
    ASSERT_EQ(Grade().size(), 2u) << Log();
    ASSERT_EQ(Grade()[1][5], "Confirmada");

    interacao.Passo("mensagem"); // the host's answer to the declined refund...
    interacao.Passo("erro");     // ...and the end of that operation
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    EXPECT_EQ(standIn.Transcricao("PW_iNewTransac(34)").size(), 2u) << "two refunds tried";
    // The order in which the two refunds are tried is not fixed, so the two row states are sorted
    // before comparing.
    std::vector<std::string> estados{Grade()[0][5], Grade()[1][5]};
    std::sort(estados.begin(), estados.end());
    EXPECT_EQ(estados, (std::vector<std::string>{"Cancelada", "Confirmada"})) << Log();
}

// Quendo.ini is rewritten without a printer section before the window opens. The operation page
// still opens with TEF initialised and printing controls disabled, and a cash sale still shows its
// receipt in the print-out area.
TEST_F(VendaDemonstracao, WithoutAPrinterTheOperationPageStillOpensAndOnlyShowsWhatItPrints) {
    std::ofstream(pasta.file("Quendo.ini")) << "[TEF]\r\nGP=1\r\nLog=" << pasta.file("quendo.log") << "\r\n";
    Abrir();
    // The icon's cacheKey identifies its picture, so a different key after the switch means the
    // button shows another image.
    const qint64 paraOperacao = Filho<QPushButton>("btMudarPagina")->icon().cacheKey();
    Clicar("btMudarPagina");
    EXPECT_EQ(Status(), "CAIXA LIVRE");
    EXPECT_THAT(Log(), HasSubstr("Porta não definida"));
    EXPECT_FALSE(Filho<QPushButton>("btMudarPagina")->icon().isNull());
    EXPECT_NE(Filho<QPushButton>("btMudarPagina")->icon().cacheKey(), paraOperacao)
        << "each page its picture";
    EXPECT_TRUE(janela->Nucleo().OvraTEFAPI1.Inicializado());
    EXPECT_FALSE(Filho<QPushButton>("btImprimir")->isEnabled());
    EXPECT_FALSE(Filho<QCheckBox>("cbEnviarImpressora")->isEnabled());
    QTest::keyClicks(Filho<QLineEdit>("edValorInicial"), "1000");
    interacao.Passo("pagamento", "01 10.00");
    Clicar("btPagamentos");
    EXPECT_EQ(Status(), "FINALIZADA");
    EXPECT_THAT(Filho<QPlainTextEdit>("mImpressao")->toPlainText().toStdString(), HasSubstr("01 - Dinheiro"));

    // Back to the configuration page: the TEF API is released, so its settings can change.
    Clicar("btMudarPagina");
    EXPECT_FALSE(janela->Nucleo().OvraTEFAPI1.Inicializado());
    EXPECT_EQ(Filho<QPushButton>("btMudarPagina")->text().toStdString(), "Operação TEF");
}

// A menu operation with no sale. The scenario's report text comes back as the receipt, and the
// operation still gets number 000001 and ends FINALIZADA.
TEST_F(VendaDemonstracao, AdministrativoRunsTheLibrarysMenuOperationAndPrintsItsReport) {
    standIn.Cenario("[transaction]\nstep = 0\nresult.66 = RELATORIO EMITIDO\nresult.83 = RELATORIO DO DIA\n");
    Abrir();
    Clicar("btMudarPagina");
    ASSERT_TRUE(Filho<QPushButton>("btAdministrativo")->isEnabled());
    Clicar("btAdministrativo");
    EXPECT_EQ(Status(), "FINALIZADA") << Log();
    EXPECT_EQ(Filho<QLabel>("lNumOperacao")->text().toStdString(), "000001");
    EXPECT_THAT(Filho<QPlainTextEdit>("mImpressao")->toPlainText().toStdString(),
                HasSubstr("RELATORIO DO DIA"));
    EXPECT_EQ(Filho<QPushButton>("btOperacao")->text().toStdString(), "ESC - Liberar");
    EXPECT_TRUE(janela->Nucleo().Acoes().SucessoOperacao);
}

// The message button sends one display to the PIN pad. The CPF button reads the digits that the
// scenario's userdata supplies and reports them in an info box.
TEST_F(VendaDemonstracao, ThePinPadButtonsShowAMessageAndAskForACPF) {
    standIn.Cenario("userdata = 0|12345678909\n");
    Abrir();
    Clicar("btMudarPagina");
    Clicar("btMsgPinPad");
    const auto exibicoes = standIn.Transcricao("PW_iPPDisplay");
    ASSERT_EQ(exibicoes.size(), 1u) << Log();
    // The "|" becomes the PIN pad's line break: the date and time go on the second line.
    EXPECT_THAT(exibicoes[0],
                ::testing::MatchesRegex(
                    R"(PW_iPPDisplay\(PROJETO OVRA\\x0D[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\) = 0)"));
    // Scripted so the info box with the CPF is expected, not an unexpected prompt.
    interacao.Passo("info");
    Clicar("btSolicitaCPF");
    EXPECT_THAT(Chamadas("info"), ElementsAre("info: CPF digitado: 12345678909")) << Log();
}

// Each case gives the host's total for a credit of 100,00 (10000 cents), and the payment,
// surcharge and discount the sale must then record. For example, 10100 counts 10000 paid with a
// surcharge of 100.
TEST_F(VendaDemonstracao, TheHostsTotalWithdrawalAndDiscountAdjustWhatAPaymentCounts) {
    const struct {
        const char* resposta; // the host's fields beside an approved credit of 100,00
        std::int64_t pago, acrescimo, desconto;
    } casos[] = {
        {"result.37 = 10000\n", 10000, 0, 0},
        {"result.37 = 12000\nresult.74 = 2000\n", 12000, 0, 0}, // a withdrawal is paid out on top
        {"result.37 = 10100\n", 10000, 100, 0},                 // charged more: the sale's surcharge
        {"result.37 = 9900\n", 9900, 0, 0},                     // charged less: counts what was charged
        {"result.37 = 9500\nresult.73 = 500\n", 9500, 0, 500},  // the host's discount
    };
    Abrir();
    Clicar("btMudarPagina");
    TQuendoApp& nucleo = janela->Nucleo();
    // Each case starts again from a free register with a new initial value, so the previous case's
    // payment is not counted and the status stays EM PAGAMENTO.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta);
        standIn.Cenario(
            std::string("[transaction]\nstep = 0\nresult.50 = 90\nresult.53 = REDE\n"
                        "result.66 = APROVADA\nresult.67 = 1\nresult.68 = L90\nresult.69 = E90\n") +
            c.resposta);
        nucleo.Demonstracao().SetStatusVenda(stsLivre);
        nucleo.Demonstracao().DigitarValor(TCampoValor::ValorInicial, "50000");
        // No Passo is scripted, so AdicionarPagamento must add the payment with no prompt at all.
        nucleo.Demonstracao().SetStatusVenda(stsEmPagamento);
        nucleo.Demonstracao().AdicionarPagamento("03", 100);
        ASSERT_EQ(nucleo.Demonstracao().Venda().Pagamentos.Count(), 1u) << Log();
        EXPECT_EQ(nucleo.Demonstracao().Venda().Pagamentos.Objects(0).ValorPago, Currency::FromCents(c.pago));
        EXPECT_EQ(nucleo.Demonstracao().Venda().TotalAcrescimo, Currency::FromCents(c.acrescimo));
        EXPECT_EQ(nucleo.Demonstracao().Venda().TotalDesconto, Currency::FromCents(c.desconto));
        EXPECT_EQ(Texto("edTotalPago"), FormatarValor(Currency::FromCents(c.pago)));
        EXPECT_EQ(Status(), "EM PAGAMENTO");
    }
}

// Testar TEF must leave the TEF API uninitialised after each run, whether the test passes or
// fails. Another GP can then be chosen, and the operation page still opens with the right one.
TEST_F(VendaDemonstracao, TestarTEFLeavesTheTEFApiAsItFoundItSoTheSettingsCanChange) {
    Abrir();
    auto* gp = Filho<QComboBox>("cbxGP");
    ASSERT_EQ(gp->currentText().toStdString(), "tefApiPayGoWeb");
    interacao.Passo("info");
    Clicar("btTestarTEF");
    EXPECT_EQ(interacao.Chamadas.back(), "info: TEF tefApiPayGoWeb ATIVO") << Log();
    EXPECT_FALSE(janela->Nucleo().OvraTEFAPI1.Inicializado());

    // Another library now: the test runs with it, not against a TEF API still holding the last one.
    // (A TEF API that kept the last library would refuse the change: "Modelo não pode ser modificado
    // após TEF Inicializado".)
    gp->setCurrentIndex(0);
    interacao.Passo("erro"); // the end of the operation shows the failure, and the test not again
    Clicar("btTestarTEF");
    const auto erros = Chamadas("erro");
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0], "erro: TOvraTEFAPIClass.InterpretarDadosDaTransacao não implementado.");
    EXPECT_FALSE(janela->Nucleo().OvraTEFAPI1.Inicializado());

    gp->setCurrentIndex(1);
    Clicar("btMudarPagina");
    EXPECT_EQ(Status(), "CAIXA LIVRE") << Log();
    EXPECT_TRUE(janela->Nucleo().OvraTEFAPI1.Inicializado());
}

// An empty port fails before anything is sent. A FILE: port prints the test page into the
// print-out area and the file, and the preview matches the bytes.
TEST_F(VendaDemonstracao, ThePrinterTestPrintsItsPageOrShowsWhyNot) {
    Abrir();
    interacao.Passo("erro");
    Filho<QComboBox>("cbxPorta")->setCurrentText("");
    Clicar("btTestarPosPrinter");
    EXPECT_EQ(interacao.Chamadas.back(), "erro: Falha ao ativar a Impressora\r\nPorta não definida");
    EXPECT_TRUE(janela->ImagemPreview().isNull()) << "nothing was sent";

    Filho<QComboBox>("cbxPorta")->setCurrentText(QString::fromStdString("FILE:" + impressora));
    Clicar("btTestarPosPrinter");
    const std::string saida = Filho<QPlainTextEdit>("mImpressao")->toPlainText().toStdString();
    // The 40-column font line is followed by its ruler, one mark per column.
    EXPECT_THAT(saida, HasSubstr("FONTE NORMAL: 40 Colunas\n....+....1....+....2....+....3....+....4\n"));
    EXPECT_THAT(saida, HasSubstr("TESTE DE ACENTOS. ÁÉÍÓÚáéíóú"));
    EXPECT_THAT(Ler(impressora), HasSubstr("FONTE NEGRITO"));
    EXPECT_TRUE(Filho<QCheckBox>("cbEnviarImpressora")->isChecked());
    const std::string primeira = Ler(impressora);
    PreviewE(primeira);

    // A second test page joins the first on the preview's paper, as it does in the print-out area
    // (the file port starts its file again at each activation).
    Clicar("btTestarPosPrinter");
    PreviewE(primeira + Ler(impressora));
}

// The first test prints to a local TCP listener that accepts and then resets the connection. The
// next test, on a FILE: port, must succeed with no error left from the dropped port.
TEST_F(VendaDemonstracao, AfterANetworkPrinterDroppedThePrinterTestUsesThePortNowOnScreen) {
    Abrir();
    testsupport::Loopback rede;
    auto* porta = Filho<QComboBox>("cbxPorta");
    porta->setCurrentText(QString::fromStdString("TCP:127.0.0.1:" + rede.PortaTexto()));
    Clicar("btTestarPosPrinter");
    EXPECT_TRUE(Chamadas("erro").empty()) << Log();
    // The printer drops the connection with the page unread.
    rede.Aceitar();
    rede.Resetar();

    porta->setCurrentText(QString::fromStdString("FILE:" + impressora));
    Clicar("btTestarPosPrinter");
    EXPECT_TRUE(Chamadas("erro").empty()) << "no error of the port left behind";
    EXPECT_THAT(Ler(impressora), HasSubstr("FONTE NEGRITO")) << Log();
}

TEST_F(VendaDemonstracao, APrinterThatRefusesTheConnectionIsReportedInPortuguese) {
    Abrir();
    // PortaRecusada supplies a port where connections are refused. The expected text uses
    // platform::TextoDoErro for connection_refused, so it follows the system's wording for that
    // error.
    const std::string destino = "127.0.0.1:" + std::to_string(testsupport::PortaRecusada());
    Filho<QComboBox>("cbxPorta")->setCurrentText(QString::fromStdString("TCP:" + destino));
    interacao.Passo("erro");
    Clicar("btTestarPosPrinter");
    EXPECT_EQ(interacao.Chamadas.back(),
              "erro: Falha ao ativar a Impressora\r\nNão foi possível conectar a " + destino + ": " +
                  platform::TextoDoErro(std::make_error_code(std::errc::connection_refused)));
}

// The three fixed examples close the list, and filling the list does not change the configured
// port.
TEST_F(VendaDemonstracao, ThePortListEndsWithTheThreeExamples) {
    Abrir();
    auto* porta = Filho<QComboBox>("cbxPorta");
    ASSERT_GE(porta->count(), 3);
    EXPECT_EQ(porta->itemText(porta->count() - 3).toStdString(), "TCP:192.168.0.31:9100");
    EXPECT_THAT(porta->itemText(porta->count() - 2).toStdString(), ::testing::StartsWith("\\\\"));
    EXPECT_THAT(porta->itemText(porta->count() - 2).toStdString(), ::testing::EndsWith("\\Epson"));
    EXPECT_EQ(porta->itemText(porta->count() - 1).toStdString(), "c:\\temp\\ecf.txt");
    EXPECT_EQ(porta->currentText().toStdString(), "FILE:" + impressora) << "the configured port stays";
}

// The search offers the paired Bluetooth printers (a mocked BlueZ on a private bus), with their
// addresses on hover, before the examples.
TEST_F(VendaDemonstracao, ThePortSearchListsThePairedBluetoothPrinters) {
    // Skipped, with the reason given, when the private bus cannot be set up.
    const std::string motivo = testsupport::BlueZPrivado::Indisponivel();
    if (!motivo.empty())
        GTEST_SKIP() << motivo;
    testsupport::BlueZPrivado bluez;
    Abrir();
    auto* porta = Filho<QComboBox>("cbxPorta");
    EXPECT_EQ(porta->findText("BTH:Impressora BT"), -1) << "no adapter yet";

    // Two devices are paired. The search must list only the printer, as BTH: plus its name, with
    // the address in the item's tooltip data.
    bluez.AdicionarAdaptador();
    bluez.AdicionarDispositivo("00:11:22:33:44:01", "Impressora BT");
    bluez.Parear("00:11:22:33:44:01", 0x040680); // imaging, printer
    bluez.AdicionarDispositivo("00:11:22:33:44:02", "Telefone");
    bluez.Parear("00:11:22:33:44:02", 0x5a020c); // a phone is not offered
    Clicar("btProcuraImpressoras");
    const int i = porta->findText("BTH:Impressora BT");
    ASSERT_GE(i, 0) << Log();
    EXPECT_EQ(porta->itemData(i, Qt::ToolTipRole).toString().toStdString(), "00:11:22:33:44:01");
    EXPECT_EQ(porta->findText("BTH:Telefone"), -1);
    // count - 4 places the printer just before the three examples.
    EXPECT_EQ(i, porta->count() - 4) << "the examples stay last";
    EXPECT_EQ(porta->currentText().toStdString(), "FILE:" + impressora) << "the configured port stays";
}

} // namespace
