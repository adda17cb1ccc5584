#pragma once

// What the printer component sends for tag text, as the tests, the benchmarks and the receipt tools
// take it: a printer of the model on code page 850 with 48 columns, on a port that keeps the bytes.

#include "posprinter/OvraPosPrinter.h"

#include <functional>
#include <string>

namespace testsupport {

// `antes` runs on the activated printer before the tags (to send what the tags cannot say).
inline std::string BytesImpressos(const std::string& tags, TOvraPosPrinterModelo modelo = ppEscPosEpson,
                                  const std::function<void(TOvraPosPrinter&)>& antes = {}) {
    TOvraPosPrinter p;
    p.SetModelo(modelo);
    p.SetPaginaDeCodigo(pc850);
    p.SetColunasFonteNormal(48);
    p.SetPorta("NULL");
    std::string saida;
    p.OnEnviarStringDevice = [&saida](const std::string& s, bool& tratado) {
        saida += s;
        tratado = true;
    };
    p.Ativar();
    if (antes)
        antes(p);
    p.Imprimir(tags);
    return saida;
}

} // namespace testsupport
