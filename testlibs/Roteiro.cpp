/*
 * Reads scenario text files line by line, trims each line and passes section headers and `key =
 * value` entries to callbacks, and offers helpers to trim text, expand \xHH, read numbers and
 * split lists. Sequencia turns a semicolon list into one answer per call. SaidasDoFabricante is
 * meant to receive each Entrada from Ler's callback, keeping the transcript and received file
 * paths and a Sequencia per entry point. After that, Resultado answers calls and Receber appends
 * bytes.
 */
#include "Roteiro.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace roteiro {

namespace {

// The value of one hex digit of either case, or -1 for any other character, so Desescapar can test
// both digits before using them.
int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool Ler(const std::string& arquivo, const std::function<void(const std::string& nome)>& secao,
         const std::function<void(const Entrada& entrada)>& entrada) {
    std::ifstream f(arquivo);
    if (!f)
        return false;
    std::string linha;
    while (std::getline(f, linha)) {
        // Trimmed before the tests, so an indented '#' still marks a comment and " [x] " is still
        // a header.
        linha = Aparar(linha);
        if (linha.empty() || linha[0] == '#')
            continue;
        if (linha.size() >= 2 && linha.front() == '[' && linha.back() == ']') {
            secao(linha.substr(1, linha.size() - 2));
            continue;
        }
        // Split at the first '=', so a value may hold more: "a = b=c" gives key "a" and value
        // "b=c".
        const auto igual = linha.find('=');
        if (igual == std::string::npos)
            continue;
        Entrada e;
        e.chave = Aparar(linha.substr(0, igual));
        e.valor = Aparar(linha.substr(igual + 1));
        const auto ponto = e.chave.find('.');
        // With no dot, substr(0, npos) keeps the whole key as raiz; with several, "result.x.y"
        // gives raiz "result" and resto "x.y".
        e.raiz = e.chave.substr(0, ponto);
        e.resto = ponto == std::string::npos ? "" : e.chave.substr(ponto + 1);
        entrada(e);
    }
    return true;
}

void CarregarUmaVez(bool& carregado, const char* variavel,
                    const std::function<bool(const std::string&)>& ler) {
    if (carregado)
        return;
    // Marked before reading, so a missing or unreadable file is not tried again; ler's result is
    // ignored.
    carregado = true;
    if (const char* arquivo = std::getenv(variavel))
        ler(arquivo);
}

std::string Aparar(const std::string& s) {
    const auto inicio = s.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos)
        return {};
    return s.substr(inicio, s.find_last_not_of(" \t\r\n") - inicio + 1);
}

std::string Desescapar(const std::string& s) {
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // i + 3 < size makes sure both digits exist, so a "\x4" at the end is copied as it is;
        // "\x1f" gives 1*16+15 = 31.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && Hex(s[i + 2]) >= 0 && Hex(s[i + 3]) >= 0) {
            r += static_cast<char>(Hex(s[i + 2]) * 16 + Hex(s[i + 3]));
            i += 3;
        } else
            r += s[i];
    }
    return r;
}

long Numero(const std::string& s) {
    // Base 10 after trimming: a sign is accepted, "12abc" gives 12.
    return std::strtol(Aparar(s).c_str(), nullptr, 10);
}

std::vector<std::string> Lista(const std::string& valor, char separador) {
    std::vector<std::string> itens;
    std::stringstream ss(valor);
    std::string item;
    // An empty middle item stays: "a;;b" gives "a", "", "b".
    while (std::getline(ss, item, separador))
        itens.push_back(Aparar(item));
    return itens;
}

Sequencia::Sequencia(const std::string& valor) {
    for (const std::string& item : Lista(valor, ';'))
        if (!item.empty())
            fValores.push_back(Numero(item));
}

long Sequencia::Proximo(long padrao) {
    if (fValores.empty())
        return padrao;
    // The index is clamped to the last value, so "1; 0" answers 1, 0, 0, 0…
    const long valor = fValores[std::min(fProximo, fValores.size() - 1)];
    ++fProximo;
    return valor;
}

bool SaidasDoFabricante::Ler(const Entrada& entrada) {
    if (entrada.chave == "transcript")
        arquivoTranscricao = entrada.valor;
    else if (entrada.chave == "received")
        arquivoRecebido = entrada.valor;
    else if (entrada.raiz == "result")
        resultados[entrada.resto] = Sequencia(entrada.valor);
    else
        return false;
    return true;
}

long SaidasDoFabricante::Resultado(const std::string& entrada, long padrao) {
    auto it = resultados.find(entrada);
    // An entry point the scenario never names gets padrao, and no entry is added to the map.
    return it == resultados.end() ? padrao : it->second.Proximo(padrao);
}

void SaidasDoFabricante::Receber(const char* bytes, std::size_t tamanho) const {
    if (arquivoRecebido.empty())
        return;
    // Append mode, so bytes from several calls pile up; if the open fails the bytes are dropped.
    if (FILE* f = std::fopen(arquivoRecebido.c_str(), "ab")) {
        std::fwrite(bytes, 1, tamanho, f);
        std::fclose(f);
    }
}

} // namespace roteiro
