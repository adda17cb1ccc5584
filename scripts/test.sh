#!/usr/bin/env bash
# The test command. Installs what is missing, then builds everything and runs every test once per
# compiler:
#   clang  Debug under AddressSanitizer and UndefinedBehaviorSanitizer, with the libFuzzer targets
#          (so they come from the same build), each fuzzed for QUENDO_FUZZ_SECONDS (default 60);
#   gcc    Release, no sanitizers: the optimiser's own warnings, and the code as it ships; then the
#          Debian packages, checked with lintian and run by a normal user from a private root, the
#          system's own packages untouched (scripts/pacote-deb.sh);
#   windows  the MinGW-w64 cross builds, the 64-bit core tests under Wine, the files written on
#          Linux and on Windows compared, the 32-bit build (scripts/test-windows.sh).
# The builds go to ${QUENDO_TEST_BUILD:-build/test}-clang, -gcc, -win64 and -win32;
# QUENDO_TEST_COMPILERS="gcc" (or "clang", "windows", or any two) runs those only.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

build=${QUENDO_TEST_BUILD:-build/test}
compilers=${QUENDO_TEST_COMPILERS:-clang gcc windows}
jobs=$(nproc)

# ccache finds a build of another checkout of the same sources (a fresh clone in CI, a worktree):
# paths under the checkout are hashed relative to it, and the build folder is left out of the hash.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for compiler in $compilers; do
  case $compiler in
    clang)
      options=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
               -DCMAKE_CXX_FLAGS="-O1 -g" -DQUENDO_SANITIZE=ON -DQUENDO_FUZZ=ON
               -DQUENDO_FUZZ_SECONDS="${QUENDO_FUZZ_SECONDS:-60}") ;;
    gcc)
      options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
               -DQUENDO_SANITIZE=OFF -DQUENDO_FUZZ=OFF) ;;
    windows)
      scripts/test-windows.sh "$build"
      continue ;;
    *)
      echo "test: unknown compiler '$compiler' (clang, gcc or windows)" >&2
      exit 2 ;;
  esac
  echo "test: $compiler in $build-$compiler"
  cmake -S . -B "$build-$compiler" -G Ninja "${options[@]}" >/dev/null
  cmake --build "$build-$compiler" -j "$jobs"
  ctest --test-dir "$build-$compiler" --output-on-failure -j "$jobs"
  if [ "$compiler" = gcc ]; then
    scripts/pacote-deb.sh "$build-$compiler"
  fi
done
