#pragma once

// The transcript a stand-in keeps of the calls it gets, for a test to read: one line per call,
// "call(arguments) = result", then a note when there is one.

#include <cstddef>
#include <string>

namespace roteiro {

// Appends one line to `arquivo`; nothing when it is empty. Returns `resultado`, so that an entry
// point can answer and write its line in one statement.
int Transcrever(const std::string& arquivo, const std::string& chamada, int resultado,
                const std::string& nota = "");

// An argument as the transcript shows it: "(null)" for none, else its bytes with those outside
// printable ASCII, and the backslash, written as \xHH.
std::string ParaTranscricao(const char* s);
// The same for `n` bytes that may hold NULs (a printer's commands).
std::string ParaTranscricao(const char* s, std::size_t n);

} // namespace roteiro
