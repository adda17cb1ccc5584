#!/usr/bin/env bash
# quendo.exe for 32-bit Windows, cross-built against the Qt that scripts/qt-mingw.sh keeps in its
# cache, and its folder as a Windows user gets it: the program, the stand-in DLLs, the Qt DLLs, the
# platform plugin (platforms/qwindows.dll), the style plugin and the MinGW runtime DLLs.
#   scripts/quendo-win32.sh [build folder, default build/win32-app]
# The folder is <build folder>/quendo-win32.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/win32-app}
triple=i686-w64-mingw32
jobs=$(nproc)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

# part=folder lines of the libraries in the cache.
declare -A pasta
while IFS='=' read -r part folder; do
  pasta[$part]=$folder
done < <(scripts/qt-mingw.sh)
qt=${pasta[qt]}

# Qt's own toolchain file finds Qt and its host tools, and chain-loads ours; the other libraries
# are found under their folders. zxing-cpp, where the cache has it, turns the receipt preview on.
find_root="${pasta[qrencode]};${pasta[libpng]};${pasta[zlib]}"
preview=OFF
if [ -n "${pasta[zxing]:-}" ]; then
  find_root="${pasta[zxing]};$find_root"
  preview=ON
fi
# A build folder configured with another toolchain starts over: CMake keeps the first one.
toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
echo "windows app: configuring $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-i686.cmake" \
  -DQUENDO_MINGW_RUNTIME_DLLS=ON \
  -DCMAKE_FIND_ROOT_PATH="$find_root" \
  -DQUENDO_APP=ON -DQUENDO_PREVIEW=$preview -DQUENDO_TESTS=OFF -DQUENDO_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

# The folder: what quendo.exe and the plugins load, found by walking their imports; Windows' own
# DLLs are in none of the folders searched, and stay out.
saida=$build/quendo-win32
rm -rf "$saida"
mkdir -p "$saida/platforms" "$saida/styles"
cp "$build/app/quendo.exe" "$saida/"
cp "$qt/plugins/platforms/qwindows.dll" "$saida/platforms/"
cp "$qt/plugins/styles/"*.dll "$saida/styles/"
# The stand-in libraries under the vendors' file names, for a demonstration sale.
for dll in "$build"/testlibs/completa/*.dll; do
  [ -e "$dll" ] && cp "$dll" "$saida/"
done
procura=("$qt/bin" "/usr/lib/gcc/$triple/12-posix" "/usr/$triple/lib")
pendentes=("$saida/quendo.exe" "$saida"/platforms/*.dll "$saida"/styles/*.dll "$saida"/*.dll)
while [ ${#pendentes[@]} -gt 0 ]; do
  arquivo=${pendentes[0]}
  pendentes=("${pendentes[@]:1}")
  [ -e "$arquivo" ] || continue
  # objdump's headings in English whatever the caller's locale (the tests run under pt_BR).
  for dll in $(LC_ALL=C $triple-objdump -p "$arquivo" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    [ -e "$saida/$dll" ] && continue
    for dir in "${procura[@]}"; do
      if [ -e "$dir/$dll" ]; then
        cp "$dir/$dll" "$saida/"
        pendentes+=("$saida/$dll")
        break
      fi
    done
  done
done
echo "windows app: $saida"
ls "$saida"
