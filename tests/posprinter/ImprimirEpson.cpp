// Prints the tag text read from standard input as an Epson printer on code page 850 with 48
// columns would receive it, and writes those bytes to standard output. The independent decoder
// check reads them with a tokenizer this project did not write.

#include "posprinter/OvraPosPrinter.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <string>

int main() {
    try {
        std::string texto((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        TOvraPosPrinter impressora;
        impressora.SetModelo(ppEscPosEpson);
        impressora.SetPaginaDeCodigo(pc850);
        impressora.SetPorta("NULL");
        std::string saida;
        impressora.OnEnviarStringDevice = [&](const std::string& s, bool& tratado) {
            saida += s;
            tratado = true;
        };
        impressora.Ativar();
        impressora.Imprimir(texto);
        std::fwrite(saida.data(), 1, saida.size(), stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
