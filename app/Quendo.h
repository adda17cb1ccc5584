#pragma once

// The program from its command line to its exit code. `interacao` answers the modal prompts; null
// means the program's own dialogs.

class TInteracao;

int ExecutarQuendo(int argc, char** argv, TInteracao* interacao = nullptr);
