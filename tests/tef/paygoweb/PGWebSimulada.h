#pragma once
// The stand-in PayGo Web library as the tests drive it: a scenario handed over through its extra
// export, and the transcript of the calls it received.

#include "tef/paygoweb/OvraTEFPayGoWebComum.h"
#include "tests/support/StandIn.h"

#include <cstdint>
#include <string>

// Where the build put a variant of the stand-in ("completa", "sem-opcionais", "sem-obrigatoria").
inline std::string PastaBiblioteca(const std::string& variante = "completa") {
    return std::string(QUENDO_PGWEB_STANDIN_DIR) + "/" + variante + "/";
}

// Lines of the stand-in's transcript with the library's codes given by their names: the parameter
// added ("PW_iAddParam(21, Quendo) = 0") and the start of a transaction ("PW_iNewTransac(33)", to
// which a whole line adds its result).
inline std::string AddParam(std::uint16_t info, const std::string& valor) {
    return "PW_iAddParam(" + std::to_string(info) + ", " + valor + ") = 0";
}
inline std::string NewTransac(std::uint8_t operacao) {
    return "PW_iNewTransac(" + std::to_string(operacao) + ")";
}

class PGWebSimulada : public testsupport::StandIn {
public:
    explicit PGWebSimulada(const std::string& pasta, const std::string& variante = "completa",
                           const std::string& nome = "cenario")
        : StandIn(PastaBiblioteca(variante) + COvraPGWebLibNome, "PWSim_Cenario", pasta, nome) {}
};
