#pragma once

// The program's own INI files ("Quendo.ini", "Venda.ini"), opened only when their size is one the
// program could have written.

#include "platform/IniFile.h"

#include <cstddef>
#include <stdexcept>
#include <string>

// Both files hold a few hundred bytes. One far larger is not the program's, and reading it whole
// would cost memory without bound (a 20 MB "Quendo.ini" took 674 MB to read).
inline constexpr std::size_t kTamanhoMaximoIni = 1 << 20;

// A file refused for its size; the message names it.
class EQuendoArquivoGrande : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file read as IniFile reads it (a missing file is empty), or EQuendoArquivoGrande, without
// reading it, when it holds more than kTamanhoMaximoIni bytes. `descricao` names the file in the
// message: "de configuração", "da venda".
platform::IniFile AbrirIni(const std::string& arquivo, const std::string& descricao);
