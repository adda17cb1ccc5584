/*
 * Turns amounts into text without asking the locale, reads typed digits as cents, and lays out the
 * sale receipt in the printer's tag language. The width helpers count UTF-8 characters rather than
 * bytes. The receipt builds each line with them: headings centred between '-' and payment rows
 * whose pieces are spread over the columns.
 */
#include "ComprovanteVenda.h"

#include "platform/Text.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A UTF-8 continuation byte has its top bits 10, so only ASCII and lead bytes are counted: "ção"
// is 5 bytes and 3 characters.
std::size_t Caracteres(std::string_view texto) {
    std::size_t n = 0;
    for (const char c : texto)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string Linha(const char* rotulo, Currency valor) {
    return std::string(rotulo) + ": <n>" + FormatarValor(valor) + "</n>";
}

} // namespace

std::string FormatarValor(double valor) {
    return FormatarValor(Currency::FromDouble(valor));
}

std::string FormatarValor(Currency valor) {
    // Ten-thousandths to cents, ties to even, in whole numbers so no locale is ever asked.
    const std::int64_t raw = valor.Raw();
    // C++ division truncates toward zero, so the remainder keeps the sign of raw. Raw 12345 gives
    // 123 and 45, which is 1,23. Raw 12350 has 123 odd, which rounds to 124. Raw 12250 stays at
    // 122. Raw -12350 gives -123 and -50, which rounds to -124.
    std::int64_t centavos = raw / 100;
    const std::int64_t resto = raw % 100;
    if (std::llabs(resto) > 50 || (std::llabs(resto) == 50 && centavos % 2 != 0))
        centavos += raw < 0 ? -1 : 1;
    const bool negativo = centavos < 0;
    // The negation is done in unsigned arithmetic, so the magnitude needs no signed overflow.
    const std::uint64_t absoluto =
        negativo ? 0 - static_cast<std::uint64_t>(centavos) : static_cast<std::uint64_t>(centavos);
    const std::string inteiro = std::to_string(absoluto / 100);
    std::string r;
    for (std::size_t i = 0; i < inteiro.size(); ++i) {
        // A dot goes before every digit that leaves a multiple of three digits after it: "1234567"
        // becomes "1.234.567".
        if (i > 0 && (inteiro.size() - i) % 3 == 0)
            r += '.';
        r += inteiro[i];
    }
    const unsigned cents = static_cast<unsigned>(absoluto % 100);
    r += ',';
    r += static_cast<char>('0' + cents / 10);
    r += static_cast<char>('0' + cents % 10);
    return negativo ? "-" + r : r;
}

Currency ValorDigitado(std::string_view texto) {
    std::int64_t centavos = 0;
    int digitos = 0;
    for (const char c : texto) {
        // With 15 digits at most, centavos stays below 10^15, so centavos * 10 never overflows
        // int64.
        if (c < '0' || c > '9' || digitos == 15)
            continue;
        centavos = centavos * 10 + (c - '0');
        ++digitos;
    }
    return Currency::FromCents(centavos);
}

std::string CentralizarTexto(std::string_view texto, int largura, char preenchimento) {
    if (largura <= 0)
        return "";
    const std::size_t w = static_cast<std::size_t>(largura);
    const std::size_t n = Caracteres(texto);
    if (n >= w)
        return platform::CutUtf8(texto, w);
    // With w 10 and n 3, antes is 3 and the right side gets 4.
    const std::size_t antes = (w - n) / 2;
    return std::string(antes, preenchimento) + std::string(texto) + std::string(w - n - antes, preenchimento);
}

std::string JustificarColunas(std::string_view texto, int largura, char separador) {
    if (largura <= 0)
        return "";
    const std::size_t w = static_cast<std::size_t>(largura);
    std::string t = platform::CutUtf8(texto, w);
    std::size_t separadores = 0;
    for (const char c : t)
        if (c == separador)
            ++separadores;
    if (separadores == 0)
        return t + std::string(w - Caracteres(t), ' ');
    // Only spaces are trimmed: a separator at either end stays a gap.
    const auto inicio = t.find_first_not_of(' ');
    t = inicio == std::string::npos ? "" : t.substr(inicio, t.find_last_not_of(' ') - inicio + 1);
    // b is the spaces to place: the width minus the characters that are not separators. For
    // "A|B|C" in 10 columns, b is 10 + 2 - 5 = 7 and porVao is 3. primeiroComMais is 1, so the
    // gaps get 3 and 4: "A   B    C".
    const std::size_t b = w + separadores - Caracteres(t);
    const std::size_t porVao = b / separadores;
    const std::size_t primeiroComMais = separadores - b % separadores;
    std::string r;
    std::size_t vao = 0;
    for (const char c : t) {
        if (c != separador) {
            r += c;
            continue;
        }
        r.append(porVao + (vao >= primeiroComMais ? 1 : 0), ' ');
        ++vao;
    }
    return r;
}

std::string ComprovanteVenda(const TVenda& venda, int colunas) {
    std::string r;
    // Every line gets CR LF, the last one included.
    const auto linha = [&r](const std::string& l) { r += l + "\r\n"; };
    linha(CentralizarTexto(" COMPROVANTE DE OPERAÇÃO ", colunas, '-'));
    linha("Número: <n>" + platform::ZeroPad(std::to_string(venda.NumOperacao), 6) + "</n>");
    linha("Data/Hora: <n>" + platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", venda.DHInicio) + "</n>");
    linha("</linha_simples>");
    linha("");
    linha(Linha("Valor Inicial...", venda.ValorInicial));
    linha(Linha("Total Descontos.", venda.TotalDesconto));
    linha(Linha("Total Acréscimos", venda.TotalAcrescimo));
    linha("</linha_simples>");
    linha(Linha("VALOR FINAL.....", venda.TotalVenda()));
    linha("");
    linha(CentralizarTexto(" Pagamentos ", colunas, '-'));
    for (const auto& p : venda.Pagamentos) {
        if (p->Cancelada)
            continue;
        // Each row is "type - description", amount and network, spread over the columns by the '|'
        // separators.
        linha(JustificarColunas(p->TipoPagamento + " - " + DescricaoFormaPagamento(p->TipoPagamento) + "|" +
                                    FormatarValor(p->ValorPago) + "|" + p->Rede,
                                colunas, '|'));
    }
    linha("</linha_simples>");
    linha(Linha("Total Pago......", venda.TotalPago()));
    // The change line appears only when the change is above zero.
    if (venda.Troco() > Currency())
        linha(Linha("Troco...........", venda.Troco()));
    linha("</linha_dupla>");
    linha("</corte>");
    return r;
}
