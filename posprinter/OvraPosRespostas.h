#pragma once

// Reading what a printer answers. An answer comes from outside the program and may be short, empty
// or garbled: every byte is taken by position only after the length is checked, and a byte that is
// not there is absent, never read past the end.

#include "OvraPosPrinter.h"

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// An answer that breaks the printer's own framing: the reading stops as a failed one.
class ERespostaInvalida : public std::runtime_error {
public:
    ERespostaInvalida() : std::runtime_error("Leitura Status, retorno inválido") {}
};

// The byte at a position counted from 1, as the makers' manuals count them.
inline std::optional<unsigned char> ByteDaResposta(std::string_view resposta, std::size_t posicao) {
    if (posicao == 0 || posicao > resposta.size())
        return std::nullopt;
    return static_cast<unsigned char>(resposta[posicao - 1]);
}

// Bytes `inicio` to `fim` (from 1, both included), only when the answer reaches `fim`: a field cut
// short is not the field.
inline std::optional<std::string> TrechoDaResposta(std::string_view resposta, std::size_t inicio,
                                                   std::size_t fim) {
    if (inicio == 0 || fim < inicio || fim > resposta.size())
        return std::nullopt;
    return std::string(resposta.substr(inicio - 1, fim - inicio + 1));
}

// One bit of a status byte and what it means when it is set (or, for `Ligado` false, clear).
struct TOvraBitStatus {
    int Bit;
    bool Ligado;
    TOvraPosTipoStatus Status;
};

inline void AplicarBitsStatus(unsigned char valor, std::span<const TOvraBitStatus> bits,
                              TOvraPosPrinterStatus& AStatus) {
    for (const TOvraBitStatus& b : bits)
        if (((valor >> b.Bit) & 1) == (b.Ligado ? 1 : 0))
            AStatus.Incluir(b.Status);
}

inline bool BitLigado(unsigned char valor, int bit) {
    return ((valor >> bit) & 1) != 0;
}

// A one-byte request: the byte, or nothing when the printer kept silent.
inline std::optional<unsigned char> PedirByte(TOvraPosPrinter& impressora, const std::string& pedido) {
    std::string r = impressora.TxRx(pedido, 1, 0, false);
    if (r.empty())
        return std::nullopt;
    if (r.size() != 1)
        throw ERespostaInvalida();
    return static_cast<unsigned char>(r[0]);
}
