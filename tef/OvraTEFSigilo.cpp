/*
 * Turns a datum into what a file or the log may keep of it, by its TOvraTEFSigilo: a card number
 * keeps its ends, a secret keeps nothing in a file and only its length in the log.
 */
#include "OvraTEFSigilo.h"

std::string OvraMascararPAN(std::string_view pan) {
    constexpr std::size_t Inicio = 6, Fim = 4;
    // For 16 characters the first 6 and last 4 stay and the middle 6 become "*"; 10 or fewer give
    // empty.
    if (pan.size() <= Inicio + Fim)
        return {};
    return std::string(pan.substr(0, Inicio)) + std::string(pan.size() - Inicio - Fim, '*') +
           std::string(pan.substr(pan.size() - Fim));
}

std::string OvraValorParaArquivo(std::string_view valor, TOvraTEFSigilo sigilo) {
    switch (sigilo) {
    case sgNenhum:
        return std::string(valor);
    case sgNumeroCartao:
        return OvraMascararPAN(valor);
    case sgSegredo:
        break;
    }
    return {};
}

std::string OvraMascararParaLog(const std::string& valor, TOvraTEFSigilo sigilo) {
    switch (sigilo) {
    case sgNenhum:
        return valor;
    case sgNumeroCartao:
        // The BIN and the last four digits are what receipts show anyway.
        if (std::string mascarado = OvraMascararPAN(valor); !mascarado.empty())
            return mascarado;
        break;
    case sgSegredo:
        break;
    }
    return std::string(valor.size(), '*');
}
