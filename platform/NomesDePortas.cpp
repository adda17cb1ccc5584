#include "platform/NomesDePortas.h"
#include "platform/PortFile.h"
#include "platform/SerialPort.h"

#include <optional>
#include <string_view>

namespace platform {

namespace {

// n for a name such as "COM3" or "lpt12": the prefix in any case, then only digits, n from 1.
std::optional<int> NumeroDaPorta(const std::string& nome, std::string_view prefixo) {
    if (nome.size() <= prefixo.size())
        return std::nullopt;
    for (std::size_t i = 0; i < prefixo.size(); ++i)
        if ((nome[i] & ~0x20) != prefixo[i])
            return std::nullopt;
    int numero = 0;
    for (std::size_t i = prefixo.size(); i < nome.size(); ++i) {
        if (nome[i] < '0' || nome[i] > '9' || numero > 9999)
            return std::nullopt;
        numero = numero * 10 + (nome[i] - '0');
    }
    if (numero < 1)
        return std::nullopt;
    return numero;
}

} // namespace

std::string SerialPortPath(const std::string& nome) {
    const auto numero = NumeroDaPorta(nome, "COM");
    return numero ? CaminhoDaPortaCom(*numero) : nome;
}

std::string ParallelPortPath(const std::string& nome) {
    const auto numero = NumeroDaPorta(nome, "LPT");
    return numero ? CaminhoDaPortaLpt(*numero) : nome;
}

} // namespace platform
