/*
 * Adapts the CliSiTef library to the TEF API. Inicializar configures it once with the terminal's
 * address, store and terminal codes, plus a bracketed parameter text. Every payment,
 * administrative function and cancellation runs through ExecutarFuncaoSiTef. That method starts
 * the function and writes a .pen record of how it was started. It continues through
 * TOvraCliSiTefDialogo while the library answers "continue", then tags the last response with the
 * record's mark; ConcluirOperacao later deletes the record. At the next start,
 * ResolverOperacoesInterrompidas undoes each function whose record remains and that no stored
 * response accounts for. fpIniciouRequisicao blocks a new function while one is open, and
 * fpDocumentosFinalizados lets each document be finalised once per function run.
 */
#include "OvraTEFAPICliSiTef.h"

#include "OvraTEFCliSiTefDialogo.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/Text.h"
#include "tef/OvraValidador.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

// The lines of a parameter list as one text, trimmed as a whole, each line break as `separador`.
std::string Juntar(const TOvraTEFParametros& parametros, const std::string& separador) {
    // Lines are joined with CRLF and the whole text is trimmed, so blanks at its two ends go but
    // blanks inside lines stay. Each CRLF then becomes separador. Lines "A=1" and "B=2 " give
    // "A=1;B=2" with ";", and "A=1B=2" with "".
    std::string texto;
    for (const std::string& linha : parametros.Linhas())
        texto += (texto.empty() ? "" : "\r\n") + linha;
    texto = platform::Trim(texto);
    std::string r;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // Only a CRLF pair is replaced; a lone CR or LF inside a line passes through unchanged.
        // The ++i skips the LF of the pair.
        if (texto.compare(i, 2, "\r\n") == 0) {
            r += separador;
            ++i;
        } else
            r += texto[i];
    }
    return r;
}

std::string Texto(const TOvraTEFParametros& parametros) {
    return Juntar(parametros, "\r\n");
}

// Rounds to whole cents as decimal text: 10.5 gives "1050". A negative value keeps its sign.
std::string Centavos(double valor) {
    return std::to_string(std::llround(valor * 100.0));
}

struct CodigoAdministrativo {
    TOvraTEFOperacao operacao;
    std::int32_t codigo;
};
// EfetuarAdministrativa searches this table linearly and the first match wins. Two operations
// share one code.
constexpr CodigoAdministrativo CodigosAdministrativos[] = {
    {tefopPagamento, 0},        {tefopAdministrativo, 110}, {tefopTesteComunicacao, 111},
    {tefopVersao, 111},         {tefopFechamento, 999},     {tefopCancelamento, 200},
    {tefopPagamentoConta, 310}, {tefopReimpressao, 112},    {tefopPrePago, 314},
    {tefopPreAutorizacao, 115}, {tefopConsultaSaldo, 600},  {tefopConsultaCheque, 1},
};

// Pairs a pin pad capture type with the descriptor passed unchanged to ObtemDadoPinPadDiretoEx,
// and with how many answer characters to keep.
struct EntradaPinPad {
    TOvraTEFAPIDadoPinPad dado;
    const char* descricao;
    std::size_t caracteres; // of the output area read, from its 5th on
};
constexpr const char* DescricaoCPF =
    "011111DIGITE O CPF                    CONFIRME O CPF  |xxx.xxx.xxx-xx  ";
constexpr const char* DescricaoCNPJ =
    "020808CNPJ Entre os 8 digitos iniciais Confirma os 8 ?|xx.xxx.xxx/     "
    "0606CNPJ Entre os 6 digitos finais  Confirma os 6 ? |xxxx-xx         ";
constexpr const char* DescricaoFone =
    "011111NUMERO CELULAR                  CONFIRME NUMERO |(xx) xxxxx-xxxx  ";
// Several capture types share one descriptor and length. Each type appears only once here, so the
// last-match search in ObterDadoPinPad finds exactly one entry.
constexpr EntradaPinPad EntradasPinPad[] = {
    {dpCPF, DescricaoCPF, 14},       {dpRedCPF, DescricaoCPF, 14},       {dpCNPJ, DescricaoCNPJ, 19},
    {dpRedCNPJ, DescricaoCNPJ, 19},  {dpFone, DescricaoFone, 14},        {dpRedFone, DescricaoFone, 14},
    {dpDDDeFone, DescricaoFone, 14}, {dpRedDDDeFone, DescricaoFone, 14},
};

} // namespace

// Owns the library wrapper. TEFRespClass makes this class's responses TOvraTEFRespCliSiTef, which
// the cast in FinalizarTransacao relies on.
TOvraTEFAPIClassCliSiTef::TOvraTEFAPIClassCliSiTef(TOvraTEFAPI* AOwner)
    : TOvraTEFAPIClass(AOwner), fpTEFCliSiTefAPI(std::make_unique<TOvraTEFCliSiTefAPI>()) {
    TEFRespClass = &OvraCriarTEFResp<TOvraTEFRespCliSiTef>;
}

TOvraTEFAPIClassCliSiTef::~TOvraTEFAPIClassCliSiTef() = default;

void TOvraTEFAPIClassCliSiTef::Inicializar() {
    // A second call does nothing.
    if (Inicializado)
        return;
    TOvraTEFAPI& api = OvraTEFAPI();
    try {
        // An EOvraTEFAPIErro raised while marking the library initialised propagates unchanged.
        // Any other EOvraTEFErro is reported through DoException.
        fpTEFCliSiTefAPI->SetInicializada(true);
    } catch (const EOvraTEFAPIErro&) {
        throw;
    } catch (const EOvraTEFErro& e) {
        api.DoException(e.what());
    }

    // Only the digits of the configured port count: "COM3" gives 3. No digits, or a value below 1,
    // leaves the setting blank.
    const std::int32_t porta =
        platform::ParseInt32(OvraSoDigitos(api.DadosTerminal().PortaPinPad)).value_or(0);
    ParamAdicConfig.SetValues("PortaPinPad", porta < 1 ? std::string() : std::to_string(porta));
    ParamAdicConfig.SetValues("MultiplosCupons", api.DadosAutomacao().SuportaViasDiferenciadas ? "1" : "");
    std::string cielo;
    // With discount support, the software house name is cut to 8, padded with spaces to 8, and
    // followed by "10": "Abc" gives "Abc     10". Without discount support the setting is blank.
    if (api.DadosAutomacao().SuportaDesconto) {
        cielo = platform::CutUtf8(api.DadosAutomacao().NomeSoftwareHouse(), 8);
        cielo += std::string(8 - std::min<std::size_t>(8, cielo.size()), ' ') + "10";
    }
    ParamAdicConfig.SetValues("VersaoAutomacaoCielo", cielo);

    // The configuration lines are joined by ';' inside one pair of brackets. A ParmsClient block
    // with both CNPJs is appended only when both are non-blank, preceded by ';' if anything came
    // before.
    std::string parametros = Juntar(ParamAdicConfig, ";");
    if (!parametros.empty())
        parametros = "[" + parametros + "]";
    const std::string cnpj = platform::Trim(api.DadosEstabelecimento().CNPJ);
    const std::string cnpjSH = platform::Trim(api.DadosAutomacao().CNPJSoftwareHouse);
    if (!cnpj.empty() && !cnpjSH.empty())
        parametros += (parametros.empty() ? "" : ";") + std::string("[ParmsClient=1=") +
                      api.DadosEstabelecimento().CNPJ + ";2=" + api.DadosAutomacao().CNPJSoftwareHouse + "]";

    const TOvraTEFAPIDadosTerminal& terminal = api.DadosTerminal();
    // Returns the first value that is not blank, untrimmed, or else the default. The store code
    // falls back from the branch code, to the company code, to "00000000".
    auto primeiro = [](std::initializer_list<std::string> valores, const char* padrao) {
        for (const std::string& v : valores)
            if (!platform::Trim(v).empty())
                return v;
        return std::string(padrao);
    };
    const std::string endereco = primeiro({terminal.EnderecoServidor}, "localhost");
    const std::string loja = primeiro({terminal.CodFilial, terminal.CodEmpresa}, "00000000");
    const std::string numero = primeiro({terminal.CodTerminal}, "SE000001");

    api.GravarLog("*** ConfiguraIntSiTefInterativoEx.  EnderecoIP: " + endereco + " CodigoLoja: " + loja +
                  " NumeroTerminal: " + numero + " Resultado: 0 ParametrosAdicionais: " + parametros);
    const std::int32_t r = fpTEFCliSiTefAPI->ConfiguraIntSiTefInterativoEx(
        platform::Utf8ToAnsi(endereco), platform::Utf8ToAnsi(loja), platform::Utf8ToAnsi(numero), 0,
        platform::Utf8ToAnsi(parametros));
    if (r != 0) {
        // Whatever the code, the library is not configured: nothing may run over it.
        fpTEFCliSiTefAPI->SetInicializada(false);
        api.DoException(OvraCliSiTefTraduzirErroConfiguracao(r));
    }
    // A fresh configuration starts with no document finalised.
    fpDocumentosFinalizados.clear();
    api.GravarLog("   Inicializado CliSiTEF");
    TOvraTEFAPIClass::Inicializar();
}

void TOvraTEFAPIClassCliSiTef::DesInicializar() {
    fpTEFCliSiTefAPI->SetInicializada(false);
    // An open request does not survive deinitialisation, so the next start is not refused.
    fpIniciouRequisicao = false;
    TOvraTEFAPIClass::DesInicializar();
}

// ---------------------------------------------------------------------------------------------
// The local record of a function sent to the host

namespace {

// Each record is named <work folder>CliSiTef_<mark>.pen, and the mask finds them all at the next
// start.
constexpr const char* PrefixoRegistro = "CliSiTef_";
constexpr const char* MascaraRegistros = "CliSiTef_*.pen";
// The record's lines, in the TEF file's form: what the function was started with.
constexpr std::int32_t RegDocumento = 1, RegData = 2, RegHora = 3, RegValor = 4, RegFuncao = 5, RegMarca = 6;

} // namespace

void TOvraTEFAPIClassCliSiTef::RegistrarFuncao(std::int32_t Funcao, const std::string& valor,
                                               const std::string& documento, const std::string& data,
                                               const std::string& hora) {
    TOvraTEFAPIComum& api = *fpOvraTEFAPI;
    // Cleared first, so a failed write leaves no path for ApagarRegistro to delete.
    fpRegistro.clear();
    // The mark is the start's moment to the millisecond, which no other function of this folder
    // shares: one function follows another only after the library's answers.
    const std::string pasta = api.RespostasTEF().DiretorioTrabalho();
    fpMarcaRegistro = platform::FormatDateTime("yyyymmddhhnnsszzz", Relogio().Agora());
    // If the name is taken, a fresh time plus "_1", "_2" and so on is tried until one is free. The
    // chosen mark goes into the record and, through ExecutarFuncaoSiTef, into the response.
    for (int n = 1; platform::FileExists(pasta + PrefixoRegistro + fpMarcaRegistro + ".pen"); ++n)
        fpMarcaRegistro =
            platform::FormatDateTime("yyyymmddhhnnsszzz", Relogio().Agora()) + "_" + std::to_string(n);
    TOvraTEFArquivo registro;
    TOvraInformacao doc;
    // The document is kept as ANSI bytes. ResolverOperacoesInterrompidas reads it back with
    // AsBinary and AnsiToUtf8.
    doc.SetAsBinary(platform::Utf8ToAnsi(documento));
    registro.GravaInformacao(RegDocumento, 0, doc);
    registro.GravaInformacao(RegData, 0, data);
    registro.GravaInformacao(RegHora, 0, hora);
    registro.GravaInformacao(RegValor, 0, valor);
    registro.GravaInformacao(RegFuncao, 0, std::to_string(Funcao));
    registro.GravaInformacao(RegMarca, 0, fpMarcaRegistro);
    try {
        // The folder is checked before the write, and fpRegistro is set only once the file is
        // written.
        api.RespostasTEF().VerificarDiretorioTrabalho();
        const std::string arquivo = pasta + PrefixoRegistro + fpMarcaRegistro + ".pen";
        registro.GravarArquivo(arquivo);
        fpRegistro = arquivo;
    } catch (const std::exception& e) {
        // On failure no mark remains, so the response is tagged with an empty one. The start-time
        // check never matches an empty mark.
        fpMarcaRegistro.clear();
        api.DoException(std::string("Função SiTef não iniciada: não foi possível registrá-la (") + e.what() +
                        ")");
    }
}

void TOvraTEFAPIClassCliSiTef::ApagarRegistro() {
    if (fpRegistro.empty())
        return;
    // std::exchange empties fpRegistro before the delete. A failed delete is therefore only logged
    // and is not retried in this run.
    const std::string arquivo = std::exchange(fpRegistro, std::string());
    try {
        platform::DeleteFile(arquivo);
    } catch (const std::exception& e) {
        // Left for the next start, which finds the function accounted for by its stored response.
        fpOvraTEFAPI->GravarLog("Registro " + arquivo + " não removido: " + e.what());
    }
}

void TOvraTEFAPIClassCliSiTef::ConcluirOperacao() {
    TOvraTEFAPIClass::ConcluirOperacao();
    // Only once the end went through: an end that raised may have left the function's response
    // unstored, and then the record is what lets the next start undo it.
    ApagarRegistro();
}

// Runs at start. For each leftover record, the stored responses decide. A response tagged with the
// record's mark means the function is accounted for. Otherwise, unconfirmed responses of the same
// document are finalised with tefstsErroEnergia, which undoes the document. If there are none, the
// document is undone directly with the record's date and time. Each handled record is then
// deleted; an unreadable one is kept.
void TOvraTEFAPIClassCliSiTef::ResolverOperacoesInterrompidas() {
    TOvraTEFAPI& api = OvraTEFAPI();
    TOvraTEFAPIRespostas& respostas = api.RespostasTEF();
    const std::string pasta = respostas.DiretorioTrabalho();
    // Without a work folder there is nothing to resolve.
    if (!platform::DirectoryExists(pasta))
        return;
    // A record whose write stopped before its rename never let its function start.
    for (const std::string& nome : platform::ListDurableWriteLeftovers(pasta, MascaraRegistros))
        platform::DeleteFile(pasta + nome);
    const std::vector<std::string> registros = platform::ListFiles(pasta, MascaraRegistros);
    if (registros.empty())
        return;
    // Stored responses are loaded only when at least one record exists.
    respostas.CarregarRespostasDoDiretorioTrabalho();
    for (const std::string& nome : registros) {
        const std::string arquivo = pasta + nome;
        TOvraTEFArquivo registro;
        try {
            registro.LeArquivo(arquivo);
        } catch (const std::exception& e) {
            // Kept: it is all there is of a function the host may hold.
            api.GravarLog("Registro de função SiTef ilegível, mantido: " + arquivo + ": " + e.what());
            continue;
        }
        const std::string marca = registro.LeInformacao(RegMarca, 0).AsString();
        const std::string documento = platform::AnsiToUtf8(registro.LeInformacao(RegDocumento, 0).AsBinary());
        const std::string data = registro.LeInformacao(RegData, 0).AsString();
        const std::string hora = registro.LeInformacao(RegHora, 0).AsString();
        bool respondida = false;
        std::vector<int> pendentesDoDocumento;
        for (int i = 0; i < respostas.Count(); ++i) {
            TOvraTEFResp& r = respostas.Items(i);
            // An empty mark never matches. A pending response is one of the same document that is
            // to be confirmed and whose confirmation was not sent.
            if (!marca.empty() && r.LeInformacao(899, COvraCliSiTefChaveRegistro).AsString() == marca)
                respondida = true;
            else if (r.DocumentoVinculado == documento && r.Confirmar && !r.CNFEnviado())
                pendentesDoDocumento.push_back(i);
        }
        if (respondida) {
            api.GravarLog("Função SiTef do documento " + documento + " já registrada em resposta TEF");
        } else if (!pendentesDoDocumento.empty()) {
            // The library finalises a document as a whole: undoing the stored ones undoes this one too,
            // and records it on their files.
            api.GravarLog("Função SiTef interrompida sem resposta gravada; o documento " + documento +
                          " é desfeito: Data " + data + ", Hora " + hora);
            // The keys are copied out before any finalisation, so the calls do not depend on
            // indexes into the response list.
            std::vector<std::array<std::string, 3>> chaves;
            for (int i : pendentesDoDocumento) {
                const TOvraTEFResp& r = respostas.Items(i);
                chaves.push_back({r.Rede, r.NSU, r.Finalizacao});
            }
            for (const auto& [rede, nsu, finalizacao] : chaves)
                api.FinalizarTransacao(rede, nsu, finalizacao, tefstsErroEnergia);
        } else {
            api.GravarLog("Função SiTef interrompida sem resposta gravada, desfeita: Documento " + documento +
                          ", Data " + data + ", Hora " + hora);
            ChamarFinalizacao(false, documento, data, hora);
        }
        // The record is deleted once its function is resolved, whichever branch ran. A failed
        // delete is logged, and the record is met again at the next start.
        try {
            platform::DeleteFile(arquivo);
        } catch (const std::exception& e) {
            api.GravarLog("Registro " + arquivo + " não removido: " + e.what());
        }
    }
}

void TOvraTEFAPIClassCliSiTef::IniciarMetodoOperacao(TOvraTEFAPIMetodo Metodo) {
    // Reset for each method, so InterpretarDadosDaTransacao can tell a method in which no function
    // ran.
    fpExecutou = false;
    TOvraTEFAPIClass::IniciarMetodoOperacao(Metodo);
}

// ---------------------------------------------------------------------------------------------
// One function run

bool TOvraTEFAPIClassCliSiTef::ExecutarFuncaoSiTef(std::int32_t Funcao, double Valor) {
    // The dialog runs only when the start answered "continue"; any other start return is final.
    // Success means the final return is exactly 0.
    IniciarFuncaoSiTef(Funcao, Valor);
    if (fpUltimoRetornoAPI == COvraCliSiTefContinua)
        ContinuarFuncaoSiTef();
    const bool ok = fpUltimoRetornoAPI == 0;
    TOvraTEFResp& resp = fpOvraTEFAPI->UltimaRespostaTEF();
    // The value in cents is stored only on success: 12.34 gives "1234". The identifier and the
    // record's mark are written on every run.
    if (ok)
        resp.Conteudo().GravaInformacao(899, 103, Centavos(Valor));
    resp.Conteudo().GravaInformacao(899, 102, fpOvraTEFAPI->RespostasTEF().IdentificadorTransacao());
    // The stored response names the record of its function: a start that finds both knows the
    // function is accounted for.
    resp.Conteudo().GravaInformacao(899, COvraCliSiTefChaveRegistro, fpMarcaRegistro);
    return ok;
}

void TOvraTEFAPIClassCliSiTef::IniciarFuncaoSiTef(std::int32_t Funcao, double Valor) {
    TOvraTEFAPIComum& api = *fpOvraTEFAPI;
    // Refuses a start when the library is not initialised or an earlier request is still open.
    if (!fpTEFCliSiTefAPI->Inicializada())
        api.DoException("CliSiTEF não inicializado");
    if (fpIniciouRequisicao)
        api.DoException("Requisição anterior não concluida");

    // One moment supplies the date and time for the record, the log, the call and a later undo, so
    // all of them agree.
    const platform::TDateTime agora = Relogio().Agora();
    const std::string data = platform::FormatDateTime("yyyymmdd", agora);
    const std::string hora = platform::FormatDateTime("hhnnss", agora);
    const std::string valor = OvraCliSiTefFormatarValor(Valor);
    const std::string documento = api.RespostasTEF().IdentificadorTransacao();
    const std::string operador = api.DadosTerminal().Operador;
    const std::string parametros = Juntar(ParamAdicFuncao, ";");

    // A new function may finalise a document that an earlier function already finalised.
    fpDocumentosFinalizados.clear();
    // The last response is cleared before the start, so no content of the previous function is
    // tagged with this function's mark.
    api.UltimaRespostaTEF().Clear();
    // Recorded before the library is called, so an interruption after the start leaves the record
    // for ResolverOperacoesInterrompidas. The document, date and time kept next serve
    // DesfazerAbandonada.
    RegistrarFuncao(Funcao, valor, documento, data, hora);
    fpDocumentoInicio = documento;
    fpDataInicio = data;
    fpHoraInicio = hora;
    api.GravarLog("*** IniciaFuncaoSiTefInterativo. Modalidade: " + std::to_string(Funcao) +
                  " Valor: " + valor + " Documento: " + documento + " Data: " + data + " Hora: " + hora +
                  " Operador: " + operador + " ParamAdic: " + parametros);
    // Set before the call, so even a refused start counts as run, and its return reaches
    // InterpretarDadosDaTransacao.
    fpExecutou = true;
    fpUltimoRetornoAPI = fpTEFCliSiTefAPI->IniciaFuncaoSiTefInterativo(
        Funcao, valor, platform::Utf8ToAnsi(documento), data, hora, platform::Utf8ToAnsi(operador),
        platform::Utf8ToAnsi(parametros));
    // A start the library refused opened nothing: the next function must not wait for it.
    fpIniciouRequisicao = fpUltimoRetornoAPI == COvraCliSiTefContinua;
    fpCancelamento = false;
    fpReimpressao = false;
    // The function parameters apply to one start only.
    ParamAdicFuncao.Clear();
}

void TOvraTEFAPIClassCliSiTef::ContinuarFuncaoSiTef() {
    // Marked open while the dialog runs and cleared on both exits. If the library ended with an
    // approval that this run gave up, the function is undone. On the error path an undo failure is
    // only logged, so the original exception propagates.
    fpIniciouRequisicao = true;
    TOvraCliSiTefDialogo dialogo(OvraTEFAPI(), *fpTEFCliSiTefAPI, RespostasPorTipo,
                                 {fpUltimoRetornoAPI, fpReimpressao, fpCancelamento});
    try {
        dialogo.Executar();
    } catch (...) {
        fpIniciouRequisicao = false;
        if (dialogo.AprovadaAoEncerrar()) {
            try {
                DesfazerAbandonada();
            } catch (const std::exception& e) {
                fpOvraTEFAPI->GravarLog("Função SiTef abandonada não desfeita: " + std::string(e.what()));
            }
        }
        throw;
    }
    fpIniciouRequisicao = false;
    if (dialogo.AprovadaAoEncerrar())
        DesfazerAbandonada();
}

// A function given up here that the library still ended with its success is undone at once: no
// response of it is kept, and nothing else would ever finalise it.
void TOvraTEFAPIClassCliSiTef::DesfazerAbandonada() {
    fpOvraTEFAPI->GravarLog("Função SiTef abandonada, aprovada pela CliSiTef, desfeita: Documento " +
                            fpDocumentoInicio);
    // Uses the document, date and time the function was started with.
    ChamarFinalizacao(false, fpDocumentoInicio, fpDataInicio, fpHoraInicio);
}

void TOvraTEFAPIClassCliSiTef::ChamarFinalizacao(bool confirmar, const std::string& documento,
                                                 const std::string& data, const std::string& hora) {
    // Finalisation parameters are joined with no separator between lines.
    const std::string parametros = Juntar(ParamAdicFinalizacao, "");
    fpOvraTEFAPI->GravarLog(std::string("*** FinalizaTransacaoSiTefInterativo. Confirma: ") +
                            (confirmar ? "SIM" : "NAO") + " Documento: " + documento + " Data: " + data +
                            " Hora: " + hora + " ParametrosAdicionais: " + parametros);
    // The flag is sent as 1 to confirm and 0 to undo.
    fpTEFCliSiTefAPI->FinalizaFuncaoSiTefInterativo(confirmar ? 1 : 0, platform::Utf8ToAnsi(documento), data,
                                                    hora, platform::Utf8ToAnsi(parametros));
}

// ---------------------------------------------------------------------------------------------
// Operations

void TOvraTEFAPIClassCliSiTef::InterpretarDadosDaTransacao() {
    TOvraTEFAPI& api = OvraTEFAPI();
    TOvraTEFResp& resp = api.UltimaRespostaTEF();
    std::string linhas;
    for (const std::string& linha : resp.Conteudo().Conteudo())
        linhas += linha + "\r\n";
    api.GravarLog(linhas);
    resp.ViaClienteReduzida = api.DadosAutomacao().ImprimeViaClienteReduzida;
    // ConteudoToProperty fills the response's fields from its lines before Sucesso is overridden
    // below.
    resp.ConteudoToProperty();
    // Receipt lines or an NSU delivered before an error, a cancel or an abort do not make a run
    // successful: only the library's 0 does, so a cancelled payment is never stored nor confirmed.
    if (!fpExecutou || fpUltimoRetornoAPI != 0)
        resp.Sucesso = false;
    // The operator text is the library's code translated, and only when a function ran.
    if (fpExecutou && fpUltimoRetornoAPI != 0)
        resp.TextoEspecialOperador = OvraCliSiTefTraduzirErroTransacao(fpUltimoRetornoAPI);
}

bool TOvraTEFAPIClassCliSiTef::EfetuarPagamento(platform::Currency ValorPagto,
                                                TOvraTEFModalidadePagamento Modalidade,
                                                TOvraTEFTiposCartao CartoesAceitos,
                                                TOvraTEFModalidadeFinanciamento Financiamento,
                                                std::uint8_t Parcelas, platform::TDateTime DataPreDatado) {
    // A payment requires an informed sale identifier and a positive value.
    VerificarIdentificadorVendaInformado();
    TOvraTEFAPI& api = OvraTEFAPI();
    if (ValorPagto.ToDouble() <= 0.0)
        api.DoException("Valor do Pagamento inválido");

    // The modality is checked first, then the accepted cards. Credit and debit together, or none
    // of the listed kinds, leave function 0. Debit alone gives 2; credit alone gives 3.
    std::int32_t funcao = 0;
    if (Modalidade == tefmpDinheiro)
        funcao = 0;
    else if (Modalidade == tefmpCheque)
        funcao = 1;
    else if (Modalidade == tefmpCarteiraVirtual)
        funcao = 122;
    else if (CartoesAceitos.Contem(teftcCredito) && CartoesAceitos.Contem(teftcDebito))
        funcao = 0;
    else if (CartoesAceitos.Contem(teftcDebito))
        funcao = 2;
    else if (CartoesAceitos.Contem(teftcCredito))
        funcao = 3;
    else if (CartoesAceitos.Contem(teftcVoucher))
        funcao = 5;
    else if (CartoesAceitos.Contem(teftcFrota))
        funcao = 7;
    else if (CartoesAceitos.Contem(teftcPrivateLabel))
        funcao = 15;

    // DevolveStringQRCode is added to the configuration once, when the application shows QR codes
    // and the text is not already there.
    if (api.ExibicaoQRCode == qrapiExibirAplicacao &&
        Texto(ParamAdicConfig).find("DevolveStringQRCode") == std::string::npos)
        ParamAdicConfig.Add("{DevolveStringQRCode=1}");

    // A restriction list is built only when the caller's function parameters hold no '[' of their
    // own.
    if (Texto(ParamAdicFuncao).find('[') == std::string::npos) {
        // std::set drops repeats and sorts the codes as text. Credit (3) paid à vista collects 10,
        // 16, 17, 18, 19, 42, 43 and 18, 35, 44, 28, 27. It is sent as
        // "[10;16;17;18;19;27;28;35;42;43;44]".
        std::set<std::string> codigos;
        auto incluir = [&](const std::string& lista) {
            for (const std::string& c : OvraCliSiTefSepararOpcoes(lista))
                codigos.insert(c);
        };
        // Every function except 1 includes "10".
        if (funcao != 1)
            incluir("10");
        if (funcao == 2)
            incluir("24;26;27;28;29;30;34;35;44;73");
        else if (funcao == 3)
            incluir("16;17;18;19;42;43");
        if (Financiamento == tefmfAVista)
            incluir("18;35;44;28;27");
        else if (Financiamento == tefmfParceladoEmissor)
            incluir("16;24;26;34;27");
        else if (Financiamento == tefmfParceladoEstabelecimento)
            incluir("16;24;26;34;28");
        if (!codigos.empty()) {
            std::string entrada;
            for (const std::string& c : codigos)
                entrada += (entrada.empty() ? "" : ";") + c;
            entrada = "[" + entrada + "]";
            // The configuration text follows the list after a ';', when there is any.
            if (ParamAdicConfig.Count() > 0)
                entrada += ";" + Texto(ParamAdicConfig);
            ParamAdicFuncao.Add(entrada);
        }
    }
    // The instalment count and the pre-dated date become answers by type for the dialog. Zero
    // instalments or an empty date adds nothing.
    if (Parcelas > 0)
        RespostasPorTipo.SetValueInfo(505, std::to_string(Parcelas));
    if (!DataPreDatado.Vazio())
        RespostasPorTipo.SetValueInfo(506, platform::FormatDateTime("ddmmyyyy", DataPreDatado));
    return ExecutarFuncaoSiTef(funcao, ValorPagto.ToDouble());
}

bool TOvraTEFAPIClassCliSiTef::EfetuarAdministrativa(TOvraTEFOperacao OperacaoAdm) {
    for (const auto& [operacao, codigo] : CodigosAdministrativos)
        if (operacao == OperacaoAdm)
            return EfetuarAdministrativa(std::to_string(codigo));
    // An operation missing from the table is reported, and the method returns false.
    fpOvraTEFAPI->DoException(std::string("Função Administrativa: ") + OvraNome(OperacaoAdm) +
                              " não suportada por: " + ClassName());
    return false;
}

bool TOvraTEFAPIClassCliSiTef::EfetuarAdministrativa(const std::string& CodOperacaoAdm) {
    // A blank or non-numeric code falls back to 110.
    return ExecutarFuncaoSiTef(platform::ParseInt32(platform::Trim(CodOperacaoAdm)).value_or(110), 0.0);
}

bool TOvraTEFAPIClassCliSiTef::CancelarTransacao(const std::string& NSU, const std::string&,
                                                 platform::TDateTime DataHoraTransacao, double Valor,
                                                 const std::string&, const std::string&) {
    // Two decimals and the system's decimal separator, no thousands ("1234,50" or "1234.50").
    const long long centavos = std::llround(std::fabs(Valor) * 100.0);
    // Adding 100 before cutting keeps a leading zero: 5 cents gives "105", then "05". -1234.5
    // gives 123450 cents and "50", and becomes "-1234,50" where the separator is a comma.
    const std::string doisDigitos = std::to_string(100 + centavos % 100).substr(1);
    const std::string comDuasCasas = std::string(Valor < 0 ? "-" : "") + std::to_string(centavos / 100) +
                                     platform::UserLocaleFormats().separadorDecimal + doisDigitos;
    // The same text goes under 146 and 147, the date as ddmmyyyy under 515, and the NSU under 516.
    RespostasPorTipo.SetValueInfo(146, comDuasCasas);
    RespostasPorTipo.SetValueInfo(147, comDuasCasas);
    RespostasPorTipo.SetValueInfo(515, platform::FormatDateTime("ddmmyyyy", DataHoraTransacao));
    RespostasPorTipo.SetValueInfo(516, NSU);
    // Valor goes to the function with its sign.
    return ExecutarFuncaoSiTef(OperacaoCancelamento, Valor);
}

void TOvraTEFAPIClassCliSiTef::FinalizarTransacao(const std::string& Rede, const std::string& NSU,
                                                  const std::string& CodigoFinalizacao,
                                                  TOvraTEFStatusTransacao AStatus) {
    TOvraTEFAPIComum& api = *fpOvraTEFAPI;
    TOvraTEFResp& ultima = api.UltimaRespostaTEF();
    // The last response counts as this transaction when network and NSU match and, if a
    // finalisation code is given, that code matches too.
    const bool daUltima = ultima.Rede == Rede && ultima.NSU == NSU &&
                          (CodigoFinalizacao.empty() || ultima.Finalizacao == CodigoFinalizacao);
    // The transaction's own kind, date and NSU, as it was stored: not the flags of whatever function
    // ran last, which may have been another transaction altogether.
    Finalizada t;
    const int indice = api.RespostasTEF().AcharTransacao(Rede, NSU, CodigoFinalizacao);
    // A stored transaction is preferred, then the last response if it matches. Failing both, t
    // stays empty.
    const TOvraTEFResp* propria = indice >= 0 ? &api.RespostasTEF().Items(indice)
                                  : daUltima  ? &ultima
                                              : nullptr;
    if (propria) {
        // Only a stored transaction supplies its document. Otherwise FinalizarFuncaoSiTef falls
        // back to the current identifier.
        t.documento = indice >= 0 ? propria->DocumentoVinculado : std::string();
        // A cancellation is a "CNC" response, or the last response while the running operation is
        // a cancellation.
        t.cancelamento =
            propria->Header() == "CNC" || (propria == &ultima && OperacaoEmAndamento == tefmtdCancelamento);
        t.dataHora = propria->DataHoraTransacaoComprovante;
        t.nsu = propria->NSU;
    }
    // A reprint is never finalised, whenever it is asked: the response itself tells, so a call after
    // the operation ended (with the keys of the payment it reprinted) sends nothing either.
    auto reimpressao = [](const TOvraTEFResp& r) {
        // Relies on the constructor's TEFRespClass making this class's responses
        // TOvraTEFRespCliSiTef.
        return static_cast<const TOvraTEFRespCliSiTef&>(r).Reimpressao();
    };
    if ((daUltima && reimpressao(ultima)) || (propria && reimpressao(*propria))) {
        // The answers and the open-request flag are cleared, as in a real finalisation.
        // EOvraTEFNadaAFinalizar then tells the caller that nothing was sent.
        RespostasPorTipo.Clear();
        fpIniciouRequisicao = false;
        throw EOvraTEFNadaAFinalizar("reimpressão não é finalizada");
    }
    FinalizarFuncaoSiTef(OvraStatusConfirma(AStatus), t);
}

void TOvraTEFAPIClassCliSiTef::FinalizarFuncaoSiTef(bool Confirma, const Finalizada& transacao) {
    TOvraTEFAPI& api = OvraTEFAPI();
    // The answers and the open flag are cleared first, even when the document turns out to be
    // finalised already.
    RespostasPorTipo.Clear();
    fpIniciouRequisicao = false;
    const std::string documento =
        transacao.documento.empty() ? api.RespostasTEF().IdentificadorTransacao() : transacao.documento;
    // Each document is finalised once per function run. The text holds "doc|" entries, and a
    // repeat returns without calling the library.
    if (fpDocumentosFinalizados.find(documento + "|") != std::string::npos)
        return;
    fpDocumentosFinalizados += documento + "|";

    const platform::TDateTime agora = Relogio().Agora();
    // The transaction's own moment is used when it falls after midnight three days back; otherwise
    // now is used. With today's midnight at D, a transaction at D minus 2.5 days keeps its moment,
    // while one at exactly D minus 3 days uses now.
    const platform::TDateTime quando =
        transacao.dataHora.dias > std::floor(agora.dias) - 3 ? transacao.dataHora : agora;
    const std::string data = platform::FormatDateTime("yyyymmdd", quando);
    const std::string hora = platform::FormatDateTime("hhnnss", quando);
    // A cancellation is always confirmed: undoing it would leave the customer charged.
    ChamarFinalizacao(Confirma || transacao.cancelamento, documento, data, hora);
    // On an undo the operator is told. For a cancellation, which was confirmed anyway, the message
    // asks for the last receipt to be reprinted, with its NSU.
    if (!Confirma) {
        if (transacao.cancelamento)
            api.ExibirMensagem("Transação TEF efetuada.\r\nFavor reimprimir último Cupom.\r\n" +
                                   transacao.nsu + "\r\n(Para Cielo utilizar os 6 últimos dígitos.)",
                               telaOperador, 0);
        else
            api.ExibirMensagem("Transação não efetuada.", telaOperador, 0);
    }
}

void TOvraTEFAPIClassCliSiTef::ResolverTransacaoPendente(TOvraTEFStatusTransacao AStatus) {
    TOvraTEFResp& ultima = fpOvraTEFAPI->UltimaRespostaTEF();
    // Finalises with the keys of the last response.
    FinalizarTransacao(ultima.Rede, ultima.NSU, ultima.Finalizacao, AStatus);
}

void TOvraTEFAPIClassCliSiTef::AbortarTransacaoEmAndamento() {
    // Only the return code changes. InterpretarDadosDaTransacao then marks the response
    // unsuccessful and translates the code.
    fpUltimoRetornoAPI = COvraCliSiTefAbortada;
}

void TOvraTEFAPIClassCliSiTef::ExibirMensagemPinPad(const std::string& MsgPinPad) {
    // A non-zero return is reported through DoException with its translation.
    const std::int32_t r = fpTEFCliSiTefAPI->EscreveMensagemPermanentePinPad(platform::Utf8ToAnsi(MsgPinPad));
    if (r != 0)
        fpOvraTEFAPI->DoException(OvraCliSiTefTraduzirErroTransacao(r));
}

std::string TOvraTEFAPIClassCliSiTef::ObterDadoPinPad(TOvraTEFAPIDadoPinPad TipoDado, std::int16_t) {
    const EntradaPinPad* entrada = nullptr;
    // Keeps the last matching entry. A type missing from the table is reported and yields an empty
    // result.
    for (const auto& e : EntradasPinPad)
        if (e.dado == TipoDado)
            entrada = &e;
    if (!entrada) {
        fpOvraTEFAPI->DoException(std::string("Captura Tipo: ") + OvraNome(TipoDado) +
                                  " não suportada por: " + ClassName());
        return {};
    }
    // 23 zeroed bytes for the library to fill.
    char saida[23] = {};
    const std::int32_t r = fpTEFCliSiTefAPI->ObtemDadoPinPadDiretoEx(
        platform::Utf8ToAnsi(PinPadChaveAcesso), platform::Utf8ToAnsi(PinPadIdentificador),
        entrada->descricao, saida);
    // Any non-zero return yields an empty result, not an error.
    if (r != 0)
        return {};
    // Up to its zero, never past the area, whatever the library left there.
    std::string dado(saida, strnlen(saida, sizeof saida));
    dado = platform::TrimLeft(dado);
    // Leading blanks are dropped first. Then the first four characters go and at most the entry's
    // count is kept, so four characters or fewer give an empty result.
    dado = dado.size() > 4 ? dado.substr(4, entrada->caracteres) : std::string();
    // For 19-character entries, two characters from index 8 are removed once there are at least
    // ten: "0123456789" becomes "01234567".
    if (entrada->caracteres == 19 && dado.size() >= 10)
        dado.erase(8, 2);
    return platform::AnsiToUtf8(dado);
}
