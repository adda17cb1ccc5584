#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Every step below that reads or changes a file or a folder can be made to fail, or to stop the
// process, for crash tests: see FaultInjection.h.

namespace platform {

#ifdef _WIN32
inline constexpr char PathDelim = '\\';
#else
inline constexpr char PathDelim = '/';
#endif

// Folders are returned without a trailing separator; IncludeTrailingPathDelimiter adds one.
std::string CurrentDirectory();
std::string ExecutableDirectory();

// The folder where the program keeps what it writes for itself: the sale file, the TEF log and the
// stored TEF files. A copy in a folder its user may write to keeps them beside the executable (a
// portable copy, as a shop's own folder or a test's scratch folder holds it). An installed program
// (on POSIX under /usr, /bin, /sbin or /opt; on Windows under a Program Files folder), or one whose
// folder its user may not write to, keeps them in that user's data folder under the program's name:
// $XDG_DATA_HOME/<name> or ~/.local/share/<name>, %LOCALAPPDATA%\<name> on Windows, created (for
// that user alone) when missing. Decided once per run. Throws PlatformError when that folder cannot
// be named or created.
std::string ApplicationDataDirectory();

// The rule behind ApplicationDataDirectory, given what it asks of the system: the program's full
// path, whether its user may write to the program's folder, and the environment. Creates nothing;
// empty when the user's data folder cannot be named (no usable variable).
using EnvironmentReader = std::function<std::optional<std::string>(const std::string& nome)>;
std::string ChooseApplicationDataDirectory(const std::string& executavel, bool pastaGravavel,
                                           const EnvironmentReader& ambiente);
std::string IncludeTrailingPathDelimiter(std::string_view pasta);
std::string ExtractFileDir(std::string_view caminho);
std::string ExtractFileName(std::string_view caminho);

bool FileExists(const std::string& caminho);
bool DirectoryExists(const std::string& caminho);

// Names (not paths) of the regular files in `pasta` that match `mascara` ("*" and "?"), in name
// order. A missing folder lists nothing.
std::vector<std::string> ListFiles(const std::string& pasta, const std::string& mascara);

// Creates the folder and any missing parents; throws PlatformError.
void CreateDirectories(const std::string& pasta);

// False when the file did not exist; throws PlatformError on any other failure.
bool DeleteFile(const std::string& caminho);

// Whole content as bytes. Throws PlatformError naming the file.
std::string ReadFile(const std::string& caminho);
bool ReadFile(const std::string& caminho, std::string& conteudo, std::error_code& erro);
// The same, refused unread (std::errc::file_too_large) when the file holds more than `limite`
// bytes: a file that should be small is never taken into memory whatever its size.
bool ReadFile(const std::string& caminho, std::string& conteudo, std::error_code& erro, std::size_t limite);
// The same, for a path that names where the data came from outside the program: only a regular
// file is read. A FIFO, a device, a folder or a socket is refused (std::errc::not_supported, or the
// folder's own error) without waiting for a writer or reading a byte.
bool ReadRegularFile(const std::string& caminho, std::string& conteudo, std::error_code& erro,
                     std::size_t limite);

// Replaces the whole content durably: a temporary file beside it is written, flushed to disk and
// renamed over the old one, so a crash leaves either the old content or the new.
void WriteFileDurable(const std::string& caminho, std::string_view conteudo);

// Names (not paths) of the temporary files that WriteFileDurable left in `pasta` for files whose
// names match `mascara`, when it was stopped before its rename (a crash, a power cut). Only the
// temporaries of writers that no longer run are listed; the caller writes nothing to that folder
// meanwhile, so one named after this process is an earlier process's too.
std::vector<std::string> ListDurableWriteLeftovers(const std::string& pasta, const std::string& mascara);

// Renames a file, never over another one: false, and nothing changed, when `destino` exists.
// Throws PlatformError on any other failure. The folder is not flushed: a crash right after may
// undo the rename, so it serves where that costs nothing (setting a file aside).
bool RenameFileNoReplace(const std::string& origem, const std::string& destino);

// Appends (creating the file, not its folder); for logs.
void AppendFile(const std::string& caminho, std::string_view conteudo);

} // namespace platform
