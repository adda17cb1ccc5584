#pragma once

// The tests of the command sets: the same tag text printed on every model, and the command tables
// as their parent's plus what differs. A model's table names only the rows where it differs from its
// parent; every other row must come out as the parent's.

#include "ImpressoraDeTeste.h"
#include "posprinter/OvraPosPrinter.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testeimpressora {

// One piece of tag text, printed on a fresh printer (48 columns, code page 850, default spacing)
// after its initialisation.
struct Sonda {
    const char* nome;
    const char* texto;
    std::function<void(TOvraPosPrinter&)> ajuste = {};
};

inline const std::vector<Sonda>& Sondas() {
    static const std::vector<Sonda> sondas = {
        {"negrito", "<n>x</n>"},
        {"expandido", "<e>x</e>"},
        {"altura dupla", "<a>x</a>"},
        {"expandido e altura dupla", "<e><a>x</a></e>"},
        {"sublinhado", "<s>x</s>"},
        {"invertido", "<in>x</in>"},
        {"condensado", "<c>x</c>"},
        {"fonte B", "</fb>x</fa>"},
        {"italico", "<i>x</i>"},
        {"fonte normal", "<n><in><i>x</fn>"},
        {"alinhamentos", "</ad>x</ce>y</ae>"},
        {"bloco centralizado", "<ce>x</ce>"},
        {"zera", "</zera>"},
        {"zera com espaco 40", "</zera>", [](TOvraPosPrinter& p) { p.SetEspacoEntreLinhas(40); }},
        {"corte total", "</corte_total>"},
        {"corte parcial", "</corte_parcial>"},
        {"gaveta", "</abre_gaveta><abre_gaveta>2</abre_gaveta>"},
        {"beep", "</beep>"},
        {"modo pagina", "<mp>x</mp_imprimir></mp>"},
        {"regiao do modo pagina",
         "<mp_direcao>1</mp_direcao><mp_esquerda>10</mp_esquerda><mp_topo>20</mp_topo>"
         "<mp_largura>300</mp_largura><mp_altura>400</mp_altura><mp_espaco>40</mp_espaco>"
         "</mp_configurar><mp_pos>5,6</mp_pos>"},
        {"pula linha", "</lf>"},
        {"codigo de barras", "<code39>ABC</code39>"},
    };
    return sondas;
}

// Probe name -> the bytes it prints.
using TabelaSondas = std::map<std::string, std::string>;

// What the mp_* setting tags print where the model does not support them: their numbers.
inline const std::string kNumerosDaRegiao = "1"
                                            "10"
                                            "20"
                                            "300"
                                            "400"
                                            "40";

inline const TabelaSondas& SondasEpson() {
    static const TabelaSondas t = {
        {"negrito", H("1B 21 08") + "x" + H("1B 21 00")},
        {"expandido", H("1B 21 20") + "x" + H("1B 21 00")},
        {"altura dupla", H("1B 21 10") + "x" + H("1B 21 00")},
        {"expandido e altura dupla", H("1B 21 20 1B 21 30") + "x" + H("1B 21 20 1B 21 00")},
        {"sublinhado", H("1B 21 80") + "x" + H("1B 21 00")},
        {"invertido", H("1D 42 01") + "x" + H("1D 42 00")},
        {"condensado", H("1B 21 01") + "x" + H("1B 21 00")},
        {"fonte B", H("1B 4D 01") + "x" + H("1B 4D 00")},
        {"italico", "x"},
        {"fonte normal", H("1B 21 08 1D 42 01") + "x" + H("1B 21 00 1D 42 00")},
        {"alinhamentos", H("1B 61 02") + "x" + H("1B 61 01") + "y" + H("1B 61 00")},
        {"bloco centralizado", std::string(23, ' ') + "x" + std::string(24, ' ')},
        {"zera", H("1B 40 1B 32 1B 74 02")},
        {"zera com espaco 40", H("1B 40 1B 33 28 1B 74 02")},
        {"corte total", H("1D 56 00")},
        {"corte parcial", H("1D 56 01")},
        {"gaveta", H("1B 70 00 32 C8 1B 70 01 32 C8")},
        {"beep", H("1B 28 41 05 00 61 64 01 32 32")},
        {"modo pagina", H("1B 4C") + "x" + H("1B 0C 1B 0C 1B 53")},
        {"regiao do modo pagina",
         H("1B 54 03 1B 33 28 1B 57 0A 00 14 00 2C 01 90 01 1B 24 05 00 1D 24 06 00")},
        {"pula linha", H("20 0A")},
        {"codigo de barras", H("1D 77 02 1D 68 32 1D 48 00 1D 6B 45 03") + "ABC"},
    };
    return t;
}

inline const TabelaSondas& SondasBematech() {
    static const TabelaSondas t = {
        {"negrito", H("1B 45") + "x" + H("1B 46")},
        {"expandido", H("1B 57 01") + "x" + H("1B 57 00")},
        {"altura dupla", H("1B 64 01") + "x" + H("1B 64 00")},
        {"expandido e altura dupla", H("1B 57 01 1B 64 01") + "x" + H("1B 64 00 1B 57 00")},
        {"sublinhado", H("1B 2D 01") + "x" + H("1B 2D 00")},
        {"invertido", "x"},
        {"condensado", H("1B 0F") + "x" + H("1B 48")},
        {"fonte B", H("1B 0F") + "x" + H("1B 48")},
        {"italico", H("1B 34") + "x" + H("1B 35")},
        {"fonte normal", H("1B 45 1B 34") + "x" + H("1B 21 00 1B 48 1B 35")},
        {"alinhamentos", H("1B 61 02") + "x" + H("1B 61 01") + "y" + H("1B 61 00")},
        {"bloco centralizado", std::string(23, ' ') + "x" + std::string(24, ' ')},
        {"zera", H("1B 40 1D F9 20 00 1B 32 1B 74 02")},
        {"zera com espaco 40", H("1B 40 1D F9 20 00 1B 33 28 1B 74 02")},
        {"corte total", H("1B 77")},
        {"corte parcial", H("1B 6D")},
        {"gaveta", H("1B 76 C8 1B 80 C8")},
        {"beep", H("1B 28 41 04 00 01 02 01 00")},
        {"modo pagina", "x"},
        {"regiao do modo pagina", ""},
        {"pula linha", H("20 0A")},
        {"codigo de barras", H("1D 77 02 1D 68 32 1D 48 00 1D 6B 45 03") + "ABC"},
    };
    return t;
}

// Prints every probe on the model and compares with its table, or with the parent's for a probe
// the table does not name. A row equal to the parent's is not a difference and is reported.
inline void ConferirSondas(TOvraPosPrinterModelo modelo, const TabelaSondas& esperado,
                           const TabelaSondas* pai = nullptr) {
    const std::string nomeModelo = ModeloPosPrinterNome(modelo);
    for (const auto& [nome, bytes] : esperado) {
        bool existe = false;
        for (const Sonda& s : Sondas())
            existe = existe || nome == s.nome;
        EXPECT_TRUE(existe) << nomeModelo << ": the row \"" << nome << "\" names no probe";
        if (pai && pai->count(nome)) {
            EXPECT_NE(Hex(bytes), Hex(pai->at(nome))) << nomeModelo << ": \"" << nome << "\" is the parent's";
        }
    }
    for (const Sonda& s : Sondas()) {
        auto linha = esperado.find(s.nome);
        const std::string* bytes = nullptr;
        if (linha != esperado.end())
            bytes = &linha->second;
        else if (pai && pai->count(s.nome))
            bytes = &pai->at(s.nome);
        if (!bytes) {
            ADD_FAILURE() << nomeModelo << ": no row for \"" << s.nome << "\"";
            continue;
        }
        ImpressoraEmMemoria imp(modelo);
        if (s.ajuste)
            s.ajuste(imp.p);
        EXPECT_EQ(Hex(imp.Imprimir(s.texto)), Hex(*bytes)) << nomeModelo << ": " << s.nome << " " << s.texto;
    }
}

// The command table: the rows named (entry -> bytes as hex), every other entry as the parent's.
inline void ConferirComandos(const TOvraPosComandos& obtido, const TOvraPosComandos& pai,
                             const std::map<std::string, std::string>& diferencas) {
    for (const auto& [nome, campo] : TOvraPosComandos::Campos()) {
        auto d = diferencas.find(nome);
        if (d != diferencas.end()) {
            EXPECT_EQ(Hex(obtido.*campo), Hex(H(d->second))) << nome;
            EXPECT_NE(Hex(obtido.*campo), Hex(pai.*campo)) << nome << " is the parent's";
        } else {
            EXPECT_EQ(Hex(obtido.*campo), Hex(pai.*campo)) << nome << " (as the parent)";
        }
    }
    for (const auto& [nome, bytes] : diferencas) {
        bool existe = false;
        for (const auto& campo : TOvraPosComandos::Campos())
            existe = existe || nome == campo.first;
        EXPECT_TRUE(existe) << nome << " is no entry of the table";
    }
}

// The code-page command for pcNone, pc437, pc850, pc852, pc860, pcUTF8 and pc1252, as hex.
inline void ConferirPaginas(TOvraPosPrinterModelo modelo,
                            const std::array<const char*, kPaginasCodigo>& esperado) {
    TOvraPosPrinter p;
    p.SetModelo(modelo);
    for (int i = 0; i < kPaginasCodigo; ++i) {
        auto pagina = static_cast<TOvraPosPaginaCodigo>(i);
        EXPECT_EQ(Hex(p.PosPrinter().ComandoPaginaCodigo(pagina)),
                  Hex(H(esperado[static_cast<std::size_t>(i)])))
            << ModeloPosPrinterNome(modelo) << " " << PaginaCodigoNome(pagina);
    }
}

} // namespace testeimpressora
