#pragma once
// The stand-in PayGo Web library as the tests drive it: a scenario handed over through its extra
// export, and the transcript of the calls it received.

#include "tef/paygoweb/OvraTEFPayGoWebComum.h"
#include "tests/support/StandIn.h"

#include <string>

// Where the build put a variant of the stand-in ("completa", "sem-opcionais", "sem-obrigatoria").
inline std::string PastaBiblioteca(const std::string& variante = "completa") {
    return std::string(QUENDO_PGWEB_STANDIN_DIR) + "/" + variante + "/";
}

class PGWebSimulada : public testsupport::StandIn {
public:
    explicit PGWebSimulada(const std::string& pasta, const std::string& variante = "completa",
                           const std::string& nome = "cenario")
        : StandIn(PastaBiblioteca(variante) + COvraPGWebLibNome, "PWSim_Cenario", pasta, nome) {}
};
