#pragma once

// Internal to the platform library: what each system's file layer contributes to the portable one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace platform::sistema {

// Reads a whole file of at most `limite` bytes. With `soArquivoComum`, anything but a regular file
// (a FIFO, a device, a folder) is refused without waiting on it.
bool Ler(const std::string& caminho, std::string& conteudo, std::error_code& erro, std::size_t limite,
         bool soArquivoComum);

// Whether another process with this id runs (or may run: one we may not look at counts as running).
// This process is not another; an id the system cannot have names no one.
bool OutroProcessoVivo(std::uint64_t id);

} // namespace platform::sistema
