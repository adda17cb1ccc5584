// Writes to standard output the bytes of the benchmarks' typical receipt as the Epson command set
// sends it on code page 850 with 48 columns: bench/comparar_recibo.sh reads the lines they print
// beside the peers' bytes.

#include "posprinter/OvraPosPrinter.h"
#include "tests/support/ReciboTipico.h"

#include <cstdio>
#include <exception>
#include <string>

int main() {
    try {
        TOvraPosPrinter impressora;
        impressora.SetModelo(ppEscPosEpson);
        impressora.SetPaginaDeCodigo(pc850);
        impressora.SetColunasFonteNormal(testsupport::kColunas);
        impressora.SetPorta("NULL");
        std::string saida;
        impressora.OnEnviarStringDevice = [&saida](const std::string& s, bool& tratado) {
            saida += s;
            tratado = true;
        };
        impressora.Ativar();
        impressora.Imprimir(testsupport::ReciboTipico());
        std::fwrite(saida.data(), 1, saida.size(), stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
