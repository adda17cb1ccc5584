#pragma once

// An error as the operator reads it in a box: the program's messages are Portuguese; what the
// operating system said comes after them, as it said it.

#include <exception>
#include <string>

// The error's message; a system failure ("cannot connect to 127.0.0.1:9: Connection refused")
// leads in Portuguese ("Não foi possível conectar a 127.0.0.1:9: Connection refused").
std::string MensagemParaOperador(const std::exception& e);
