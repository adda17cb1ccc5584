# Cross build for 32-bit Windows, where the vendors' entry points are stdcall: the build that
# checks the calling-convention macro. cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(QUENDO_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
