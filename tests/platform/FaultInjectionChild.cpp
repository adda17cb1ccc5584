// Runs one of each file-system step in a fixed order and says how each ended, for the failure
// injection's tests. Argument: a folder holding "a" (content "velho") and "b".
//
//   1 create temp, 2 write temp, 3 flush temp, 4 rename, 5 flush folder   WriteFileDurable(a, "novo")
//   6 append log   7 read a   8 list   9 delete b   10 create folder c/d

#include "platform/FileSystem.h"
#include "platform/PlatformError.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

template <typename F> void Passo(const char* nome, F&& f) {
    const char* como = "ok";
    try {
        f();
    } catch (const platform::PlatformError& e) {
        como = e.Codigo() == std::error_code(ENOSPC, std::generic_category()) ? "ENOSPC" : "other";
    }
    std::printf("%s %s\n", nome, como);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::string pasta = platform::IncludeTrailingPathDelimiter(argv[1]);
    Passo("write", [&] { platform::WriteFileDurable(pasta + "a", "novo"); });
    Passo("append", [&] { platform::AppendFile(pasta + "log", "linha\n"); });
    Passo("read", [&] { platform::ReadFile(pasta + "a"); });
    Passo("list", [&] { platform::ListFiles(pasta, "*"); });
    Passo("delete", [&] { platform::DeleteFile(pasta + "b"); });
    Passo("mkdir", [&] { platform::CreateDirectories(pasta + "c/d"); });
    return 0;
}
