// Any bytes as what a printer answers, through every model's status and identification readers on
// the hook port. Each request a reader sends takes the next answer from the input: a length byte,
// then that many bytes (silence once the input runs out). Nothing may read out of bounds or crash;
// the status reader never lets an error out; the identification is lines of key "=" value with
// nothing unreadable in them, whatever the printer said.

#include "platform/Clock.h"
#include "posprinter/OvraPosPrinter.h"
#include "tests/posprinter/GanchoDeTeste.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#define Exigir(condicao) ((condicao) ? (void)0 : Falhar(#condicao, __LINE__))

namespace {

[[noreturn]] void Falhar(const char* condicao, int linha) {
    std::fprintf(stderr, "fuzz_posprinter_respostas.cpp:%d: falhou: %s\n", linha, condicao);
    std::abort();
}

// Time passes only when someone waits, so a silent printer costs no real time.
class RelogioDeTeste : public platform::Clock {
public:
    RelogioDeTeste() { platform::SetCurrentClock(this); }
    ~RelogioDeTeste() override { platform::SetCurrentClock(nullptr); }
    RelogioDeTeste(const RelogioDeTeste&) = delete;
    RelogioDeTeste& operator=(const RelogioDeTeste&) = delete;
    platform::TDateTime Agora() override { return platform::TDateTime(45000.5); }
    std::uint64_t Ticks() override { return fTicks; }
    void Dormir(std::uint32_t ms) override { fTicks += ms; }

private:
    std::uint64_t fTicks = 0;
};

struct Respostas {
    const std::uint8_t* dados;
    std::size_t resta;

    std::string Proxima() {
        if (resta == 0)
            return {};
        std::size_t n = dados[0];
        ++dados;
        --resta;
        if (n > resta)
            n = resta;
        std::string r(reinterpret_cast<const char*>(dados), n);
        dados += n;
        resta -= n;
        return r;
    }
};

bool LinhasDeChaveEValor(const std::string& info) {
    std::size_t pos = 0;
    while (pos < info.size()) {
        std::size_t fim = info.find("\r\n", pos);
        if (fim == std::string::npos)
            return false;
        std::size_t igual = info.find('=', pos);
        if (igual == std::string::npos || igual == pos || igual + 1 >= fim)
            return false;
        for (std::size_t i = pos; i < fim; ++i) {
            auto b = static_cast<unsigned char>(info[i]);
            if (b < 32 || b == 127)
                return false;
        }
        pos = fim + 2;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho < 1)
        return 0;
    RelogioDeTeste relogio;
    const auto modelo = static_cast<TOvraPosPrinterModelo>(dados[0] % ppExterno);
    Respostas fila{dados + 1, tamanho - 1};
    std::string pendente;

    testeimpressora::TGanchoDeTeste::Ligar({modelo, [&](const std::string&) { pendente = fila.Proxima(); },
                                            [&](int n) {
                                                std::string lido = pendente.substr(
                                                    0, static_cast<std::size_t>(n > 0 ? n : 1));
                                                pendente.erase(0, lido.size());
                                                return lido;
                                            }});
    TOvraPosPrinter p;
    p.SetModelo(modelo);
    p.SetPorta("DLL:GANCHO");

    TOvraPosPrinterStatus status = p.LerStatusImpressora(2);
    Exigir(!status.Contem(stApenasEscrita));
    Exigir(!p.Ativo());
    std::string info;
    try {
        info = p.LerInfoImpressora();
    } catch (const std::exception&) {
        // A device error during identification is the caller's to see.
        info.clear();
    }
    Exigir(LinhasDeChaveEValor(info));
    Exigir(!p.Ativo());
    return 0;
}
