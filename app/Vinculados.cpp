/*
 * Builds what the admin and venda commands hand back: the pipe-separated result line, the result
 * file that joins it with the two receipt copies, amounts in the log's form, and the result file's
 * path under "tmp". LinhaResultado writes decimals in the general format with the caller's
 * separator, while ValorLog starts from the TEF API's grouped two-decimal form.
 * ProblemaNomeArquivo checks a caller's code or identifier before it can become part of that path.
 */
#include "Vinculados.h"

#include "platform/Currency.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tef/OvraTEFAPIComum.h"

namespace {

// The name's parts stay well inside every file system's 255-byte limit, with room for "tef_",
// "_", the extension and a durable write's temporary suffix.
constexpr std::size_t kTamanhoMaximoParte = 64;

std::string Decimal(double valor, char separador) {
    // "+ 0.0" turns a negative zero into "0".
    return platform::FormatGeneral(valor + 0.0, separador);
}

} // namespace

std::string ValorLog(double valor, char separadorDecimal) {
    std::string t = OvraFormatarValorLog(valor); // the TEF API's own form, "1.234,50"
    if (separadorDecimal == ',')
        return t;
    // One pass swaps the two marks, so no character is converted twice: with '.', "1.234,50"
    // becomes "1,234.50".
    for (char& c : t)
        c = c == '.' ? ',' : c == ',' ? separadorDecimal : c;
    return t;
}

const char* NomeParcelamento(TOvraTEFRespParceladoPor p) {
    switch (p) {
    case parcADM:
        return "parcADM";
    case parcLoja:
        return "parcLoja";
    default:
        return "parcNenhum";
    }
}

bool FormaPagamentoTEF(const std::string& codigo) {
    // The code is read as a number, so "03" counts; a code that does not parse is never a TEF
    // payment.
    const auto n = platform::ParseInt32(codigo);
    return n && *n >= 2 && *n <= 5;
}

std::string LinhaResultado(const TOvraTEFResp& r, bool sucesso, double valorPagamento,
                           char separadorDecimal) {
    std::string l = sucesso ? "OK" : "ERR";
    // These five identifying fields are always written, even when the response is empty.
    for (const std::string* campo : {&r.NSU, &r.Rede, &r.NFCeSAT().CNPJCredenciadora,
                                     &r.CodigoAutorizacaoTransacao, &r.CodigoBandeiraPadrao})
        l += "|" + *campo;
    // Without a positive total, and also when the total is NaN, the line stops after its six
    // fields.
    if (!(r.ValorTotal > 0))
        return l;
    l += "|" + Decimal(r.ValorTotal, separadorDecimal);
    l += "|" + std::to_string(r.QtdParcelas);
    l += std::string("|") + NomeParcelamento(r.ParceladoPor);
    l += std::string("|") + (r.Debito ? "Debito" : r.Credito ? "Credito" : "");
    l += "|" + Decimal(r.Saque, separadorDecimal);
    l += "|" + Decimal(r.Desconto, separadorDecimal);
    l += "|0";
    // A difference of doubles carries binary noise ("0,0200000000000031"): the caller gets cents.
    const double diferenca = r.Saque > 0 ? 0.0 : platform::RoundTo(r.ValorTotal - valorPagamento, 2);
    l += "|" + Decimal(diferenca, separadorDecimal);
    return l;
}

std::string TextoComprovante(const std::vector<std::string>& linhas) {
    std::string t;
    for (const auto& l : linhas)
        t += l + "\r\n";
    return t;
}

std::string ConteudoArquivoResultado(const std::string& linha, const std::string& via1,
                                     const std::string& via2) {
    return linha + "\n@_@\n" + via1 + "\n@_@\n" + via2 + "\n@_@\n\r\n";
}

// The first problem found is the one reported: length first, then "..", then the characters in
// order. Bytes of 0x80 and above pass.
std::string ProblemaNomeArquivo(const std::string& parte) {
    if (parte.size() > kTamanhoMaximoParte)
        return "mais de " + std::to_string(kTamanhoMaximoParte) + " caracteres";
    if (parte.find("..") != std::string::npos)
        return "contém \"..\"";
    for (const unsigned char c : parte) {
        if (c < 0x20 || c == 0x7F)
            return "contém um caractere de controle";
        if (std::string_view("/\\<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return std::string("contém \"") + static_cast<char>(c) + "\"";
    }
    return {};
}

std::string NomeArquivoResultado(const std::string& pasta, const std::string& codigo,
                                 const std::string& identificador, const std::string& extensao) {
    // With a delimiter of '/', folder "/q", code "03", identifier "12" and ".txt", this gives
    // "/q/tmp/tef_03_12.txt".
    return platform::IncludeTrailingPathDelimiter(pasta) + "tmp" + platform::PathDelim + "tef_" + codigo +
           "_" + identificador + extensao;
}
