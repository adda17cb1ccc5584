#pragma once

// What "admin" and "venda" hand back to the calling application: the result line, the result
// file's content and the names of the result file and the log copy under "tmp".

#include "tef/OvraTEFComum.h"

#include <optional>
#include <string>
#include <vector>

// The line when there is no response of this run at all.
inline constexpr const char* kLinhaResultadoSemResposta = "ERR|?|?|?|?|?";

// Payment codes that go through the TEF library ("02" to "05").
bool FormaPagamentoTEF(const std::string& codigo);

// The name of the instalment kind, as the result line and the log show it ("parcADM"...).
const char* NomeParcelamento(TOvraTEFRespParceladoPor p);

// An amount as the log copy writes it: two decimals with `separadorDecimal`, thousands grouped by the
// other mark ("1.234,50" under Brazilian settings, "1,234.50" where the decimal mark is ".").
std::string ValorLog(double valor, char separadorDecimal);

// The "|"-separated result line. `sucesso` is the outcome the exit code also follows; `valorPagamento`
// is the command line's amount (0 when not given). Decimals in the general format with
// `separadorDecimal`; field 14 is rounded to cents.
std::string LinhaResultado(const TOvraTEFResp& r, bool sucesso, double valorPagamento, char separadorDecimal);

// The lines of a receipt copy, each followed by CR LF.
std::string TextoComprovante(const std::vector<std::string>& linhas);

// The result file: the line, then the two copies each closed by a "@_@" line, then CR LF.
std::string ConteudoArquivoResultado(const std::string& linha, const std::string& via1,
                                     const std::string& via2);

// Why the caller's code or identifier cannot be part of a file name in "tmp" (a path separator,
// "..", a control character, a character that Windows forbids in names, too long); empty when it
// can.
std::string ProblemaNomeArquivo(const std::string& parte);

// folder + "tmp/tef_<code>_<id>" + extension (".txt" or ".log").
std::string NomeArquivoResultado(const std::string& pasta, const std::string& codigo,
                                 const std::string& identificador, const std::string& extensao);
