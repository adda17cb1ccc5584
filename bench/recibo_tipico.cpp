// Writes to standard output the bytes of the benchmarks' typical receipt as the Epson command set
// sends it on code page 850 with 48 columns: bench/comparar_recibo.sh reads the lines they print
// beside the peers' bytes.

#include "tests/support/BytesImpressos.h"
#include "tests/support/ReciboTipico.h"

#include <cstdio>
#include <exception>
#include <string>

int main() {
    try {
        const std::string bytes = testsupport::BytesImpressos(testsupport::ReciboTipico());
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
