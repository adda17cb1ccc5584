#pragma once

// Internal to the platform library: what the failure injection asks of each system.

#include <string>

namespace platform::fault::sistema {

// Appends one line to the file, written directly (not through the counted file layer).
void Registrar(const std::string& arquivo, const std::string& linha);
// Ends the process at once, as a power cut would: nothing cleaned up, nothing flushed.
[[noreturn]] void Morrer();
// Leaves the system's last error as a full disk's, for callers that report it.
void DiscoCheio();

} // namespace platform::fault::sistema
