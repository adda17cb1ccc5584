// Prints the tag text read from standard input as a printer of the model named in the first
// argument ("ppEscPosStar"...; Epson when none is given) on code page 850 with 48 columns would
// receive it, and writes those bytes to standard output. The independent decoder check reads them
// with a tokenizer this project did not write.

#include "posprinter/OvraPosPrinter.h"
#include "tests/support/BytesImpressos.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    try {
        TOvraPosPrinterModelo modelo = ppEscPosEpson;
        if (argc > 1) {
            int i = 0;
            while (i < ppExterno && ModeloPosPrinterNome(static_cast<TOvraPosPrinterModelo>(i)) != argv[1])
                ++i;
            if (i == ppExterno) {
                std::fprintf(stderr, "no such model: %s\n", argv[1]);
                return 2;
            }
            modelo = static_cast<TOvraPosPrinterModelo>(i);
        }
        std::string texto((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        const std::string saida = testsupport::BytesImpressos(texto, modelo);
        std::fwrite(saida.data(), 1, saida.size(), stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
