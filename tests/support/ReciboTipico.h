#pragma once

// The realistic receipt the printer benchmarks time and the preview's golden picture shows: the tag
// text of a 40-line bakery receipt with Portuguese accents, for 48 columns.

#include <string>

namespace testsupport {

constexpr int kColunas = 48;

inline std::string Linha(const std::string& esquerda, const std::string& direita) {
    // Columns are characters on paper; the accents of this text are two bytes each in UTF-8.
    auto caracteres = [](const std::string& s) {
        int n = 0;
        for (char c : s)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    int brancos = kColunas - caracteres(esquerda) - caracteres(direita);
    return esquerda + std::string(static_cast<std::size_t>(brancos > 0 ? brancos : 1), ' ') + direita;
}

// The shop header bold, expanded and centred; 24 items with right-aligned prices; rules; a bold
// total; an underlined payment line; a cut. 40 lines, with Portuguese accents.
inline std::string ReciboTipico() {
    const char* produtos[] = {"Pão francês",      "Café torrado", "Açúcar cristal",   "Leite integral",
                              "Manteiga com sal", "Queijo minas", "Presunto fatiado", "Pão de queijo"};
    std::string r = "</zera><e><n><ce>PADARIA SÃO JOÃO</ce></n></e>\n"
                    "<ce>Rua das Acácias, 123 - Centro</ce>\n"
                    "<ce>São Paulo - SP  CNPJ 12.345.678/0001-90</ce>\n"
                    "</linha_dupla>\n"
                    "<n>" +
                    Linha("DESCRIÇÃO", "VALOR") + "</n>\n</linha_simples>\n";
    for (int i = 0; i < 24; ++i) {
        int centavos = 150 + i * 137;
        std::string preco = "R$ " + std::to_string(centavos / 100) + "," + (centavos % 100 < 10 ? "0" : "") +
                            std::to_string(centavos % 100);
        std::string numero = std::to_string(i + 1);
        numero.insert(0, 3 - numero.size(), '0');
        r += Linha(numero + " " + produtos[i % 8] + " " + std::to_string(i % 3 + 1) + " un", preco) + "\n";
    }
    r += "</linha_simples>\n<n>" + Linha("TOTAL", "R$ 414,12") + "</n>\n</linha_simples>\n<s>" +
         Linha("Cartão de crédito", "R$ 414,12") + "</s>\n" + Linha("Parcelas", "1x") + "\n" +
         Linha("Autorização", "123456") +
         "\n</linha_dupla>\n<ce>Obrigado pela preferência!</ce>\n"
         "<ce>Volte sempre</ce>\n</corte>";
    return r;
}

} // namespace testsupport
