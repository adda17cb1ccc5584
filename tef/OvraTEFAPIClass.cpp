// The part of the TEF API module the drivers build on: the driver base, and the component's
// members a driver calls to reach the application. It goes into tef_base with the response and the
// TEF files, below the drivers; the rest of the component, which chooses the drivers, sits above
// them (OvraTEFAPI.cpp, OvraTEFAPICriarTEF.cpp).

#include "OvraTEFAPI.h"

#include "platform/Text.h"

// ---------------------------------------------------------------------------------------------
// TOvraTEFAPIClass

TOvraTEFAPIClass::TOvraTEFAPIClass(TOvraTEFAPI* AOwner) : TOvraTEFAPIComumClass(AOwner) {}

TOvraTEFAPI& TOvraTEFAPIClass::OvraTEFAPI() const {
    return static_cast<TOvraTEFAPI&>(*fpOvraTEFAPI);
}

void TOvraTEFAPIClass::FinalizarMetodoOperacao() {
    try {
        ConcluirOperacao();
    } catch (...) {
        TOvraTEFAPIComumClass::FinalizarMetodoOperacao();
        throw;
    }
    TOvraTEFAPIComumClass::FinalizarMetodoOperacao();
}

void TOvraTEFAPIClass::ConcluirOperacao() {
    TOvraTEFAPIComum& api = *fpOvraTEFAPI;
    std::exception_ptr erro;
    try {
        InterpretarDadosDaTransacao();
        TOvraTEFResp& resp = api.UltimaRespostaTEF();
        resp.SetHeader(OperacaoEmAndamento == tefmtdPagamento      ? "CRT"
                       : OperacaoEmAndamento == tefmtdCancelamento ? "CNC"
                                                                   : "ADM");
        if (OperacaoEmAndamento == tefmtdCancelamento && !api.PagamentoEmCancelamento().empty())
            resp.SetCancelamentoDe(api.PagamentoEmCancelamento());
        // A payment's stored response names the sale it was made for, also when the library does
        // not hand the identifier back: after a crash that is how the sale finds its payment again.
        if (OperacaoEmAndamento == tefmtdPagamento && platform::Trim(resp.DocumentoVinculado).empty() &&
            !api.RespostasTEF().IdentificadorTransacao().empty()) {
            resp.DocumentoVinculado = api.RespostasTEF().IdentificadorTransacao();
            resp.Conteudo().GravaInformacao(899, 102, resp.DocumentoVinculado);
        }
        if (!resp.Sucesso) {
            if (!resp.ArqBackup().empty())
                resp.Conteudo().GravarArquivo(resp.ArqBackup());
        } else {
            TOvraTEFAPIRespostas& respostas = api.RespostasTEF();
            const int antes = respostas.Count();
            bool gravada = true;
            try {
                if (!resp.ArqBackup().empty())
                    resp.Conteudo().GravarArquivo(resp.ArqBackup());
                respostas.AdicionarRespostaTEF(resp);
            } catch (const std::exception& e) {
                // Final at the host already (no confirmation asked for): nothing can undo it, and
                // the error goes to the caller as it is.
                if (!resp.Confirmar)
                    throw;
                EstornarNaoGravada(e.what());
                gravada = false;
            }
            if (gravada && respostas.Count() > antes && api.ConfirmarTransacaoAutomaticamente &&
                resp.Confirmar)
                api.FinalizarTransacao(tefstsSucessoAutomatico);
        }
    } catch (...) {
        erro = std::current_exception();
    }
    // The application hears about every operation, also one whose response could not be stored.
    if (api.QuandoFinalizarOperacao) {
        api.GravarLog("  QuandoFinalizarOperacao");
        api.QuandoFinalizarOperacao(api.UltimaRespostaTEF());
    }
    if (erro)
        std::rethrow_exception(erro);
}

// An approved transaction that could not be stored has no local record: it is undone at once, so
// that the host never holds a charge the point of sale cannot account for, and the operation
// fails. An undo that does not get through leaves it pending at the host, where the next
// transaction finds it without a record and undoes it then.
void TOvraTEFAPIClass::EstornarNaoGravada(const std::string& motivo) {
    TOvraTEFAPIComum& api = *fpOvraTEFAPI;
    api.GravarLog("  Falha ao gravar a resposta TEF: " + motivo);
    try {
        api.ResolverTransacaoPendente(tefstsErroDiverso);
    } catch (const std::exception& e) {
        api.GravarLog("  Estorno não efetuado: " + std::string(e.what()));
    }
    TOvraTEFResp& resp = api.UltimaRespostaTEF();
    OperacaoEstornada = true;
    resp.Sucesso = false;
    resp.TextoEspecialOperador =
        "Transação estornada: não foi possível gravar a resposta TEF (" + motivo + ")";
}

void TOvraTEFAPIClass::ExibirMensagemPinPad(const std::string&) {
    ErroMetodoNaoImplementado("ExibirMensagemPinPad");
}

std::string TOvraTEFAPIClass::ObterDadoPinPad(TOvraTEFAPIDadoPinPad, std::int16_t) {
    ErroMetodoNaoImplementado("ObterDadoPinPad");
}

std::uint8_t TOvraTEFAPIClass::VerificarPresencaPinPad() {
    ErroMetodoNaoImplementado("VerificarPresencaPinPad");
}

// ---------------------------------------------------------------------------------------------
// TOvraTEFAPI: the members the drivers call

void TOvraTEFAPI::ExibirMensagem(const std::string& Mensagem, TOvraTEFAPITela Terminal,
                                 std::int32_t MilissegundosExibicao) {
    if (!QuandoExibirMensagem)
        ErroEventoNaoImplementado("QuandoExibirMensagem");
    if (FinalizandoNoDriver()) {
        fpMensagensAdiadas.push_back({Mensagem, Terminal, MilissegundosExibicao});
        return;
    }
    QuandoExibirMensagem(Mensagem, Terminal, MilissegundosExibicao);
}

void TOvraTEFAPI::ExibirMensagensAdiadas() {
    std::vector<Mensagem> mensagens;
    mensagens.swap(fpMensagensAdiadas);
    for (const Mensagem& m : mensagens)
        ExibirMensagem(m.texto, m.tela, m.milissegundos);
}

void TOvraTEFAPI::PerguntarMenu(const std::string& Titulo, const std::vector<std::string>& Opcoes,
                                std::int32_t& ItemSelecionado) {
    if (!QuandoPerguntarMenu)
        ErroEventoNaoImplementado("QuandoPerguntarMenu");
    QuandoPerguntarMenu(Titulo, Opcoes, ItemSelecionado);
}

void TOvraTEFAPI::PerguntarCampo(const TOvraTEFAPIDefinicaoCampo& DefinicaoCampo, std::string& Resposta,
                                 bool& Validado, bool& Cancelado) {
    if (!QuandoPerguntarCampo)
        ErroEventoNaoImplementado("QuandoPerguntarCampo");
    QuandoPerguntarCampo(DefinicaoCampo, Resposta, Validado, Cancelado);
}

void TOvraTEFAPI::EsperarOperacao(TOvraTEFAPIOperacaoAPI OperacaoAPI, bool& Cancelar) {
    // Waiting needs no answer: without a handler nobody asks to cancel.
    if (QuandoEsperarOperacao)
        QuandoEsperarOperacao(OperacaoAPI, Cancelar);
}

void TOvraTEFAPI::ExibirQRCode(const std::string& DadosQRCode) {
    if (!QuandoExibirQRCode)
        ErroEventoNaoImplementado("QuandoExibirQRCode");
    QuandoExibirQRCode(DadosQRCode);
}
