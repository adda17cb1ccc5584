#pragma once
// The stand-in SiTef library as the tests drive it: a scenario handed over through its extra
// export, the transcript of the calls it received, and the ledger it keeps of the transactions.

#include "tef/sitef/OvraTEFCliSiTefComum.h"
#include "tests/support/StandIn.h"

#include <string>

// Where the build put a variant of the stand-in ("completa", "sem-obrigatoria").
inline std::string PastaCliSiTef(const std::string& variante = "completa") {
    return std::string(QUENDO_SITEF_STANDIN_DIR) + "/" + variante + "/";
}

class CliSiTefSimulada : public testsupport::StandIn {
public:
    explicit CliSiTefSimulada(const std::string& pasta, const std::string& variante = "completa",
                              const std::string& nome = "cenario")
        : StandIn(PastaCliSiTef(variante) + COvraCliSiTefLibNome, "SiTefSim_Cenario", pasta, nome) {}
};
