#pragma once

// A receipt printer on a "DLL" port whose maker's library is one of the stand-ins, loaded by the
// hook through the program's own loader from the folder of the variant a test wants. The test's
// own handle on the same file keeps the stand-in's scenario between the hook's loads.

#include "posprinter/OvraEscPosHookElginDLL.h"
#include "posprinter/OvraEscPosHookEpsonDLL.h"
#include "posprinter/OvraPosPrinter.h"
#include "tests/support/StandIn.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace testeimpressora {

struct Fabricante {
    std::string arquivo;    // the library's file name
    std::string exportacao; // the stand-in's scenario export
};

inline const Fabricante kElgin{COvraElginLibNome, "HprtSim_Cenario"};
inline const Fabricante kEpson{COvraEpsonLibNome, "EpsonSim_Cenario"};

inline std::string PastaDaVariante(const std::string& variante) {
    return std::string(QUENDO_HOOK_STANDIN_DIR) + "/" + variante;
}

// Points the hooks at a folder while it lives.
class PastaDasBibliotecas {
public:
    explicit PastaDasBibliotecas(const std::string& pasta) { TOvraPosPrinterHook::SetLibraryFolder(pasta); }
    ~PastaDasBibliotecas() { TOvraPosPrinterHook::SetLibraryFolder(""); }
    PastaDasBibliotecas(const PastaDasBibliotecas&) = delete;
    PastaDasBibliotecas& operator=(const PastaDasBibliotecas&) = delete;
};

struct ImpressoraNoHook {
    testsupport::TempDir tmp;
    // Reads over a hook wait for their time-out: on this clock that costs nothing.
    testsupport::FixedClock relogio{platform::TDateTime{}};
    PastaDasBibliotecas pasta;
    testsupport::StandIn biblioteca;
    // Last, so that it goes first: its hook still calls the library on the way out.
    TOvraPosPrinter p;

    ImpressoraNoHook(const Fabricante& f, const std::string& porta, const std::string& variante = "completa")
        : pasta(PastaDaVariante(variante)),
          biblioteca(PastaDaVariante(variante) + "/" + f.arquivo, f.exportacao, tmp.path()) {
        p.SetPorta(porta);
    }

    // Every scenario also names the file that gets the bytes that reached the printer.
    void Cenario(const std::string& texto = "") {
        biblioteca.Cenario("received = " + Recebido() + "\n" + texto);
        std::ofstream(Recebido(), std::ios::trunc | std::ios::binary);
    }
    std::string Recebido() const { return tmp.file("recebido.bin"); }
    std::string BytesRecebidos() const {
        std::ifstream f(Recebido(), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Transcricao(const std::string& inicio = "") const {
        return biblioteca.Transcricao(inicio);
    }
};

} // namespace testeimpressora
