/*
 * Answers every modal request of the interaction interface with Qt widgets: stock message boxes
 * for traces, errors, information and questions, and the program's own forms for payments, menus,
 * fields and timed messages. Each method builds its dialog on the stack, parented to the window
 * currently held in fJanela, runs it modally with exec and turns the outcome into the interface's
 * plain types. The shared helper maps an exec code to OK, Back or Cancel for the menu and field
 * forms. Warnings raised inside the field form come back through this object's own information
 * box.
 */
#include "InteracaoQt.h"

#include "frExibeMensagem.h"
#include "frIncluirPagamento.h"
#include "frMenuTEF.h"
#include "frObtemCampo.h"

#include <QMessageBox>

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Accepted is OK. Any other code equal to the form's own `voltar` code is Back, and every
// remaining code is Cancel.
TResultadoDialogo Resultado(int r, int voltar) {
    if (r == QDialog::Accepted)
        return TResultadoDialogo::OK;
    return r == voltar ? TResultadoDialogo::Voltar : TResultadoDialogo::Cancelar;
}

} // namespace

void TInteracaoQt::ExibirRastro(const std::string& texto) {
    QMessageBox::information(fJanela, "Quendo", Q(texto), QMessageBox::Ok);
}

void TInteracaoQt::ExibirErro(const std::string& texto) {
    QMessageBox::critical(fJanela, "Quendo", Q(texto), QMessageBox::Ok);
}

void TInteracaoQt::ExibirInformacao(const std::string& texto) {
    QMessageBox::information(fJanela, "Quendo", Q(texto), QMessageBox::Ok);
}

bool TInteracaoQt::Perguntar(const std::string& texto) {
    return QMessageBox::question(fJanela, "Quendo", Q(texto), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

// Any button other than Yes or Ignore, including a box dismissed without a choice, falls to the
// default branch and answers No.
TRespostaSimNaoIgnorar TInteracaoQt::PerguntarSimNaoIgnorar(const std::string& texto) {
    switch (QMessageBox::question(fJanela, "Quendo", Q(texto),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore)) {
    case QMessageBox::Yes:
        return TRespostaSimNaoIgnorar::Sim;
    case QMessageBox::Ignore:
        return TRespostaSimNaoIgnorar::Ignorar;
    default:
        return TRespostaSimNaoIgnorar::Nao;
    }
}

bool TInteracaoQt::IncluirPagamento(const std::string& sugerido, TPagamentoIncluido& pagamento) {
    TFormIncluirPagamento dialogo(Q(sugerido), fJanela);
    // On cancel, `pagamento` is left exactly as the caller passed it.
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    pagamento.Codigo = dialogo.Codigo();
    pagamento.Valor = dialogo.Valor();
    return true;
}

TResultadoDialogo TInteracaoQt::PerguntarMenu(const TPedidoMenu& pedido, std::int32_t& item) {
    TFormMenuTEF menu(fJanela);
    menu.SetTitulo(Q(pedido.Titulo));
    QStringList opcoes;
    for (const auto& o : pedido.Opcoes)
        opcoes << Q(o);
    menu.SetOpcoes(opcoes);
    menu.UsaTeclasDeAtalho = pedido.UsaTeclasDeAtalho;
    menu.SetExibirVoltar(pedido.ExibirVoltar);
    // `item` is written only on OK, so after Back or Cancel the caller still holds the value it
    // passed in.
    const TResultadoDialogo r = Resultado(menu.exec(), TFormMenuTEF::Voltar);
    if (r == TResultadoDialogo::OK)
        item = menu.ItemSelecionado();
    return r;
}

TResultadoDialogo TInteracaoQt::PerguntarCampo(const TPedidoCampo& pedido, std::string& resposta) {
    TFormObtemCampo campo(fJanela);
    campo.Configurar(pedido);
    // The field form's warnings open this object's information box, centred on the same window.
    campo.AoAvisar = [this](const QString& t) { ExibirInformacao(t.toStdString()); };
    const TResultadoDialogo r = Resultado(campo.exec(), TFormObtemCampo::Voltar);
    // The typed text is copied out whatever the result, so a caller can read what was entered
    // before Back or Cancel.
    resposta = campo.Resposta().toStdString();
    return r;
}

void TInteracaoQt::ExibirMensagemTemporizada(const std::string& texto, std::int32_t milissegundos) {
    TFormExibeMensagem janela(fJanela);
    janela.SetMensagem(Q(texto));
    janela.TempoEspera = milissegundos;
    janela.exec();
}
