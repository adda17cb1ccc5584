// The USB tests run on a recorded bus: umockdev's preload library must be in the process from its
// first instruction, so the program starts itself again under it when it is not.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const char* antes = std::getenv("LD_PRELOAD");
    if (!antes || !std::strstr(antes, "libumockdev-preload")) {
        std::string preload = "libumockdev-preload.so.0";
        if (antes && *antes)
            preload += std::string(":") + antes;
        ::setenv("LD_PRELOAD", preload.c_str(), 1);
        ::execv("/proc/self/exe", argv);
        // Without the preload library nothing here could run against the recordings.
        std::fprintf(stderr, "cannot start again under umockdev: %s\n", std::strerror(errno));
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
