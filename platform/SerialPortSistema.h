#pragma once

// Internal to the platform library: what each system contributes to the serial port names.

#include <string>

namespace platform {

// The system's device path of the n-th port called "COMn" (n from 1).
std::string CaminhoDaPortaCom(int numero);

} // namespace platform
