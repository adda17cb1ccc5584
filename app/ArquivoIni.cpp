#include "ArquivoIni.h"

#include "platform/FileSystem.h"

#include <system_error>

platform::IniFile AbrirIni(const std::string& arquivo, const std::string& descricao) {
    std::string conteudo;
    std::error_code erro;
    // The read that checks the size stops before a byte of a larger file; a file within the limit is
    // small enough to be read again by the INI reader, which reports any other failure in its own
    // words.
    if (!platform::ReadFile(arquivo, conteudo, erro, kTamanhoMaximoIni) && erro == std::errc::file_too_large)
        throw EQuendoArquivoGrande("O arquivo " + descricao + " \"" + arquivo + "\" passa de " +
                                   std::to_string(kTamanhoMaximoIni / (1 << 20)) + " MiB e não foi lido");
    return platform::IniFile(arquivo);
}
