#pragma once

// Internal to the platform library: the port names people type ("COM3", "lpt1") and the system's
// device path of each; the paths are each system's own.

#include <string>

namespace platform {

// The device path of the n-th serial port ("COMn") and parallel port ("LPTn"), n from 1.
std::string CaminhoDaPortaCom(int numero);
std::string CaminhoDaPortaLpt(int numero);

} // namespace platform
