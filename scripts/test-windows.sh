#!/usr/bin/env bash
# The Windows part of the tests, from Linux: cross builds with MinGW-w64, then
#   64-bit  the core libraries, the stand-in DLLs and the core test programs, run under Wine;
#           the TEF file and the sale file written by the Windows build compared, byte for byte,
#           with the Linux build's (the gcc build in <build>-gcc, built here if it is missing);
#           a zip of the DLLs and test programs in <build>-win64/quendo-windows-x64.zip;
#   32-bit  quendo.exe and its folder against the cached Qt for MinGW (scripts/quendo-win32.sh, which
#           cross-builds Qt once per machine), then its sales under 32-bit Wine compared with the
#           Linux quendo's, and its installer (scripts/instalador-win32.sh) installed, run and removed
#           under Wine (scripts/test-windows-app.sh): the vendors' stdcall entry points run.
#   scripts/test-windows.sh [build prefix, default build/test]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/test}
jobs=$(nproc)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
# A Wine of our own beside the build, made once; its messages are not the tests' business.
export WINEPREFIX=$PWD/$build-win64/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

echo "test: windows x64 in $build-win64"
cmake -S . -B "$build-win64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DQUENDO_APP=OFF -DQUENDO_BENCH=OFF >/dev/null
cmake --build "$build-win64" -j "$jobs"
# Wine takes the Windows regional settings from the locale variables: Brazilian ones, as at the
# shops, whatever the machine running the tests uses. Set before Wine's first start, and the first
# start waited for, so that no process of Wine's own writes other settings meanwhile.
export LC_ALL=pt_BR.UTF-8
[ -d "$WINEPREFIX" ] || "$wine" wineboot --init >/dev/null 2>&1
timeout 120 wineserver -w || wineserver -k 2>/dev/null || true
# Wine's own processes stay after the tests unless told to go; they are ours, and go at the end.
trap 'wineserver -k 2>/dev/null || true' EXIT
ctest --test-dir "$build-win64" --output-on-failure -j "$jobs"

echo "test: the files written on Linux and on Windows"
if [ ! -x "$build-gcc/tests/arquivos/gravar_arquivos" ]; then
  cmake -S . -B "$build-gcc" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc \
    -DCMAKE_CXX_COMPILER=g++ -DQUENDO_SANITIZE=OFF -DQUENDO_FUZZ=OFF >/dev/null
  cmake --build "$build-gcc" -j "$jobs" --target gravar_arquivos
fi
arquivos=$build-win64/arquivos
rm -rf "$arquivos"
mkdir -p "$arquivos"
# Under pt_BR on both sides: the decimal comma and the Brazilian date order go through each
# system's own locale code.
"$build-gcc/tests/arquivos/gravar_arquivos" "$arquivos/linux"
"$wine" "$build-win64/tests/arquivos/gravar_arquivos.exe" "$arquivos/windows"
for f in intpos.001 venda.ini; do
  cmp "$arquivos/linux/$f" "$arquivos/windows/$f"
done
diff -r "$arquivos/linux" "$arquivos/windows"
echo "test: TEF file and sale file equal, byte for byte"

echo "test: windows zip"
scripts/zip-windows.sh "$build-win64"

echo "test: windows x86 in $build-win32 (quendo.exe)"
scripts/quendo-win32.sh "$build-win32"
scripts/instalador-win32.sh "$build-win32"
scripts/test-windows-app.sh "$build"
