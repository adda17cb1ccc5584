#pragma once

// Failure injection for the file system, for crash and full-disk tests of the whole program: a test
// starts the program as a child process with one of the variables below and watches what the next
// run makes of the files and of the host.
//
// Every step that reads or changes a file or a folder through FileSystem.h counts as one call:
//
//   ListFiles          "list"
//   CreateDirectories  "create folder" (once, however many parents it makes)
//   DeleteFile         "delete"
//   ReadFile           "read"
//   AppendFile         "append"
//   WriteFileDurable   "create temp", "write temp", "flush temp", "rename", "flush folder"
//
// so a stop between writing the temporary file and renaming it is reachable. Questions that change
// nothing (FileExists, DirectoryExists, the current or the executable's folder) do not count.
//
//   QUENDO_MORRER_NA_CHAMADA=N     the process kills itself (SIGKILL, no clean-up, as a power cut
//                                  leaves it) just before the Nth call.
//   QUENDO_FALHAR_NA_CHAMADA=N     the Nth call fails with ENOSPC, as on a full disk; "N+" makes it
//                                  and every later call that writes (create temp, write temp, flush
//                                  temp, rename, flush folder, append, create folder) fail, as a disk
//                                  that stays full: reads, listings and deletes still work.
//   QUENDO_REGISTRO_DE_CHAMADAS=F  each call appends "N step path" as one line to the file F
//                                  (written directly, so it is not counted and survives the kill;
//                                  the line of the call the process dies at is written first).
//
// The variables are read once, at the first call. With none set a call costs one test of a flag.

#include <string>

namespace platform::fault {

inline constexpr const char* MorrerNaChamada = "QUENDO_MORRER_NA_CHAMADA";
inline constexpr const char* FalharNaChamada = "QUENDO_FALHAR_NA_CHAMADA";
inline constexpr const char* RegistroDeChamadas = "QUENDO_REGISTRO_DE_CHAMADAS";

// Called by the file-system layer just before a step. False: go on. True: the step must fail as if
// the system had answered ENOSPC (errno is set to it). Never returns when the process is to die here.
bool FileSystemStep(const char* passo, const std::string& caminho);

} // namespace platform::fault
