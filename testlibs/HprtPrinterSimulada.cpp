// Stand-in for the Elgin printer library, for tests and demonstrations. It behaves as the program
// expects the real library to, driven by a scenario file (see README.md): results per entry point,
// the answers the printer gives to the bytes written to it, and a transcript of every call with its
// bytes. It holds none of the program's logic and links nothing of it.

#include "Exportar.h"
#include "Roteiro.h"
#include "Transcricao.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using roteiro::Desescapar;
using roteiro::ParaTranscricao;

// Result codes this library answers with.
constexpr std::int32_t OK = 0;
constexpr std::int32_t HANDLE_INVALIDO = -1;
[[maybe_unused]] constexpr std::int32_t PORTA_FECHADA = -2; // only PrtDirectIO answers it
constexpr std::int32_t PARAMETRO_INVALIDO = -3;
#ifdef HPRT_CRIADOR_FALHA
constexpr std::int32_t SEM_IMPRESSORA = -5;
#endif

// What the printer answers when the bytes written to it hold `pedido`.
struct Resposta {
    std::string pedido, resposta;
};

struct Estado {
    // Scenario. A read's result is "result.PrtDirectIO.read", a write's "result.PrtDirectIO.write".
    roteiro::SaidasDoFabricante saidas;
    std::vector<Resposta> respostas;
    roteiro::Sequencia contagemLida; // the count a read reports, whatever it delivered

    // Run.
    bool carregado = false;
    bool portaAberta = false;
    std::deque<std::string> aLer;
};

// The printer object handed out; only its address matters.
int gImpressora = 0;

Estado& E() {
    static Estado estado;
    return estado;
}

std::int32_t Transcrever(const std::string& chamada, std::int32_t resultado, const std::string& nota = "") {
    return roteiro::Transcrever(E().saidas.arquivoTranscricao, chamada, resultado, nota);
}

std::int32_t Resultado(const std::string& entrada) {
    return static_cast<std::int32_t>(E().saidas.Resultado(entrada, OK));
}

bool LerCenario(const std::string& arquivo) {
    E() = Estado();
    E().carregado = true;
    Estado& e = E();
    auto entrada = [&](const roteiro::Entrada& en) {
        if (e.saidas.Ler(en))
            return;
        if (en.chave == "reply") {
            const auto barra = en.valor.find('|');
            if (barra != std::string::npos)
                e.respostas.push_back(
                    {Desescapar(en.valor.substr(0, barra)), Desescapar(en.valor.substr(barra + 1))});
        } else if (en.chave == "read")
            e.aLer.push_back(Desescapar(en.valor));
        else if (en.chave == "readcount")
            e.contagemLida = roteiro::Sequencia(en.valor);
    };
    return roteiro::Ler(
        arquivo, [](const std::string&) {}, entrada);
}

void CarregarSeNecessario() {
    roteiro::CarregarUmaVez(E().carregado, "HPRTPRINTER_SCENARIO", LerCenario);
}

// A 16-bit text as the transcript shows it: ASCII as it is, anything else as \uXXXX.
std::string TextoLargo(const char16_t* s) {
    if (s == nullptr)
        return "(null)";
    std::string r;
    for (; *s != 0; ++s) {
        if (*s >= 32 && *s < 127 && *s != '\\')
            r += static_cast<char>(*s);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(*s));
            r += buf;
        }
    }
    return r;
}

#ifndef HPRT_SEM_DIRECTIO
void Receber(const std::string& bytes) {
    Estado& e = E();
    e.saidas.Receber(bytes.data(), bytes.size());
    for (const Resposta& r : e.respostas)
        if (bytes.find(r.pedido) != std::string::npos)
            e.aLer.push_back(r.resposta);
}
#endif

} // namespace

// Extra export for the tests: reads a scenario and starts everything afresh. 0 when the file was
// read; 16 bits, as every stand-in's scenario export answers.
SIMULADA_EXPORT std::int16_t SIMULADA_CALL HprtSim_Cenario(const char* arquivo) {
    return arquivo != nullptr && LerCenario(arquivo) ? 0 : -1;
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL PrtPrinterCreatorW(void** printer, const char16_t* model) {
    CarregarSeNecessario();
    const std::string chamada = "PrtPrinterCreatorW(" + TextoLargo(model) + ")";
    if (printer == nullptr)
        return Transcrever(chamada, PARAMETRO_INVALIDO, "misuse: no handle address");
#ifdef HPRT_CRIADOR_FALHA
    *printer = nullptr;
    return Transcrever(chamada, SEM_IMPRESSORA, "variant: the creator always fails");
#else
    const std::int32_t r = Resultado("PrtPrinterCreatorW");
    *printer = r == OK ? &gImpressora : nullptr;
    return Transcrever(chamada, r);
#endif
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL PrtPortOpenW(void* printer, const char16_t* portSetting) {
    CarregarSeNecessario();
    const std::string chamada = "PrtPortOpenW(" + TextoLargo(portSetting) + ")";
    if (printer != &gImpressora)
        return Transcrever(chamada, HANDLE_INVALIDO, "misuse: unknown printer");
    const std::int32_t r = Resultado("PrtPortOpenW");
    if (r == OK)
        E().portaAberta = true;
    return Transcrever(chamada, r);
}

SIMULADA_EXPORT std::int32_t SIMULADA_CALL PrtPortClose(void* printer) {
    CarregarSeNecessario();
    if (printer != &gImpressora)
        return Transcrever("PrtPortClose()", HANDLE_INVALIDO, "misuse: unknown printer");
    E().portaAberta = false;
    return Transcrever("PrtPortClose()", Resultado("PrtPortClose"));
}

#ifndef HPRT_SEM_DIRECTIO
// Writes `writeNum` bytes and then, when given a buffer, reads what the printer has to say into it:
// at most `readNum` bytes, their count in `readedNum`.
SIMULADA_EXPORT std::int32_t SIMULADA_CALL PrtDirectIO(void* printer, const unsigned char* writeData,
                                                       std::uint32_t writeNum, unsigned char* readData,
                                                       std::uint32_t readNum, std::uint32_t* readedNum) {
    CarregarSeNecessario();
    Estado& e = E();
    const bool escreve = writeData != nullptr && writeNum > 0;
    const bool le = readData != nullptr && readNum > 0;
    std::string chamada = "PrtDirectIO(";
    if (escreve)
        chamada += ParaTranscricao(reinterpret_cast<const char*>(writeData), writeNum) + ", " +
                   std::to_string(writeNum);
    else
        chamada += "(null), 0";
    chamada += ", " + std::to_string(readNum) + ")";
    if (printer != &gImpressora)
        return Transcrever(chamada, HANDLE_INVALIDO, "misuse: unknown printer");
    if (!e.portaAberta)
        return Transcrever(chamada, PORTA_FECHADA, "misuse: port not open");
    if (le && readedNum == nullptr)
        return Transcrever(chamada, PARAMETRO_INVALIDO, "misuse: no count address");
    if (escreve) {
        const std::int32_t r = Resultado("PrtDirectIO.write");
        if (r != OK)
            return Transcrever(chamada, r, "not written");
        Receber(std::string(reinterpret_cast<const char*>(writeData), writeNum));
    }
    if (!le)
        return Transcrever(chamada, OK);
    const std::int32_t r = Resultado("PrtDirectIO.read");
    std::string entregue;
    if (r == OK && !e.aLer.empty()) {
        entregue = e.aLer.front().substr(0, readNum);
        e.aLer.front().erase(0, entregue.size());
        if (e.aLer.front().empty())
            e.aLer.pop_front();
    }
    std::copy(entregue.begin(), entregue.end(), readData);
    *readedNum = static_cast<std::uint32_t>(e.contagemLida.Proximo(static_cast<long>(entregue.size())));
    return Transcrever(chamada, r,
                       "read " + std::to_string(*readedNum) + ": " +
                           ParaTranscricao(entregue.data(), entregue.size()));
}
#endif
