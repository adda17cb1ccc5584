// Stand-in for the SiTef client library, for tests and demonstrations. It behaves as the program
// expects the real library to, driven by a scenario file (see README.md); it holds none of the
// program's logic and links nothing of it. Reading the scenario, the transcript and the ledger's
// file are shared with the other stand-ins; this file says what its own keys, calls and ledger
// fields mean.

#include "Exportar.h"
#include "Livro.h"
#include "Roteiro.h"
#include "Transcricao.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using roteiro::Aparar;
using roteiro::Desescapar;
using roteiro::Numero;
using roteiro::ParaTranscricao;

// Result codes this library answers with.
constexpr std::int32_t OK = 0;
// CONTINUA is the result that keeps the dialogue going. IniciaFuncaoSiTefInterativo opens a
// function only when the scenario's start result equals it, and ContinuaFuncaoSiTefInterativo
// answers it with each command it delivers.
constexpr std::int32_t CONTINUA = 10000;
constexpr std::int32_t NAO_INICIALIZADO = -1;
constexpr std::int32_t CANCELADA_OPERADOR = -2;
constexpr std::int32_t SEM_FUNCAO = -9;
constexpr std::int32_t ITERATIVO_PENDENTE = -12;
constexpr std::int32_t PARAMETRO_INVALIDO = -20;
constexpr std::int32_t DADOS_INVALIDOS = -41;

// One command that ContinuaFuncaoSiTefInterativo delivers, read from a scenario "cmd" line. The
// four numbers go to the caller's output pointers and the text to its buffer.
struct Comando {
    std::int16_t comando = 0;
    std::int32_t tipoCampo = 0;
    std::int16_t minimo = 0, maximo = 0;
    std::string texto;
    // Set only by an "answer" entry that follows the command. Without one, any reply is accepted,
    // the empty one included.
    bool temResposta = false;
    std::string resposta; // the answer the caller must send back
};

// A scripted function. The functions are used in file order, one per start call, and copied into
// Estado::atual, so a run never changes the scenario's own list.
struct Funcao {
    // Any start result other than CONTINUA ends the function at the start call itself. Encerrar is
    // not reached then, so no ledger line is written.
    std::int32_t inicia = CONTINUA;
    std::map<std::string, std::string> esperado; // start argument by name
    std::vector<Comando> comandos;
    // fim is answered when the commands run out. cancelada is answered when the caller sends -1 to
    // a step.
    std::int32_t fim = OK;
    std::int32_t cancelada = CANCELADA_OPERADOR;
    bool pendente = true; // ending with 0 leaves a transaction to finalise
};

// One line of the ledger: state|document|function|amount|finalisations.
struct Lancamento {
    char estado = 'P'; // P pending, C confirmed, D undone
    std::string documento, funcao, valor;
    // Counts every FinalizaFuncaoSiTefInterativo that names this document, including the ones
    // refused because the line was no longer pending.
    int finalizacoes = 0;
};

// The whole library state lives in one Estado. LerCenario fills the scenario part, and each
// exported call reads and changes the run part.
struct Estado {
    // Scenario.
    std::int32_t configura = OK;
    std::map<std::string, std::string> esperadoConfigura;
    std::int32_t pinpad = OK;
    std::int32_t dadoPinPadCodigo = OK;
    std::string dadoPinPadValor;
    // These defaults apply when the scenario leaves out the PIN pad keys: presence answers 1, and
    // message and data answer OK with an empty value.
    std::int32_t presencaPinPad = 1;
    std::string arquivoLedger, arquivoTranscricao;
    std::vector<Funcao> funcoes;

    // Run.
    bool carregado = false;
    bool configurada = false;
    // Index of the next scripted function. Once it is past the end, a start takes a default
    // Funcao: it starts, has no commands, and so ends with OK on its first step, leaving a pending
    // ledger line.
    std::size_t proximaFuncao = 0;
    bool emFuncao = false;
    Funcao atual;
    std::string documento, valor, codigo;
    std::size_t proximo = 0; // next command to deliver
    // A value of -1 means nothing has been delivered yet, so the first step checks no answer. Any
    // other value indexes atual.comandos.
    long entregue = -1;      // the command delivered last, waiting for its answer
    std::vector<Lancamento> ledger;
};

// A function-local static, so the state is built on first use and every export works on the same
// one.
Estado& E() {
    static Estado estado;
    return estado;
}

// Writes the call, its result and a note to the transcript file the scenario names. The exports
// return whatever this gives back.
std::int32_t Transcrever(const std::string& chamada, std::int32_t resultado, const std::string& nota = "") {
    return roteiro::Transcrever(E().arquivoTranscricao, chamada, resultado, nota);
}

// Rewrites the whole ledger file from memory after each change, with the finalisation count as the
// fourth field.
void GravarLedger() {
    std::vector<roteiro::Lancamento> livro;
    for (const auto& l : E().ledger)
        livro.push_back({l.estado, {l.documento, l.funcao, l.valor, std::to_string(l.finalizacoes)}});
    roteiro::GravarLivro(E().arquivoLedger, livro);
}

// Replaces the in-memory ledger with the file's lines, so a scenario that names an existing ledger
// carries on with the transactions already pending or finalised in it.
void LerLedger() {
    E().ledger.clear();
    for (const auto& l : roteiro::LerLivro(E().arquivoLedger))
        E().ledger.push_back(
            {l.estado, l.Campo(0), l.Campo(1), l.Campo(2), static_cast<int>(Numero(l.Campo(3)))});
}

// "command|field type|minimum|maximum|text"; the text is the rest of the line, '|' and all.
Comando LerComando(const std::string& valor) {
    // Example: "21|0|1|2|A;B|C" gives command 21, field type 0, minimum 1, maximum 2 and the text
    // "A;B|C", with its bar kept.
    Comando c;
    std::vector<std::string> partes;
    std::size_t inicio = 0;
    for (int i = 0; i < 4; ++i) {
        const auto barra = valor.find('|', inicio);
        // With fewer than four bars, the rest of the line becomes the last field and inicio moves
        // to the end, so the text stays empty. For example, "22|0" yields only two fields.
        if (barra == std::string::npos) {
            partes.push_back(valor.substr(inicio));
            inicio = valor.size();
            break;
        }
        partes.push_back(valor.substr(inicio, barra - inicio));
        inicio = barra + 1;
    }
    // Pads the missing fields with empty strings, which Numero then parses like any other field.
    partes.resize(4);
    c.comando = static_cast<std::int16_t>(Numero(partes[0]));
    c.tipoCampo = static_cast<std::int32_t>(Numero(partes[1]));
    c.minimo = static_cast<std::int16_t>(Numero(partes[2]));
    c.maximo = static_cast<std::int16_t>(Numero(partes[3]));
    // Only the text after the fourth bar is unescaped. "21|0|1|2|" leaves inicio at the end and
    // gives an empty text.
    c.texto = inicio < valor.size() ? Desescapar(valor.substr(inicio)) : std::string();
    return c;
}

bool LerCenario(const std::string& arquivo) {
    // A new scenario does not undo the configuration: a test may change it between two calls.
    const bool configurada = E().configurada;
    // Everything else is reset, the function cursor and any open function included, so a function
    // in progress is dropped.
    E() = Estado();
    E().carregado = true;
    E().configurada = configurada;
    Estado& e = E();
    // f points at the current "function" section. It is always reassigned to the vector's back
    // right after emplace_back, so an earlier pointer is never used.
    Funcao* f = nullptr;
    auto secao = [&](const std::string& nome) {
        if (nome == "function") {
            e.funcoes.emplace_back();
            f = &e.funcoes.back();
        }
    };
    auto entrada = [&](const roteiro::Entrada& en) {
        const std::string& valor = en.valor;
        // Global keys count only before the first function section. After it they reach the
        // function branch and, matching nothing there, are ignored.
        if (f == nullptr) {
            if (en.chave == "configure")
                e.configura = static_cast<std::int32_t>(Numero(valor));
            else if (en.raiz == "configexpect")
                e.esperadoConfigura[en.resto] = Desescapar(valor);
            else if (en.chave == "pinpadmessage")
                e.pinpad = static_cast<std::int32_t>(Numero(valor));
            else if (en.chave == "pinpadpresent")
                e.presencaPinPad = static_cast<std::int32_t>(Numero(valor));
            else if (en.chave == "pinpaddata") {
                // "pinpaddata" is "code|value". Without a bar the whole text is the code and the
                // value is empty.
                const auto barra = valor.find('|');
                e.dadoPinPadCodigo = static_cast<std::int32_t>(Numero(valor.substr(0, barra)));
                e.dadoPinPadValor = barra == std::string::npos ? "" : Desescapar(valor.substr(barra + 1));
            } else if (en.chave == "ledger")
                e.arquivoLedger = valor;
            else if (en.chave == "transcript")
                e.arquivoTranscricao = valor;
            return;
        }
        if (en.chave == "start")
            f->inicia = static_cast<std::int32_t>(Numero(valor));
        else if (en.raiz == "expect")
            f->esperado[en.resto] = Desescapar(valor);
        else if (en.chave == "cmd")
            f->comandos.push_back(LerComando(valor));
        else if (en.chave == "repeat" && !f->comandos.empty()) {
            // The last command again, as a library that polls the PIN pad repeats its wait.
            const Comando c = f->comandos.back();
            // Numero(valor) is the total number of copies, the original included. "repeat 3"
            // leaves three in a row, and 1 or less adds none.
            for (long i = 1; i < Numero(valor); ++i)
                f->comandos.push_back(c);
        } else if (en.chave == "answer" && !f->comandos.empty()) {
            // An answer belongs to the last command read. An answer that comes before any "cmd" is
            // ignored.
            f->comandos.back().temResposta = true;
            f->comandos.back().resposta = Desescapar(valor);
        } else if (en.chave == "end")
            f->fim = static_cast<std::int32_t>(Numero(valor));
        else if (en.chave == "cancel")
            f->cancelada = static_cast<std::int32_t>(Numero(valor));
        else if (en.chave == "pending")
            f->pendente = Numero(valor) != 0;
    };
    // An unreadable file returns false, but the state has already been reset and carregado set.
    if (!roteiro::Ler(arquivo, secao, entrada))
        return false;
    // The ledger is read only after the whole file, so the "ledger" key may come anywhere before
    // the first function.
    if (!e.arquivoLedger.empty())
        LerLedger();
    return true;
}

void CarregarSeNecessario() {
    // Every simulated export calls this first. The carregado flag, which LerCenario sets, keeps a
    // scenario loaded through SiTefSim_Cenario from being read over.
    roteiro::CarregarUmaVez(E().carregado, "CLISITEF_SCENARIO", LerCenario);
}

std::string Texto(const char* s) {
    // A null pointer becomes an empty string, so the comparisons and the ledger never handle null.
    return s ? s : "";
}

// The argument that does not match what the scenario expects, or empty.
std::string Divergente(const std::map<std::string, std::string>& esperado,
                       const std::map<std::string, std::string>& recebido) {
    // Only the expected names are checked, in the map's key order, and the first mismatch is
    // returned. Extra received arguments are ignored, and an empty expectation accepts any call.
    for (const auto& [nome, valor] : esperado) {
        const auto it = recebido.find(nome);
        if (it == recebido.end() || it->second != valor)
            return nome;
    }
    return {};
}

// Closes the open function. Only an OK result on a pending function adds a 'P' line, keyed by the
// document given at the start, which FinalizaFuncaoSiTefInterativo later settles.
std::int32_t Encerrar(const std::string& chamada, std::int32_t codigo, const std::string& nota = "") {
    Estado& e = E();
    e.emFuncao = false;
    if (codigo == OK && e.atual.pendente) {
        e.ledger.push_back({'P', e.documento, e.codigo, e.valor, 0});
        GravarLedger();
    }
    return Transcrever(chamada, codigo, nota);
}

} // namespace

// Extra export for the tests: reads a scenario and starts everything afresh except the
// configuration. 0 when the file was read; 16 bits, as every stand-in's scenario export answers.
SIMULADA_EXPORT std::int16_t SIMULADA_CALL SiTefSim_Cenario(const char* arquivo) {
    // Answers -1 for a null name or an unreadable file.
    return arquivo != nullptr && LerCenario(arquivo) ? 0 : -1;
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL ConfiguraIntSiTefInterativoEx(const char* pEnderecoIP,
                                                                         const char* pCodigoLoja,
                                                                         const char* pNumeroTerminal,
                                                                         std::int16_t ConfiguraResultado,
                                                                         const char* pParametrosAdicionais) {
    CarregarSeNecessario();
    Estado& e = E();
    const std::string chamada = "ConfiguraIntSiTefInterativoEx(" + ParaTranscricao(pEnderecoIP) + ", " +
                                ParaTranscricao(pCodigoLoja) + ", " + ParaTranscricao(pNumeroTerminal) +
                                ", " + std::to_string(ConfiguraResultado) + ", " +
                                ParaTranscricao(pParametrosAdicionais) + ")";
    const std::string divergente =
        Divergente(e.esperadoConfigura, {{"address", Texto(pEnderecoIP)},
                                         {"store", Texto(pCodigoLoja)},
                                         {"terminal", Texto(pNumeroTerminal)},
                                         {"params", Texto(pParametrosAdicionais)}});
    // A mismatch answers 11 without touching configurada, so an earlier successful configuration
    // stays in force.
    if (!divergente.empty())
        return Transcrever(chamada, 11, "unexpected " + divergente);
    // configurada follows the scripted result. After a failing "configure", the calls that check
    // it answer NAO_INICIALIZADO.
    e.configurada = e.configura == OK;
    return Transcrever(chamada, e.configura);
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL IniciaFuncaoSiTefInterativo(
    std::int32_t Modalidade, const char* pValor, const char* pNumeroCuponFiscal, const char* pDataFiscal,
    const char* pHorario, const char* pOperador, const char* pParamAdic) {
    CarregarSeNecessario();
    Estado& e = E();
    const std::string chamada = "IniciaFuncaoSiTefInterativo(" + std::to_string(Modalidade) + ", " +
                                ParaTranscricao(pValor) + ", " + ParaTranscricao(pNumeroCuponFiscal) + ", " +
                                ParaTranscricao(pDataFiscal) + ", " + ParaTranscricao(pHorario) + ", " +
                                ParaTranscricao(pOperador) + ", " + ParaTranscricao(pParamAdic) + ")";
    if (!e.configurada)
        return Transcrever(chamada, NAO_INICIALIZADO, "misuse: not configured");
    if (e.emFuncao)
        return Transcrever(chamada, ITERATIVO_PENDENTE, "misuse: a function is open");
    // The next function is taken before the arguments are checked, so a rejected start still uses
    // up its scripted function.
    e.atual = e.proximaFuncao < e.funcoes.size() ? e.funcoes[e.proximaFuncao++] : Funcao();
    const std::string divergente = Divergente(e.atual.esperado, {{"function", std::to_string(Modalidade)},
                                                                 {"amount", Texto(pValor)},
                                                                 {"document", Texto(pNumeroCuponFiscal)},
                                                                 {"date", Texto(pDataFiscal)},
                                                                 {"time", Texto(pHorario)},
                                                                 {"operator", Texto(pOperador)},
                                                                 {"params", Texto(pParamAdic)}});
    // On a mismatch, emFuncao stays false and documento, valor and codigo keep their previous
    // values.
    if (!divergente.empty())
        return Transcrever(chamada, PARAMETRO_INVALIDO, "unexpected " + divergente);
    e.documento = Texto(pNumeroCuponFiscal);
    e.valor = Texto(pValor);
    e.codigo = std::to_string(Modalidade);
    e.proximo = 0;
    e.entregue = -1;
    if (e.atual.inicia != CONTINUA)
        return Transcrever(chamada, e.atual.inicia);
    e.emFuncao = true;
    return Transcrever(chamada, CONTINUA);
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL ContinuaFuncaoSiTefInterativo(
    std::int16_t* pProximoComando, std::int32_t* pTipoCampo, std::int16_t* pTamanhoMinimo,
    std::int16_t* pTamanhoMaximo, char* pBuffer, std::int32_t TamMaxBuffer, std::int32_t ContinuaNavegacao) {
    CarregarSeNecessario();
    Estado& e = E();
    // The caller's answer to the last command, bounded by the size it declared.
    std::string resposta;
    // strnlen bounds the read to the declared size, so the answer needs no NUL inside it.
    if (pBuffer != nullptr && TamMaxBuffer > 0)
        resposta.assign(pBuffer, strnlen(pBuffer, static_cast<std::size_t>(TamMaxBuffer)));
    const std::string chamada = "ContinuaFuncaoSiTefInterativo(" + std::to_string(ContinuaNavegacao) + ", " +
                                ParaTranscricao(resposta.c_str()) + ")";
    if (!e.configurada)
        return Transcrever(chamada, NAO_INICIALIZADO, "misuse: not configured");
    if (!e.emFuncao)
        return Transcrever(chamada, SEM_FUNCAO, "misuse: no function");
    // Missing outputs end the open function with PARAMETRO_INVALIDO, through Encerrar.
    if (pProximoComando == nullptr || pTipoCampo == nullptr || pTamanhoMinimo == nullptr ||
        pTamanhoMaximo == nullptr || pBuffer == nullptr || TamMaxBuffer <= 0)
        return Encerrar(chamada, PARAMETRO_INVALIDO, "misuse: missing output");

    // -1 ends the function with the scenario's cancel result. A ledger line is written only if
    // that result is OK and the function is pending.
    if (ContinuaNavegacao == -1)
        return Encerrar(chamada, e.atual.cancelada, "cancelled");
    // Going back skips the answer check. After command 3 was delivered, proximo becomes 2 and
    // command 2 is delivered again; after command 0 it stays 0.
    if (ContinuaNavegacao == 1) {
        // Back: the command before the one just delivered comes again.
        e.proximo = e.entregue > 0 ? static_cast<std::size_t>(e.entregue - 1) : 0;
    } else if (e.entregue >= 0) {
        // Any other navigation value compares the reply to the last command with its scripted
        // answer, and a difference ends the function with DADOS_INVALIDOS.
        const Comando& anterior = e.atual.comandos[static_cast<std::size_t>(e.entregue)];
        if (anterior.temResposta && anterior.resposta != resposta)
            return Encerrar(chamada, DADOS_INVALIDOS, "unexpected answer");
    }
    // The call after the last command checks that command's answer first, then ends with the
    // scripted fim.
    if (e.proximo >= e.atual.comandos.size())
        return Encerrar(chamada, e.atual.fim);

    const Comando& c = e.atual.comandos[e.proximo];
    // The index is recorded before proximo advances, so both going back and the answer check refer
    // to this command.
    e.entregue = static_cast<long>(e.proximo++);
    *pProximoComando = c.comando;
    *pTipoCampo = c.tipoCampo;
    *pTamanhoMinimo = c.minimo;
    *pTamanhoMaximo = c.maximo;
    // One byte is kept for the NUL, and the check above guarantees TamMaxBuffer is at least 1.
    // With a 5-byte buffer, "ABCDEFG" arrives as "ABCD".
    const std::size_t n = std::min(c.texto.size(), static_cast<std::size_t>(TamMaxBuffer) - 1);
    std::memcpy(pBuffer, c.texto.data(), n);
    pBuffer[n] = '\0';
    return Transcrever(chamada, CONTINUA,
                       "cmd " + std::to_string(c.comando) + " " + std::to_string(c.tipoCampo));
}

SIMULADA_EXPORT void SIMULADA_CALL FinalizaFuncaoSiTefInterativo(std::int16_t pConfirma,
                                                                 const char* pNumeroCuponFiscal,
                                                                 const char* pDataFiscal,
                                                                 const char* pHorario,
                                                                 const char* pParamAdic) {
    CarregarSeNecessario();
    Estado& e = E();
    const std::string chamada = "FinalizaFuncaoSiTefInterativo(" + std::to_string(pConfirma) + ", " +
                                ParaTranscricao(pNumeroCuponFiscal) + ", " + ParaTranscricao(pDataFiscal) +
                                ", " + ParaTranscricao(pHorario) + ", " + ParaTranscricao(pParamAdic) + ")";
    // Only the configuration is checked. Finalising needs no open function and gets no scripted
    // result.
    if (!e.configurada) {
        Transcrever(chamada, NAO_INICIALIZADO, "misuse: not configured");
        return;
    }
    // A function still open is closed by its finalisation.
    e.emFuncao = false;
    // Lines are matched by document number alone, so every line with that document is counted,
    // whatever its function or amount.
    const std::string documento = Texto(pNumeroCuponFiscal);
    bool pendente = false, conhecido = false;
    for (auto& l : e.ledger) {
        if (l.documento != documento)
            continue;
        conhecido = true;
        ++l.finalizacoes;
        // Only a pending line changes state: pConfirma 1 confirms it, and any other value undoes
        // it.
        if (l.estado == 'P') {
            l.estado = pConfirma == 1 ? 'C' : 'D';
            pendente = true;
        }
    }
    // The file is rewritten only when the document was found.
    if (conhecido)
        GravarLedger();
    // The result is always OK. The note says confirmed or undone if some line was pending, refused
    // if every matching line was already finalised, and unknown document otherwise.
    Transcrever(chamada, OK,
                pendente    ? (pConfirma == 1 ? "confirmed" : "undone")
                : conhecido ? "refused: already finalised"
                            : "unknown document");
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL EscreveMensagemPermanentePinPad(const char* Mensagem) {
    CarregarSeNecessario();
    const std::string chamada = "EscreveMensagemPermanentePinPad(" + ParaTranscricao(Mensagem) + ")";
    if (!E().configurada)
        return Transcrever(chamada, NAO_INICIALIZADO, "misuse: not configured");
    // Answers the "pinpadmessage" result. The message itself is only written to the transcript.
    return Transcrever(chamada, E().pinpad);
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL ObtemDadoPinPadDiretoEx(const char* ChaveAcesso,
                                                                   const char* Identificador,
                                                                   const char* Entrada, char* Saida) {
    CarregarSeNecessario();
    const std::string chamada = "ObtemDadoPinPadDiretoEx(" + ParaTranscricao(ChaveAcesso) + ", " +
                                ParaTranscricao(Identificador) + ", " + ParaTranscricao(Entrada) + ")";
    if (!E().configurada)
        return Transcrever(chamada, NAO_INICIALIZADO, "misuse: not configured");
    // Saida is written only for an OK code and a non-null pointer. Any other code leaves it
    // untouched.
    if (E().dadoPinPadCodigo == OK && Saida != nullptr) {
        // The output area holds 23 bytes, its NUL included.
        const std::string valor = E().dadoPinPadValor.substr(0, 22);
        // Copies at most 22 characters plus their NUL, so a 30-character scenario value arrives
        // cut to its first 22.
        std::memcpy(Saida, valor.c_str(), valor.size() + 1);
    }
    return Transcrever(chamada, E().dadoPinPadCodigo);
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL VerificaPresencaPinPad() {
    CarregarSeNecessario();
    // Unlike the other simulated calls, this one answers the scripted presence without the
    // configuration check.
    return Transcrever("VerificaPresencaPinPad()", E().presencaPinPad);
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL ObtemQuantidadeTransacoesPendentes(const char*, const char*) {
    // The entry points from here on skip both loading the scenario and the configuration check;
    // each one only writes its call to the transcript with -8.
    return Transcrever("ObtemQuantidadeTransacoesPendentes()", -8, "not simulated");
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL EnviaRecebeSiTefDireto(std::int16_t, std::int16_t, std::int16_t,
                                                                  const char*, std::int16_t, char*,
                                                                  std::int16_t, std::int16_t*, std::int16_t,
                                                                  const char*, const char*, const char*,
                                                                  const char*, std::int16_t) {
    return Transcrever("EnviaRecebeSiTefDireto()", -8, "not simulated");
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL LeDigitoPinPad(const char*, char*) {
    return Transcrever("LeDigitoPinPad()", -8, "not simulated");
}

#ifndef SITEF_SEM_OBRIGATORIA
// Exported only when SITEF_SEM_OBRIGATORIA is not defined.
SIMULADA_EXPORT std::int32_t SIMULADA_CALL ValidaCampoCodigoEmBarras(const char*, std::int16_t*) {
    return Transcrever("ValidaCampoCodigoEmBarras()", -8, "not simulated");
}
#endif
