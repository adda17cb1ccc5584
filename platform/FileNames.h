#pragma once

// Internal to the platform library: the rules for file names that both systems' file layers share,
// so that a mask or a left-over temporary means the same on Windows and on POSIX.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::nomes {

// '*' is any run of characters, '?' is one, the rest compares exactly ('[' is an ordinary
// character, as it is in Windows file names).
bool Casa(std::string_view nome, std::string_view mascara);

// The temporary that WriteFileDurable writes beside `caminho` before renaming it over it.
std::string NomeTemporario(const std::string& caminho, std::uint64_t processo);

// The reverse of NomeTemporario: the target's name and the writer's process id, when `nome` is
// exactly "." + target + "." + pid + "." + counter + ".tmp".
bool LerNomeTemporario(std::string_view nome, std::string_view& alvo, std::string_view& pid);

} // namespace platform::nomes
