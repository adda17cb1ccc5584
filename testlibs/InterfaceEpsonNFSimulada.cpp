// Stand-in for the Epson printer library, for tests and demonstrations. It behaves as the program
// expects the real library to, driven by a scenario file (see README.md): results per entry point,
// the status codes and texts the printer reports, and a transcript of every call with its bytes. It
// holds none of the program's logic and links nothing of it.

#include "Roteiro.h"
#include "Transcricao.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#if defined(_WIN32) && !defined(_WIN64)
#define EPSONNF_CALL __stdcall
#else
#define EPSONNF_CALL
#endif

#ifdef _WIN32
#define EPSONNF_EXPORT extern "C" __declspec(dllexport)
#else
#define EPSONNF_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using roteiro::Desescapar;
using roteiro::ParaTranscricao;

// This library answers 1 for success and 0 for failure; the status readers answer the status.
constexpr std::int32_t SUCESSO = 1;
constexpr std::int32_t FALHA = 0;

// The caller's buffers, as the library's documentation fixes them.
constexpr std::size_t kTamanhoTexto = 32;
constexpr std::size_t kTamanhoSlip = 4;

struct Estado {
    // Scenario.
    std::string arquivoTranscricao, arquivoRecebido;
    std::map<std::string, roteiro::Sequencia> resultados; // by entry point
    std::map<std::string, std::string> textos;            // model, serial, slip, micr

    // Run.
    bool carregado = false;
    bool portaAberta = false;
};

Estado& E() {
    static Estado estado;
    return estado;
}

std::int32_t Transcrever(const std::string& chamada, std::int32_t resultado, const std::string& nota = "") {
    return roteiro::Transcrever(E().arquivoTranscricao, chamada, resultado, nota);
}

std::int32_t Resultado(const std::string& entrada, std::int32_t padrao = SUCESSO) {
    auto it = E().resultados.find(entrada);
    return it == E().resultados.end() ? padrao : static_cast<std::int32_t>(it->second.Proximo(padrao));
}

bool LerCenario(const std::string& arquivo) {
    E() = Estado();
    E().carregado = true;
    Estado& e = E();
    auto entrada = [&](const roteiro::Entrada& en) {
        if (en.chave == "transcript")
            e.arquivoTranscricao = en.valor;
        else if (en.chave == "received")
            e.arquivoRecebido = en.valor;
        else if (en.raiz == "result")
            e.resultados[en.resto] = roteiro::Sequencia(en.valor);
        else if (en.chave == "model" || en.chave == "serial" || en.chave == "slip" || en.chave == "micr")
            e.textos[en.chave] = Desescapar(en.valor);
    };
    return roteiro::Ler(
        arquivo, [](const std::string&) {}, entrada);
}

void CarregarSeNecessario() {
    if (E().carregado)
        return;
    E().carregado = true;
    if (const char* arquivo = std::getenv("INTERFACEEPSONNF_SCENARIO"))
        LerCenario(arquivo);
}

// A text reader: on success the text goes into the caller's buffer of `tamanho` characters, with
// its NUL only when there is room for it (a text as long as the buffer fills it).
std::int32_t LerTexto(const char* entrada, const std::string& chave, char* buffer, std::size_t tamanho,
                      const std::string& padrao) {
    CarregarSeNecessario();
    const std::string chamada = std::string(entrada) + "()";
    if (buffer == nullptr)
        return Transcrever(chamada, FALHA, "misuse: no buffer");
    if (!E().portaAberta)
        return Transcrever(chamada, FALHA, "misuse: port not open");
    const std::int32_t r = Resultado(entrada);
    if (r != SUCESSO)
        return Transcrever(chamada, r);
    const auto it = E().textos.find(chave);
    const std::string texto = (it == E().textos.end() ? padrao : it->second).substr(0, tamanho);
    std::copy(texto.begin(), texto.end(), buffer);
    if (texto.size() < tamanho)
        buffer[texto.size()] = '\0';
    return Transcrever(chamada, r, ParaTranscricao(texto.data(), texto.size()));
}

std::int32_t LerStatus(const char* entrada, std::int32_t padrao) {
    CarregarSeNecessario();
    const std::string chamada = std::string(entrada) + "()";
    if (!E().portaAberta)
        return Transcrever(chamada, FALHA, "misuse: port not open");
    return Transcrever(chamada, Resultado(entrada, padrao));
}

} // namespace

// Extra export for the tests: reads a scenario and starts everything afresh. 0 when the file was
// read; 16 bits, as every stand-in's scenario export answers.
EPSONNF_EXPORT std::int16_t EPSONNF_CALL EpsonSim_Cenario(const char* arquivo) {
    return arquivo != nullptr && LerCenario(arquivo) ? 0 : -1;
}

EPSONNF_EXPORT std::int32_t EPSONNF_CALL IniciaPorta(const char* porta) {
    CarregarSeNecessario();
    const std::int32_t r = Resultado("IniciaPorta");
    if (r == SUCESSO)
        E().portaAberta = true;
    return Transcrever("IniciaPorta(" + ParaTranscricao(porta) + ")", r);
}

EPSONNF_EXPORT std::int32_t EPSONNF_CALL FechaPorta() {
    CarregarSeNecessario();
    E().portaAberta = false;
    return Transcrever("FechaPorta()", Resultado("FechaPorta"));
}

EPSONNF_EXPORT std::int32_t EPSONNF_CALL ComandoTX(const char* comando, std::int32_t tamanho) {
    CarregarSeNecessario();
    Estado& e = E();
    const std::string chamada =
        "ComandoTX(" +
        (comando == nullptr ? std::string("(null)")
                            : ParaTranscricao(comando, static_cast<std::size_t>(std::max(tamanho, 0)))) +
        ", " + std::to_string(tamanho) + ")";
    if (comando == nullptr || tamanho < 0)
        return Transcrever(chamada, FALHA, "misuse: no bytes");
    if (!e.portaAberta)
        return Transcrever(chamada, FALHA, "misuse: port not open");
    const std::int32_t r = Resultado("ComandoTX");
    if (r != SUCESSO)
        return Transcrever(chamada, r, "not sent");
    if (!e.arquivoRecebido.empty())
        if (FILE* f = std::fopen(e.arquivoRecebido.c_str(), "ab")) {
            std::fwrite(comando, 1, static_cast<std::size_t>(tamanho), f);
            std::fclose(f);
        }
    return Transcrever(chamada, r);
}

// The printer's status: what the scenario's "result.Le_Status" says, 1 when it says nothing.
EPSONNF_EXPORT std::int32_t EPSONNF_CALL Le_Status() {
    return LerStatus("Le_Status", SUCESSO);
}

EPSONNF_EXPORT std::int32_t EPSONNF_CALL Le_Status_Gaveta() {
    return LerStatus("Le_Status_Gaveta", SUCESSO);
}

EPSONNF_EXPORT std::int32_t EPSONNF_CALL Le_Status_Slip(char* status) {
    return LerTexto("Le_Status_Slip", "slip", status, kTamanhoSlip, "111");
}

EPSONNF_EXPORT std::int32_t EPSONNF_CALL LeModelo(char* modelo) {
    return LerTexto("LeModelo", "model", modelo, kTamanhoTexto, "TM-T20");
}

EPSONNF_EXPORT std::int32_t EPSONNF_CALL LeNumeroSerie(char* serie) {
    return LerTexto("LeNumeroSerie", "serial", serie, kTamanhoTexto, "");
}

#ifndef EPSONNF_SEM_LEMICR
EPSONNF_EXPORT std::int32_t EPSONNF_CALL LeMICR(char* micr) {
    return LerTexto("LeMICR", "micr", micr, kTamanhoTexto, "");
}
#endif
