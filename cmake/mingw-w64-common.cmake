# Shared by the MinGW-w64 toolchain files; QUENDO_MINGW_TRIPLE names the target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QUENDO_MINGW_TRIPLE})

set(CMAKE_C_COMPILER ${QUENDO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENDO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENDO_MINGW_TRIPLE}-windres)

# Appended to, so that a build can add the folders of libraries cross-built for it
# (-DCMAKE_FIND_ROOT_PATH=..., or the installed Qt's qt.toolchain.cmake).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QUENDO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry their C++ runtime inside, so that a test program or a DLL runs from any
# folder (under Wine too) without the compiler's DLLs beside it. A build against a Qt cross-built
# with its runtime in DLLs (scripts/qt-mingw.sh) sets QUENDO_MINGW_RUNTIME_DLLS: the program then
# links the same DLLs, so that one C++ runtime, one heap and one exception unwinder serve Qt and
# our code alike.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENDO_MINGW_RUNTIME_DLLS)
if(NOT QUENDO_MINGW_RUNTIME_DLLS)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
  set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
endif()

# Test programs run under Wine.
find_program(QUENDO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QUENDO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENDO_WINE})
endif()
