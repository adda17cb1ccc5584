// Stand-in for the Epson printer library, for tests and demonstrations. It behaves as the program
// expects the real library to, driven by a scenario file (see README.md): results per entry point,
// the status codes and texts the printer reports, and a transcript of every call with its bytes. It
// holds none of the program's logic and links nothing of it.

#include "Exportar.h"
#include "Roteiro.h"
#include "Transcricao.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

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
    roteiro::SaidasDoFabricante saidas;
    std::map<std::string, std::string> textos; // model, serial, slip, micr

    // Run.
    bool carregado = false;
    bool portaAberta = false;
};

Estado& E() {
    static Estado estado;
    return estado;
}

std::int32_t Transcrever(const std::string& chamada, std::int32_t resultado, const std::string& nota = "") {
    return roteiro::Transcrever(E().saidas.arquivoTranscricao, chamada, resultado, nota);
}

std::int32_t Resultado(const std::string& entrada, std::int32_t padrao = SUCESSO) {
    return static_cast<std::int32_t>(E().saidas.Resultado(entrada, padrao));
}

bool LerCenario(const std::string& arquivo) {
    E() = Estado();
    E().carregado = true;
    Estado& e = E();
    auto entrada = [&](const roteiro::Entrada& en) {
        if (e.saidas.Ler(en))
            return;
        if (en.chave == "model" || en.chave == "serial" || en.chave == "slip" || en.chave == "micr")
            e.textos[en.chave] = Desescapar(en.valor);
    };
    return roteiro::Ler(
        arquivo, [](const std::string&) {}, entrada);
}

void CarregarSeNecessario() {
    roteiro::CarregarUmaVez(E().carregado, "INTERFACEEPSONNF_SCENARIO", LerCenario);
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
SIMULADA_EXPORT std::int16_t SIMULADA_CALL EpsonSim_Cenario(const char* arquivo) {
    return arquivo != nullptr && LerCenario(arquivo) ? 0 : -1;
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL IniciaPorta(const char* porta) {
    CarregarSeNecessario();
    const std::int32_t r = Resultado("IniciaPorta");
    if (r == SUCESSO)
        E().portaAberta = true;
    return Transcrever("IniciaPorta(" + ParaTranscricao(porta) + ")", r);
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL FechaPorta() {
    CarregarSeNecessario();
    E().portaAberta = false;
    return Transcrever("FechaPorta()", Resultado("FechaPorta"));
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL ComandoTX(const char* comando, std::int32_t tamanho) {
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
    e.saidas.Receber(comando, static_cast<std::size_t>(tamanho));
    return Transcrever(chamada, r);
}

// The printer's status: what the scenario's "result.Le_Status" says, 1 when it says nothing.
SIMULADA_EXPORT std::int32_t SIMULADA_CALL Le_Status() {
    return LerStatus("Le_Status", SUCESSO);
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL Le_Status_Gaveta() {
    return LerStatus("Le_Status_Gaveta", SUCESSO);
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL Le_Status_Slip(char* status) {
    return LerTexto("Le_Status_Slip", "slip", status, kTamanhoSlip, "111");
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL LeModelo(char* modelo) {
    return LerTexto("LeModelo", "model", modelo, kTamanhoTexto, "TM-T20");
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL LeNumeroSerie(char* serie) {
    return LerTexto("LeNumeroSerie", "serial", serie, kTamanhoTexto, "");
}

#ifndef EPSONNF_SEM_LEMICR
SIMULADA_EXPORT std::int32_t SIMULADA_CALL LeMICR(char* micr) {
    return LerTexto("LeMICR", "micr", micr, kTamanhoTexto, "");
}
#endif
