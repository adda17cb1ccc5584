// Stand-in for the PayGo Web client library, for tests and demonstrations. It behaves as the
// program expects the real library to, driven by a scenario file (see README.md); it holds none of
// the program's logic and links nothing of it. Reading the scenario, the transcript and the
// ledger's file are shared with the other stand-ins; this file says what its own keys, calls and
// ledger fields mean.

#include "Exportar.h"
#include "Livro.h"
#include "Roteiro.h"
#include "Transcricao.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The capture record, 12500 bytes, is filled here byte by byte at its documented offsets; the type
// only names what the caller passes.
struct PW_GetData;

namespace {

using roteiro::Aparar;
using roteiro::Desescapar;
using roteiro::Numero;
using roteiro::ParaTranscricao;

// Return codes this library answers with.
constexpr std::int16_t OK = 0;
// PW_iExecTransac answers this on the first execution of a transaction while the ledger holds a
// line still in state 'P' and the scenario's "reportpending" is not 0.
constexpr std::int16_t FROMHOSTPENDTRN = -2599;
constexpr std::int16_t INVPARAM = -2499;
// Answered by a capture step; the phase stays at 2, so the caller's next PW_iExecTransac moves on
// to the following step.
constexpr std::int16_t MOREDATA = -2497;
// PW_iGetResult returns this without writing a transcript line when Valor finds nothing for the
// code.
constexpr std::int16_t NODATA = -2496;
constexpr std::int16_t DISPLAY = -2495;
constexpr std::int16_t INVCALL = -2494;
// Shared by a "nothing" step, a "nothing" PIN-pad event and a "nothing" entry of the communication
// test.
constexpr std::int16_t NOTHING = -2493;
constexpr std::int16_t BUFOVFLW = -2492;
constexpr std::int16_t TRNNOTINIT = -2488;
constexpr std::int16_t DLLNOTINIT = -2487;
constexpr std::int16_t INVALIDTRN = -2482;

// A transaction opened with OPER_SALEVOID counts as a cancellation in the ledger; OPER_VERSION
// opens an empty transaction whose result message is the scenario's version text.
constexpr std::uint8_t OPER_SALEVOID = 34, OPER_VERSION = 252;
// PW_iConfirmation treats only these two statuses as confirmation ('C'); any other status undoes
// the transaction ('D').
constexpr std::uint32_t CNF_AUTO = 0x121;
constexpr std::uint32_t CNF_MANU_AUT = 0x3221;

// Information codes the ledger uses.
constexpr std::uint16_t INFO_AUTHSYST = 53, INFO_VIRTMERCH = 54, INFO_REQNUM = 50, INFO_RESULTMSG = 66,
                        INFO_CNFREQ = 67, INFO_AUTLOCREF = 68, INFO_AUTEXTREF = 69, INFO_PNDAUTHSYST = 32517,
                        INFO_PNDVIRTMERCH = 32518, INFO_PNDREQNUM = 32519, INFO_PNDAUTLOCREF = 32520,
                        INFO_PNDAUTEXTREF = 32521, INFO_TRNORIGNSU = 88;

// The stride of the caller's record array: PW_iExecTransac copies record i to byte i * 12500.
constexpr std::size_t TamanhoRegistro = 12500;

// Where each field of a capture record lies, and how wide it is.
struct Campo {
    // Matched exactly against the field name a scenario's "rec" key gives DefinirCampo.
    const char* nome;
    // Byte offset from the start of a record; for example "ulTipoEntradaCartao" at 12404 plus 4
    // bytes ends at 12408, where "bItemInicial" begins.
    std::size_t deslocamento;
    char tipo; // 'b' byte, 'w' 16-bit, 'l' 32-bit, 't' text of `largura` bytes
    // For numbers, the count of low-order bytes written little-endian; for texts, the whole width,
    // zeroed before the text is copied in.
    std::size_t largura;
};
// DefinirCampo searches this list in order, and a name not listed leaves the record unchanged; the
// last field, at 12498 with one byte, still lies inside the 12500-byte record.
constexpr Campo Campos[] = {
    {"wIdentificador", 0, 'w', 2},
    {"bTipoDeDado", 2, 'b', 1},
    {"szPrompt", 3, 't', 84},
    {"bNumOpcoesMenu", 87, 'b', 1},
    {"szMascaraDeCaptura", 11968, 't', 41},
    {"bTiposEntradaPermitidos", 12009, 'b', 1},
    {"bTamanhoMinimo", 12010, 'b', 1},
    {"bTamanhoMaximo", 12011, 'b', 1},
    {"ulValorMinimo", 12012, 'l', 4},
    {"ulValorMaximo", 12016, 'l', 4},
    {"bOcultarDadosDigitados", 12020, 'b', 1},
    {"bValidacaoDado", 12021, 'b', 1},
    {"bAceitaNulo", 12022, 'b', 1},
    {"szValorInicial", 12023, 't', 41},
    {"bTeclasDeAtalho", 12064, 'b', 1},
    {"szMsgValidacao", 12065, 't', 84},
    {"szMsgConfirmacao", 12149, 't', 84},
    {"szMsgDadoMaior", 12233, 't', 84},
    {"szMsgDadoMenor", 12317, 't', 84},
    {"bCapturarDataVencCartao", 12401, 'b', 1},
    {"ulTipoEntradaCartao", 12404, 'l', 4},
    {"bItemInicial", 12408, 'b', 1},
    {"bNumeroCapturas", 12409, 'b', 1},
    {"szMsgPrevia", 12410, 't', 84},
    {"bTipoEntradaCodigoBarras", 12494, 'b', 1},
    {"bOmiteMsgAlerta", 12495, 'b', 1},
    {"bIniciaPelaEsquerda", 12496, 'b', 1},
    {"bNotificarCancelamento", 12497, 'b', 1},
    {"bAlinhaPelaDireita", 12498, 'b', 1},
};
// Menu item i (0 to 39) keeps its text at 88 + i * 41 and its value at 1728 + i * 256; item 39's
// text ends at 1728, and its value, at 11712, ends at 11968, where the capture mask begins.
constexpr std::size_t TextoMenu = 88, LarguraTextoMenu = 41, ValorMenu = 1728, LarguraValorMenu = 256;

using Registro = std::vector<unsigned char>;

// One answer of PW_iExecTransac. The default, Fim with OK, is also what a transaction gets once
// its scenario steps run out, so it then ends approved.
struct Passo {
    enum Tipo { Nada, Captura, Fim } tipo = Fim;
    std::int16_t codigo = OK;
    // Filled only for a capture step, by the scenario's "record" and "rec" keys that follow it.
    std::vector<Registro> registros;
};

// One "transaction" section of the scenario. PW_iNewTransac copies the next one into
// Estado::atual, so what a run changes there never touches the scenario's list.
struct Transacao {
    // Anything other than OK makes PW_iNewTransac answer it and leaves the phase at 0.
    std::int16_t novaTransacao = OK;
    // A parameter code listed here makes PW_iAddParam answer its code and leave the parameter
    // unrecorded.
    std::map<std::uint16_t, std::int16_t> resultadoParametro;
    // The value PW_iAddParam must receive for that code; any other value, or null, is answered
    // with INVPARAM before resultadoParametro is consulted.
    std::map<std::uint16_t, std::string> esperado;
    std::vector<Passo> passos;
    // Values readable from PW_iNewTransac on; `resultado` becomes readable only in phase 3 and
    // takes precedence over these for the same code.
    std::map<std::uint16_t, std::string> durante;
    std::map<std::uint16_t, std::string> resultado;
    // Answered by every PIN-pad start call made during this transaction.
    std::int16_t inicioPinPad = OK;
    // One list per PIN-pad operation, in the order the operations start.
    std::vector<std::vector<std::string>> eventosPinPad;
};

// One line of the ledger; `estado` is written as the line's state letter and read back from it.
struct Pendente {
    char estado = 'P'; // P pending, C confirmed, D undone
    // PW_iConfirmation finds a line by the first three alone.
    std::string reqNum, locRef, extRef, virtMerch, authSyst;
    bool cancelamento = false;
    // Filled from the parameter INFO_TRNORIGNSU, and stored in the file as a sixth field
    // "void:<NSU>".
    std::string anula; // a cancellation's: the NSU of the transaction it voids
};

// The library's single state: the scenario as read, and the session built from it by the calls.
struct Estado {
    // Scenario.
    std::int16_t init = OK;
    // Returned as the result message of a version transaction once it has ended.
    std::string versao = "0004.0000.0082.0003";
    std::string arquivoLedger, arquivoTranscricao;
    // General values, the last place Valor looks, so a transaction's values for the same code hide
    // them.
    std::map<std::uint16_t, std::string> info;
    // Fixed answers of PW_iIdleProc, PW_iPPAbort, PW_iPPDisplay and PW_End.
    std::int16_t idleProc = OK, ppAbort = OK, ppDisplay = OK, end = OK;
    std::int16_t userDataCodigo = OK;
    std::string userDataValor;
    // Entries "code:rest", used one per PW_iPPCommTest in scenario order.
    std::vector<std::string> commTest;
    // When false, an earlier pending transaction never blocks a new one.
    bool reportaPendente = true;
    std::vector<Transacao> transacoes;

    // Run.
    bool carregado = false;
    // Set only by a successful PW_iInit and cleared by PW_End; a new scenario keeps it (see
    // Reiniciar).
    bool iniciada = false;
    bool tentouIniciar = false; // a failed PW_iInit still leaves its result message to be read
    // Index of the next scenario transaction. Once past the last one, PW_iNewTransac uses an empty
    // Transacao, whose first execution gets the default step and ends OK with no result values.
    std::size_t proximaTransacao = 0;
    Transacao atual;
    // True while the transaction was opened with OPER_VERSION.
    bool versaoAtual = false;
    // Valor and the transaction calls read this: PW_iAddParam and PW_iExecTransac need 1 or 2, and
    // result values show only in 3.
    int fase = 0; // 0 none, 1 open, 2 running, 3 ended
    std::uint8_t operacao = 0;
    // Cleared by each successful PW_iNewTransac; NaLedger reads back only the original NSU from
    // it.
    std::map<std::uint16_t, std::string> parametros; // accepted by PW_iAddParam in this transaction
    // The index in atual.passos of the step the next PW_iExecTransac answers.
    std::size_t passo = 0;
    // The index of the next event in the current list; InicioPinPad resets it to 0.
    std::size_t evento = 0;
    std::size_t operacaoPinPad = 0; // lists of events handed out in this transaction
    std::size_t listaEventos = 0;   // the list of the operation running: 1-based, 0 for none
    bool pinPadAtivo = false;
    // Not reset by PW_iNewTransac or PW_End, so the list is used once per scenario load.
    std::size_t commTestPasso = 0;
    // The in-memory ledger; GravarLedger rewrites the whole file after each change.
    std::vector<Pendente> ledger;
};

// A function-local static, built on the first call from any entry point.
Estado& E() {
    static Estado estado;
    return estado;
}

// Narrows the shared helper's answer to this library's 16-bit codes; the entry points return it as
// their result.
std::int16_t Transcrever(const std::string& chamada, std::int16_t resultado, const std::string& nota = "") {
    return static_cast<std::int16_t>(roteiro::Transcrever(E().arquivoTranscricao, chamada, resultado, nota));
}

// The ledger's fields: reqnum|locref|extref|virtmerch|authsyst, and a cancellation's void:<NSU>.
void GravarLedger() {
    // Converts each Pendente into a ledger line in the field order reqnum, locref, extref,
    // virtmerch, authsyst.
    std::vector<roteiro::Lancamento> livro;
    for (const auto& p : E().ledger) {
        roteiro::Lancamento l{p.estado, {p.reqNum, p.locRef, p.extRef, p.virtMerch, p.authSyst}};
        // Only a cancellation gets the sixth field, which LerLedger reads back as Campo(5).
        if (p.cancelamento)
            l.campos.push_back("void:" + p.anula);
        livro.push_back(std::move(l));
    }
    // With no "ledger" key in the scenario the path is empty and the ledger lives only in memory.
    roteiro::GravarLivro(E().arquivoLedger, livro);
}

// Replaces the memory ledger with the file's, so lines left pending by an earlier process block
// the next transaction.
void LerLedger() {
    E().ledger.clear();
    for (const auto& l : roteiro::LerLivro(E().arquivoLedger)) {
        const std::string anula = l.Campo(5);
        // A prefix test: "void:123" gives a cancellation of NSU "123", while a line with only five
        // fields gives an empty sixth field and no cancellation.
        const bool cancelamento = anula.rfind("void:", 0) == 0;
        E().ledger.push_back({l.estado, l.Campo(0), l.Campo(1), l.Campo(2), l.Campo(3), l.Campo(4),
                              cancelamento, cancelamento ? anula.substr(5) : std::string()});
    }
}

// Writes one named field of a capture record from the scenario's text; any name it does not
// recognise leaves the record unchanged.
void DefinirCampo(Registro& r, const std::string& nome, const std::string& valor) {
    auto escreverTexto = [&](std::size_t onde, std::size_t largura) {
        // The scenario value is unescaped before it is written into the record.
        const std::string bytes = Desescapar(valor);
        // A text as wide as its field goes in without its NUL, as a careless library would write it.
        std::memset(&r[onde], 0, largura);
        std::memcpy(&r[onde], bytes.data(), std::min(bytes.size(), largura));
    };
    // A dotted name addresses one menu item, as in "vszTextoMenu.3".
    const auto ponto = nome.find('.');
    if (ponto != std::string::npos) {
        const std::string base = nome.substr(0, ponto);
        const long i = Numero(nome.substr(ponto + 1));
        // An index outside 0..39, or a base other than the two menu arrays, writes nothing.
        if (i < 0 || i >= 40)
            return;
        if (base == "vszTextoMenu")
            escreverTexto(TextoMenu + static_cast<std::size_t>(i) * LarguraTextoMenu, LarguraTextoMenu);
        else if (base == "vszValorMenu")
            escreverTexto(ValorMenu + static_cast<std::size_t>(i) * LarguraValorMenu, LarguraValorMenu);
        return;
    }
    for (const auto& campo : Campos) {
        if (nome != campo.nome)
            continue;
        if (campo.tipo == 't') {
            escreverTexto(campo.deslocamento, campo.largura);
            return;
        }
        // The trimmed value is read in base 10, and only its low `largura` bytes are stored: 300
        // in a one-byte field stores 44.
        const auto v = static_cast<std::uint32_t>(std::strtoul(Aparar(valor).c_str(), nullptr, 10));
        for (std::size_t b = 0; b < campo.largura; ++b) // little-endian
            r[campo.deslocamento + b] = static_cast<unsigned char>(v >> (8 * b));
        return;
    }
}

// Starts the state afresh but carries over the two init flags, so a test can load a scenario
// mid-session without calling PW_iInit again.
void Reiniciar() {
    // A new scenario does not undo PW_iInit: a test may change it between two calls of one session.
    const bool iniciada = E().iniciada, tentouIniciar = E().tentouIniciar;
    E() = Estado();
    E().carregado = true;
    E().iniciada = iniciada;
    E().tentouIniciar = tentouIniciar;
}

// Keys before the first "transaction" section are global; later keys belong to the latest section.
// Answers false when the scenario could not be read.
bool LerCenario(const std::string& arquivo) {
    Reiniciar();
    Estado& e = E();
    // Always the newest transaction: it is reset to back() right after each emplace_back, so
    // earlier growth of the vector does not matter.
    Transacao* t = nullptr;
    auto secao = [&](const std::string& nome) {
        if (nome == "transaction") {
            e.transacoes.emplace_back();
            t = &e.transacoes.back();
        }
    };
    auto entrada = [&](const roteiro::Entrada& en) {
        const std::string& chave = en.chave;
        const std::string& raiz = en.raiz;
        const std::string& valor = en.valor;
        // The numeric code after a key's root, used by the "info", "addparam", "expect", "during"
        // and "result" keys.
        const auto codigo = static_cast<std::uint16_t>(Numero(en.resto));
        if (t == nullptr) {
            if (chave == "init")
                e.init = static_cast<std::int16_t>(Numero(valor));
            else if (chave == "version")
                e.versao = valor;
            else if (chave == "ledger")
                e.arquivoLedger = valor;
            else if (chave == "transcript")
                e.arquivoTranscricao = valor;
            else if (raiz == "info")
                e.info[codigo] = Desescapar(valor);
            else if (chave == "idleproc")
                e.idleProc = static_cast<std::int16_t>(Numero(valor));
            else if (chave == "ppabort")
                e.ppAbort = static_cast<std::int16_t>(Numero(valor));
            else if (chave == "ppdisplay")
                e.ppDisplay = static_cast<std::int16_t>(Numero(valor));
            else if (chave == "end")
                e.end = static_cast<std::int16_t>(Numero(valor));
            else if (chave == "userdata") {
                // The value is "code|text": "0|1234" answers OK and gives "1234"; with no bar the
                // text is empty.
                const auto barra = valor.find('|');
                e.userDataCodigo = static_cast<std::int16_t>(Numero(valor.substr(0, barra)));
                e.userDataValor = barra == std::string::npos ? "" : Desescapar(valor.substr(barra + 1));
            } else if (chave == "commtest") {
                // Repeated "commtest" keys add to one list rather than replace it.
                const auto itens = roteiro::Lista(valor, ';');
                e.commTest.insert(e.commTest.end(), itens.begin(), itens.end());
            } else if (chave == "reportpending")
                e.reportaPendente = Numero(valor) != 0;
            return;
        }
        if (chave == "newtransac")
            t->novaTransacao = static_cast<std::int16_t>(Numero(valor));
        else if (raiz == "addparam")
            t->resultadoParametro[codigo] = static_cast<std::int16_t>(Numero(valor));
        else if (raiz == "expect")
            t->esperado[codigo] = Desescapar(valor);
        else if (raiz == "during")
            t->durante[codigo] = Desescapar(valor);
        else if (raiz == "result")
            t->resultado[codigo] = Desescapar(valor);
        else if (chave == "ppstart")
            t->inicioPinPad = static_cast<std::int16_t>(Numero(valor));
        else if (chave == "ppevents")
            t->eventosPinPad.push_back(roteiro::Lista(valor, ';'));
        else if (chave == "step") {
            Passo p;
            // "nothing" and "capture" name step types; any other value is the result code that
            // ends the transaction.
            if (valor == "nothing")
                p.tipo = Passo::Nada;
            else if (valor == "capture")
                p.tipo = Passo::Captura;
            else {
                p.tipo = Passo::Fim;
                p.codigo = static_cast<std::int16_t>(Numero(valor));
            }
            t->passos.push_back(p);
        } else if (chave == "record" && !t->passos.empty() && t->passos.back().tipo == Passo::Captura) {
            Registro r(TamanhoRegistro, 0);
            std::stringstream ss(valor);
            std::string id, tipo;
            ss >> id >> tipo;
            DefinirCampo(r, "wIdentificador", id);
            DefinirCampo(r, "bTipoDeDado", tipo);
            t->passos.back().registros.push_back(std::move(r));
        } else if (raiz == "rec" && !t->passos.empty() && !t->passos.back().registros.empty())
            DefinirCampo(t->passos.back().registros.back(), en.resto, valor);
    };
    if (!roteiro::Ler(arquivo, secao, entrada))
        return false;
    // The ledger is read after the whole scenario, because only then is its path known.
    if (!e.arquivoLedger.empty())
        LerLedger();
    return true;
}

void CarregarSeNecessario() {
    roteiro::CarregarUmaVez(E().carregado, "PGWEBLIB_SCENARIO", LerCenario);
}

// Looks in order at the version text (ended version transaction), `resultado` (phase 3), `durante`
// (any open phase) and finally the general `info`; null when none has the code.
const std::string* Valor(std::uint16_t info) {
    Estado& e = E();
    if (e.fase != 0) {
        // For example code 66 after an ended version transaction gives the version text, whatever
        // the scenario says.
        if (e.versaoAtual && info == INFO_RESULTMSG && e.fase == 3)
            return &e.versao;
        if (e.fase == 3) {
            if (auto it = e.atual.resultado.find(info); it != e.atual.resultado.end())
                return &it->second;
        }
        if (auto it = e.atual.durante.find(info); it != e.atual.durante.end())
            return &it->second;
    }
    if (auto it = e.info.find(info); it != e.info.end())
        return &it->second;
    return nullptr;
}

// The earliest pending line in ledger order, which is the one reported to a blocked transaction.
const Pendente* PrimeiroPendente() {
    for (const auto& p : E().ledger)
        if (p.estado == 'P')
            return &p;
    return nullptr;
}

std::string ValorAtual(std::uint16_t info) {
    const std::string* v = Valor(info);
    return v ? *v : std::string();
}

// Decided by the operation of the last transaction PW_iNewTransac opened successfully.
bool CancelamentoAtual() {
    return E().operacao == OPER_SALEVOID;
}

// The ledger's line of the current transaction; a cancellation names the transaction it voids by
// the original NSU the caller passed.
Pendente NaLedger(char estado, std::string reqNum, std::string locRef, std::string extRef,
                  std::string virtMerch, std::string authSyst) {
    Pendente p;
    p.estado = estado;
    p.reqNum = std::move(reqNum);
    p.locRef = std::move(locRef);
    p.extRef = std::move(extRef);
    p.virtMerch = std::move(virtMerch);
    p.authSyst = std::move(authSyst);
    // A cancellation without the original-NSU parameter still enters as one, with an empty
    // `anula`.
    if (CancelamentoAtual()) {
        p.cancelamento = true;
        if (auto it = E().parametros.find(INFO_TRNORIGNSU); it != E().parametros.end())
            p.anula = it->second;
    }
    return p;
}

// Shared by all the PIN-pad start calls. On success it starts an operation and hands it the next
// unused event list of the transaction.
std::int16_t InicioPinPad(const char* nome, std::uint16_t indice) {
    const std::string chamada = std::string(nome) + "(" + std::to_string(indice) + ")";
    if (!E().iniciada)
        return Transcrever(chamada, DLLNOTINIT, "misuse: not initialised");
    // A failing start changes nothing, so the next successful start still gets the same list.
    const std::int16_t r = E().atual.inicioPinPad;
    if (r == OK) {
        Estado& e = E();
        e.pinPadAtivo = true;
        e.evento = 0;
        // Counts are 1-based: with two lists the first start gets 1, the second 2, and a third
        // gets 0, whose event loop answers OK at once.
        e.listaEventos = e.operacaoPinPad < e.atual.eventosPinPad.size() ? ++e.operacaoPinPad : 0;
    }
    return Transcrever(chamada, r);
}

} // namespace

// Loads a scenario and starts afresh (for tests in the same process). 0, or -1 when the file cannot
// be read.
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PWSim_Cenario(const char* arquivo) {
    // A null path is passed on as an empty name; either way the scenario state is reset before it
    // is read.
    return LerCenario(arquivo ? arquivo : "") ? 0 : -1;
}

SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iInit(const char* pszWorkingDir) {
    CarregarSeNecessario();
    const std::string chamada = "PW_iInit(" + ParaTranscricao(pszWorkingDir) + ")";
    // A second PW_iInit in one session is refused and leaves the state as it was.
    if (E().iniciada)
        return Transcrever(chamada, INVCALL);
    // Set even when the scenario makes init fail, so PW_iGetResult can still hand out the
    // failure's message.
    E().tentouIniciar = true;
    if (E().init == OK)
        E().iniciada = true;
    return Transcrever(chamada, E().init);
}

SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iNewTransac(std::uint8_t bOper) {
    CarregarSeNecessario();
    Estado& e = E();
    const std::string chamada = "PW_iNewTransac(" + std::to_string(bOper) + ")";
    if (!e.iniciada)
        return Transcrever(chamada, DLLNOTINIT, "misuse: not initialised");
    // A version transaction neither uses nor advances the scenario's transactions.
    e.versaoAtual = bOper == OPER_VERSION;
    if (e.versaoAtual)
        e.atual = Transacao();
    else if (e.proximaTransacao < e.transacoes.size())
        e.atual = e.transacoes[e.proximaTransacao++];
    else
        e.atual = Transacao();
    // On failure only the phase is reset; the operation and parameters of the previous transaction
    // remain.
    if (e.atual.novaTransacao != OK) {
        e.fase = 0;
        return Transcrever(chamada, e.atual.novaTransacao);
    }
    // Everything of the previous transaction's run is reset here, except the list of
    // communication-test entries.
    e.fase = 1;
    e.operacao = bOper;
    e.parametros.clear();
    e.passo = 0;
    e.pinPadAtivo = false;
    e.operacaoPinPad = 0;
    e.listaEventos = 0;
    return Transcrever(chamada, OK);
}

SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iAddParam(std::uint16_t wParam, const char* pszValue) {
    CarregarSeNecessario();
    Estado& e = E();
    const std::string chamada =
        "PW_iAddParam(" + std::to_string(wParam) + ", " + ParaTranscricao(pszValue) + ")";
    if (!e.iniciada)
        return Transcrever(chamada, DLLNOTINIT, "misuse: not initialised");
    if (e.fase != 1 && e.fase != 2)
        return Transcrever(chamada, TRNNOTINIT, "misuse: no transaction");
    if (auto it = e.atual.esperado.find(wParam);
        it != e.atual.esperado.end() && (pszValue == nullptr || it->second != pszValue))
        return Transcrever(chamada, INVPARAM, "unexpected value");
    if (auto it = e.atual.resultadoParametro.find(wParam); it != e.atual.resultadoParametro.end())
        return Transcrever(chamada, it->second);
    // A null value is recorded as an empty string.
    e.parametros[wParam] = pszValue ? pszValue : "";
    return Transcrever(chamada, OK);
}

SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iExecTransac(PW_GetData* registros, std::int16_t* piNumParam) {
    auto* vstParam = reinterpret_cast<unsigned char*>(registros);
    CarregarSeNecessario();
    Estado& e = E();
    // The transcript shows the record count the caller offered, or -1 when no count was given.
    const std::string chamada = "PW_iExecTransac(" + std::to_string(piNumParam ? *piNumParam : -1) + ")";
    if (!e.iniciada)
        return Transcrever(chamada, DLLNOTINIT, "misuse: not initialised");
    if (e.fase != 1 && e.fase != 2)
        return Transcrever(chamada, TRNNOTINIT, "misuse: no transaction");
    if (vstParam == nullptr || piNumParam == nullptr)
        return Transcrever(chamada, INVPARAM, "misuse: no records");

    // Only the first execution of a transaction, in phase 1, checks the ledger; later calls in
    // phase 2 run the steps.
    if (e.fase == 1 && !e.versaoAtual && e.reportaPendente) {
        // The host refuses a new transaction while an earlier one awaits its confirmation.
        if (const Pendente* p = PrimeiroPendente()) {
            // With no steps and phase 3, the pending line's references become the results, and a
            // further PW_iExecTransac answers TRNNOTINIT.
            e.atual.passos.clear();
            e.atual.resultado = {{INFO_PNDREQNUM, p->reqNum},     {INFO_PNDAUTLOCREF, p->locRef},
                                 {INFO_PNDAUTEXTREF, p->extRef},  {INFO_PNDVIRTMERCH, p->virtMerch},
                                 {INFO_PNDAUTHSYST, p->authSyst}, {INFO_RESULTMSG, "TRANSACAO PENDENTE"}};
            e.fase = 3;
            *piNumParam = 0;
            return Transcrever(chamada, FROMHOSTPENDTRN);
        }
    }
    e.fase = 2;
    // Steps past the scenario's end get the default Fim with OK.
    if (e.passo >= e.atual.passos.size()) {
        e.atual.passos.push_back(Passo());
    }
    const Passo& p = e.atual.passos[e.passo++];
    switch (p.tipo) {
    case Passo::Nada:
        *piNumParam = 0;
        return Transcrever(chamada, NOTHING);
    case Passo::Captura: {
        // Copies no more records than the caller offered, and none for a negative count: with 3
        // records and a count of 2, two are copied and the third is not handed out, since the step
        // index has already moved on.
        const std::size_t n = std::min<std::size_t>(p.registros.size(),
                                                    static_cast<std::size_t>(std::max<int>(*piNumParam, 0)));
        for (std::size_t i = 0; i < n; ++i)
            std::memcpy(vstParam + i * TamanhoRegistro, p.registros[i].data(), TamanhoRegistro);
        *piNumParam = static_cast<std::int16_t>(n);
        return Transcrever(chamada, MOREDATA);
    }
    case Passo::Fim:
        break;
    }
    e.fase = 3;
    *piNumParam = 0;
    // An approved cancellation always enters the ledger, final at once when it needs no confirmation,
    // so that a test can count the refunds of each payment.
    const bool confirmar = Aparar(ValorAtual(INFO_CNFREQ)) == "1";
    // Enters the ledger as 'P' when confirmation is required, and as 'C' for a cancellation that
    // needs none; a failed or version transaction never enters.
    if (p.codigo == OK && !e.versaoAtual && (confirmar || CancelamentoAtual())) {
        e.ledger.push_back(NaLedger(confirmar ? 'P' : 'C', ValorAtual(INFO_REQNUM),
                                    ValorAtual(INFO_AUTLOCREF), ValorAtual(INFO_AUTEXTREF),
                                    ValorAtual(INFO_VIRTMERCH), ValorAtual(INFO_AUTHSYST)));
        GravarLedger();
    }
    return Transcrever(chamada, p.codigo);
}

SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iGetResult(std::uint16_t iInfo, char* pszData,
                                                         std::uint32_t ulDataSize) {
    CarregarSeNecessario();
    const std::string chamada = "PW_iGetResult(" + std::to_string(iInfo) + ")";
    // Allowed after a failed PW_iInit, whose result message the caller may still want.
    if (!E().iniciada && !E().tentouIniciar)
        return Transcrever(chamada, DLLNOTINIT, "misuse: not initialised");
    const std::string* v = Valor(iInfo);
    if (v == nullptr)
        return NODATA; // asked for every code after each transaction; not worth a line each
    // A 5-character value fits a 5-byte buffer without its NUL, but a 4-byte buffer gets BUFOVFLW
    // and nothing is written.
    if (pszData == nullptr || v->size() > ulDataSize)
        return Transcrever(chamada, BUFOVFLW);
    // A value exactly as long as the buffer fills it without a NUL.
    std::memcpy(pszData, v->data(), v->size());
    if (v->size() < ulDataSize)
        pszData[v->size()] = '\0';
    return OK;
}

SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iConfirmation(std::uint32_t ulStatus, const char* pszReqNum,
                                                            const char* pszLocRef, const char* pszExtRef,
                                                            const char* pszVirtMerch,
                                                            const char* pszAuthSyst) {
    CarregarSeNecessario();
    Estado& e = E();
    const std::string chamada = "PW_iConfirmation(" + std::to_string(ulStatus) + ", " +
                                ParaTranscricao(pszReqNum) + ", " + ParaTranscricao(pszLocRef) + ", " +
                                ParaTranscricao(pszExtRef) + ", " + ParaTranscricao(pszVirtMerch) + ", " +
                                ParaTranscricao(pszAuthSyst) + ")";
    if (!e.iniciada)
        return Transcrever(chamada, DLLNOTINIT, "misuse: not initialised");
    // The new state for whichever transaction the references match.
    const char estado = (ulStatus == CNF_AUTO || ulStatus == CNF_MANU_AUT) ? 'C' : 'D';
    // A null reference never matches, not even an empty stored one.
    auto igual = [](const std::string& a, const char* b) { return b != nullptr && a == b; };
    for (auto& p : e.ledger) {
        // The first ledger line matching all three references wins; a second confirmation of it is
        // answered with INVALIDTRN.
        if (igual(p.reqNum, pszReqNum) && igual(p.locRef, pszLocRef) && igual(p.extRef, pszExtRef)) {
            if (p.estado != 'P')
                return Transcrever(chamada, INVALIDTRN, "already resolved");
            p.estado = estado;
            GravarLedger();
            return Transcrever(chamada, OK, estado == 'C' ? "confirmed" : "undone");
        }
    }
    // The current transaction may be undone although it never reached the ledger (it did not end
    // approved).
    if (e.fase != 0) {
        // Falls back to the current transaction, open, running or ended, matched against its
        // result values.
        if (igual(ValorAtual(INFO_REQNUM), pszReqNum) && igual(ValorAtual(INFO_AUTLOCREF), pszLocRef) &&
            igual(ValorAtual(INFO_AUTEXTREF), pszExtRef)) {
            // Recorded already resolved, so confirming it again finds this line and gets
            // INVALIDTRN.
            e.ledger.push_back(NaLedger(estado, pszReqNum, pszLocRef, pszExtRef,
                                        pszVirtMerch ? pszVirtMerch : "", pszAuthSyst ? pszAuthSyst : ""));
            GravarLedger();
            return Transcrever(chamada, OK, estado == 'C' ? "confirmed" : "undone");
        }
    }
    return Transcrever(chamada, INVALIDTRN, "unknown transaction");
}

SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iIdleProc() {
    CarregarSeNecessario();
    if (!E().iniciada)
        return Transcrever("PW_iIdleProc()", DLLNOTINIT, "misuse: not initialised");
    // Answers the scenario's fixed value with no other effect.
    return Transcrever("PW_iIdleProc()", E().idleProc);
}

SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPEventLoop(char* pszDisplay, std::uint32_t ulDisplaySize) {
    CarregarSeNecessario();
    Estado& e = E();
    const std::string chamada = "PW_iPPEventLoop()";
    if (!e.iniciada)
        return Transcrever(chamada, DLLNOTINIT, "misuse: not initialised");
    // The event loop needs a PIN-pad operation started with success and not yet finished or
    // aborted.
    if (!e.pinPadAtivo)
        return Transcrever(chamada, INVCALL, "misuse: no PIN-pad operation");
    // A missing or exhausted list finishes the operation with OK.
    if (e.listaEventos == 0 || e.listaEventos > e.atual.eventosPinPad.size() ||
        e.evento >= e.atual.eventosPinPad[e.listaEventos - 1].size()) {
        e.pinPadAtivo = false;
        return Transcrever(chamada, OK);
    }
    const std::string evento = e.atual.eventosPinPad[e.listaEventos - 1][e.evento++];
    if (evento == "nothing")
        return Transcrever(chamada, NOTHING);
    // An event "display:<text>" shows the text after its 8-character prefix and keeps the
    // operation running.
    if (evento.rfind("display:", 0) == 0) {
        const std::string texto = Desescapar(evento.substr(8));
        if (pszDisplay != nullptr && ulDisplaySize > 0) {
            // The text is cut to leave room for the NUL: with a buffer of 5, "INSIRA" becomes
            // "INSI".
            const std::size_t n = std::min<std::size_t>(texto.size(), ulDisplaySize - 1);
            std::memcpy(pszDisplay, texto.data(), n);
            pszDisplay[n] = '\0';
        }
        return Transcrever(chamada, DISPLAY, ParaTranscricao(texto.c_str()));
    }
    // Any other event is read as a result code and finishes the operation.
    e.pinPadAtivo = false;
    return Transcrever(chamada, static_cast<std::int16_t>(Numero(evento)));
}

SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPAbort() {
    CarregarSeNecessario();
    if (!E().iniciada)
        return Transcrever("PW_iPPAbort()", DLLNOTINIT, "misuse: not initialised");
    // Ends the PIN-pad operation whatever the scenario's answer is.
    E().pinPadAtivo = false;
    return Transcrever("PW_iPPAbort()", E().ppAbort);
}

SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPRemoveCard() {
    CarregarSeNecessario();
    // Each PIN-pad start call only logs its own name and index through InicioPinPad.
    return InicioPinPad("PW_iPPRemoveCard", 0);
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPGetCard(std::uint16_t uiIndex) {
    CarregarSeNecessario();
    return InicioPinPad("PW_iPPGetCard", uiIndex);
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPGetPIN(std::uint16_t uiIndex) {
    CarregarSeNecessario();
    return InicioPinPad("PW_iPPGetPIN", uiIndex);
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPGetData(std::uint16_t uiIndex) {
    CarregarSeNecessario();
    return InicioPinPad("PW_iPPGetData", uiIndex);
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPGoOnChip(std::uint16_t uiIndex) {
    CarregarSeNecessario();
    return InicioPinPad("PW_iPPGoOnChip", uiIndex);
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPFinishChip(std::uint16_t uiIndex) {
    CarregarSeNecessario();
    return InicioPinPad("PW_iPPFinishChip", uiIndex);
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPConfirmData(std::uint16_t uiIndex) {
    CarregarSeNecessario();
    return InicioPinPad("PW_iPPConfirmData", uiIndex);
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPGenericCMD(std::uint16_t uiIndex) {
    CarregarSeNecessario();
    return InicioPinPad("PW_iPPGenericCMD", uiIndex);
}

SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPDisplay(const char* pszMsg) {
    CarregarSeNecessario();
    const std::string chamada = "PW_iPPDisplay(" + ParaTranscricao(pszMsg) + ")";
    if (!E().iniciada)
        return Transcrever(chamada, DLLNOTINIT, "misuse: not initialised");
    // Only logged; the message goes nowhere else.
    return Transcrever(chamada, E().ppDisplay);
}

SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPGetUserData(std::uint16_t uiMessageId, std::uint8_t bMinLen,
                                                             std::uint8_t bMaxLen, std::int16_t iToutSec,
                                                             char* pszData) {
    CarregarSeNecessario();
    const std::string chamada = "PW_iPPGetUserData(" + std::to_string(uiMessageId) + ", " +
                                std::to_string(bMinLen) + ", " + std::to_string(bMaxLen) + ", " +
                                std::to_string(iToutSec) + ")";
    if (!E().iniciada)
        return Transcrever(chamada, DLLNOTINIT, "misuse: not initialised");
    // The caller's buffer is written only when the scenario's answer is OK.
    if (E().userDataCodigo == OK && pszData != nullptr) {
        // Up to the maximum length and then the NUL: the caller's buffer must hold both.
        const std::string valor = E().userDataValor.substr(0, bMaxLen);
        std::memcpy(pszData, valor.c_str(), valor.size() + 1);
    }
    return Transcrever(chamada, E().userDataCodigo);
}

// Entry points exported so the program can load them; each one only logs the call and answers
// INVCALL.
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iGetOperations(std::uint8_t, void*, std::int16_t*) {
    return Transcrever("PW_iGetOperations()", INVCALL, "not simulated");
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPWaitEvent(std::uint32_t*) {
    return Transcrever("PW_iPPWaitEvent()", INVCALL, "not simulated");
}
#ifndef PGWEB_SEM_OBRIGATORIA
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iTransactionInquiry(const char*, void*, std::int16_t*) {
    return Transcrever("PW_iTransactionInquiry()", INVCALL, "not simulated");
}
#endif

#ifndef PGWEB_SEM_OPCIONAIS
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPDataConfirmation(std::uint16_t uiIndex) {
    CarregarSeNecessario();
    return InicioPinPad("PW_iPPDataConfirmation", uiIndex);
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPTestKey(std::uint16_t uiIndex) {
    CarregarSeNecessario();
    return InicioPinPad("PW_iPPTestKey", uiIndex);
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPCommTest(char* pszMsg, std::int16_t iSize,
                                                          std::uint8_t* pbPresent) {
    CarregarSeNecessario();
    Estado& e = E();
    if (!e.iniciada)
        return Transcrever("PW_iPPCommTest()", DLLNOTINIT, "misuse: not initialised");
    // Once the scenario's entries are used up, every call answers OK and reports the PIN-pad
    // present.
    if (e.commTestPasso >= e.commTest.size()) {
        if (pbPresent)
            *pbPresent = 1;
        return Transcrever("PW_iPPCommTest()", OK);
    }
    const std::string item = e.commTest[e.commTestPasso++];
    // An entry splits at its first colon: "nothing:TEXT" gives a message, while "0:1" answers OK
    // with presence 1.
    const auto doisPontos = item.find(':');
    const std::string codigo = item.substr(0, doisPontos);
    const std::string resto = doisPontos == std::string::npos ? "" : item.substr(doisPontos + 1);
    if (codigo == "nothing") {
        if (pszMsg != nullptr && iSize > 0) {
            const std::string texto = Desescapar(resto);
            // A size of 1 leaves room for the NUL only, so the message comes out empty.
            const std::size_t n = std::min<std::size_t>(texto.size(), static_cast<std::size_t>(iSize) - 1);
            std::memcpy(pszMsg, texto.data(), n);
            pszMsg[n] = '\0';
        }
        return Transcrever("PW_iPPCommTest()", NOTHING);
    }
    if (pbPresent)
        *pbPresent = static_cast<std::uint8_t>(Numero(resto));
    return Transcrever("PW_iPPCommTest()", static_cast<std::int16_t>(Numero(codigo)));
}
// Ends the session but keeps the scenario, the ledger and the position in both the transactions
// and the communication-test list.
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_End() {
    CarregarSeNecessario();
    E().iniciada = false;
    E().tentouIniciar = false;
    E().fase = 0;
    return Transcrever("PW_End()", E().end);
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iGetOperationsEx(std::uint8_t, void*, std::int16_t,
                                                               std::int16_t*) {
    return Transcrever("PW_iGetOperationsEx()", INVCALL, "not simulated");
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iPPGetPINBlock(std::uint8_t, const char*, std::uint8_t,
                                                             std::uint8_t, std::int16_t, const char*, char*) {
    return Transcrever("PW_iPPGetPINBlock()", INVCALL, "not simulated");
}
SIMULADA_EXPORT std::int16_t SIMULADA_CALL PW_iWaitConfirmation() {
    return Transcrever("PW_iWaitConfirmation()", INVCALL, "not simulated");
}
#endif
