#!/usr/bin/env bash
# The libraries quendo.exe needs for 32-bit Windows (MinGW-w64 i686, posix threads), cross-built
# once from Debian's own source packages into a cache, each in a folder named by its version and
# the target, and reused by every later build on the machine:
#   qt        Qt 6 (qt6-base, the 6.4.2 the Linux build uses): Core, Gui, Widgets and the Windows
#             platform plugin, as DLLs, with the host's moc, rcc and uic (qt6-base-dev-tools)
#   zlib      zlib, static (libpng's compression)
#   libpng    libpng, static (the receipt preview's pictures)
#   qrencode  libqrencode, static (the on-screen QR code, where zxing-cpp is missing)
#   zxing     zxing-cpp, static (the on-screen QR code and the preview's bar codes); optional:
#             Debian's archive as this machine reaches it lacks its source files, and without it
#             the QR code on screen comes from libqrencode and the preview stays off
# Debian ships none of them for MinGW, and this machine reaches nothing but Debian's archive, so the
# sources come through a deb-src entry of the same archive. A stamp file in a folder is written only
# once its install completed; a folder without one is built again from the start. ccache keeps the
# objects, so a folder lost is rebuilt quickly.
#   scripts/qt-mingw.sh [part...]   builds the parts that are missing (all by default), then prints
#                                   each part's folder as part=folder
#   QUENDO_CACHE=dir                the cache (default ~/.cache/quendo)
#   QUENDO_QT_JOBS=N                ninja's jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

triple=i686-w64-mingw32
cache=${QUENDO_CACHE:-$HOME/.cache/quendo}
jobs=${QUENDO_QT_JOBS:-$(nproc)}
# The upstream versions, as Debian's bookworm has them; a source package of another upstream
# version is refused rather than built under the wrong name.
declare -A source_package=([qt]=qt6-base [zlib]=zlib [libpng]=libpng1.6 [qrencode]=qrencode [zxing]=zxing-cpp)
declare -A version=([qt]=6.4.2 [zlib]=1.2.13 [libpng]=1.6.39 [qrencode]=4.1.1 [zxing]=1.4.0)
declare -A folder_name=([qt]=qt [zlib]=zlib [libpng]=libpng [qrencode]=qrencode [zxing]=zxing-cpp)
all_parts=(qt zlib libpng qrencode zxing)
optional=" zxing "
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=("${all_parts[@]}")

prefix_of() { echo "$cache/${folder_name[$1]}-${version[$1]}-$triple"; }
stamp=.quendo-instalado

export CCACHE_NOHASHDIR=1

# The source packages, from the same archive as the machine's binary packages.
deb_src() {
  local sources=/etc/apt/sources.list.d/quendo-deb-src.sources
  if [ ! -f "$sources" ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "qt-mingw: $sources is missing (run as root to add Debian's source packages)" >&2
      exit 1
    fi
    echo "qt-mingw: adding Debian's source packages ($sources)" >&2
    # The machine's own entries, with deb-src for deb: same URIs, suites, components and keys.
    sed -n 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/p; /^\(URIs\|Suites\|Components\|Signed-By\):/p; /^[[:space:]]*$/p' \
      /etc/apt/sources.list.d/debian.sources > "$sources"
    apt-get update -qq >&2
  fi
}

# Unpacks Debian's source package of part $1 into $cache/src, once, and prints the folder. The
# archive's versions are tried newest first; one whose files are not all served (this archive lacks
# some) is skipped. Where no version is complete but an upstream tarball was served, that is
# unpacked without Debian's patches, and said so.
fetch_source() {
  local part=$1 package=${source_package[$1]} want=${version[$1]}
  local dir=$cache/src/$package-$want
  if [ -d "$dir" ]; then
    echo "$dir"
    return
  fi
  deb_src
  mkdir -p "$cache/src"
  local tmp v upstream
  tmp=$(mktemp -d "$cache/src/.fetch.XXXXXX")
  for v in $(apt-cache showsrc --only-source "$package" | sed -n 's/^Version: //p' | sort -u -r -V); do
    upstream=${v#*:}
    upstream=${upstream%-*}
    upstream=${upstream%%[+~]*}
    upstream=${upstream%.dfsg}
    [ "$upstream" = "$want" ] || continue
    if (cd "$tmp" && apt-get source -qq --download-only "$package=$v" >/dev/null 2>&1); then
      (cd "$tmp" && dpkg-source --no-check -x ./*.dsc unpacked >/dev/null 2>&1)
      mv "$tmp/unpacked" "$dir"
      break
    fi
  done
  if [ ! -d "$dir" ]; then
    local orig
    orig=$(ls "$tmp"/"${package}"_*.orig.tar.* 2>/dev/null | head -1 || true)
    if [ -z "$orig" ]; then
      rm -rf "$tmp"
      echo "qt-mingw: Debian's archive serves no complete source of $package $want" >&2
      return 1
    fi
    echo "qt-mingw: $package: only the upstream tarball is served; built without Debian's patches" >&2
    mkdir "$tmp/unpacked"
    tar -xf "$orig" -C "$tmp/unpacked" --strip-components=1
    mv "$tmp/unpacked" "$dir"
  fi
  rm -rf "$tmp"
  echo "$dir"
}

# The compilers of the Windows build, as a toolchain file at $1. Qt's qt.toolchain.cmake chain-loads
# the one Qt was built with, so Qt's copy lives inside Qt's folder and outlives any checkout. The
# C++ runtime stays in its DLLs (libstdc++, libgcc, winpthread), one copy beside the program shared
# by Qt's DLLs and the program.
write_toolchain() {
  mkdir -p "$(dirname "$1")"
  cat > "$1" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

# Configures, builds (ninja's progress shown) and installs the CMake project $2 as part $1, with the
# options that follow; the configure output goes to a log beside the build. With only_target set,
# builds that target alone and installs nothing (the caller does).
cmake_part() {
  local part=$1 src=$2
  shift 2
  local prefix work
  prefix=$(prefix_of "$part")
  work=$cache/build/$(basename "$prefix")
  rm -rf "$work"
  mkdir -p "$work"
  echo "qt-mingw: configuring $part ${version[$part]} for $triple in $work"
  CCACHE_BASEDIR=$work cmake -S "$src" -B "$work" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    "$@" > "$work/configure.log" 2>&1 || {
      tail -40 "$work/configure.log" >&2
      echo "qt-mingw: configuring $part failed, see $work/configure.log" >&2
      return 1
    }
  echo "qt-mingw: building $part with $jobs jobs"
  if [ -n "${only_target:-}" ]; then
    CCACHE_BASEDIR=$work cmake --build "$work" -j "$jobs" --target "$only_target"
  else
    CCACHE_BASEDIR=$work cmake --build "$work" -j "$jobs"
    cmake --install "$work" >/dev/null
  fi
}

build_qt() {
  local src prefix
  src=$(fetch_source qt)
  prefix=$(prefix_of qt)
  write_toolchain "$prefix/mingw-w64-$triple.cmake"
  # Debian's tarball leaves out src/3rdparty/iaccessible2 and src/3rdparty/wintab: accessibility
  # and tablet events are off. Everything quendo does not use is off too, which keeps the build
  # short; the image, font and regular-expression libraries are Qt's own copies.
  cmake_part qt "$src" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-$triple.cmake" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF \
    -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_accessibility=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_md4c=OFF
}

# The small libraries share one toolchain file, kept in the cache.
deps_toolchain=$cache/build/mingw-w64-$triple.cmake

build_zlib() {
  local src prefix
  src=$(fetch_source zlib)
  prefix=$(prefix_of zlib)
  write_toolchain "$deps_toolchain"
  # Only the static library, which whatever finds zlib here links in: Debian's tarball has no
  # win32/ folder, whose resource file zlib's DLL needs.
  only_target=zlibstatic cmake_part zlib "$src" -DCMAKE_TOOLCHAIN_FILE="$deps_toolchain"
  local work=$cache/build/$(basename "$prefix")
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$src/zlib.h" "$work/zconf.h" "$prefix/include/"
  cp "$work/libzlibstatic.a" "$prefix/lib/"
}

build_libpng() {
  local src
  src=$(fetch_source libpng)
  write_toolchain "$deps_toolchain"
  cmake_part libpng "$src" -DCMAKE_TOOLCHAIN_FILE="$deps_toolchain" \
    -DCMAKE_FIND_ROOT_PATH="$(prefix_of zlib)" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
}

build_qrencode() {
  local src
  src=$(fetch_source qrencode)
  write_toolchain "$deps_toolchain"
  cmake_part qrencode "$src" -DCMAKE_TOOLCHAIN_FILE="$deps_toolchain" \
    -DBUILD_SHARED_LIBS=OFF -DWITH_TOOLS=NO -DWITH_TESTS=NO -DWITHOUT_PNG=YES
}

build_zxing() {
  local src
  src=$(fetch_source zxing)
  write_toolchain "$deps_toolchain"
  cmake_part zxing "$src" -DCMAKE_TOOLCHAIN_FILE="$deps_toolchain" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_WRITERS=ON -DBUILD_READERS=ON -DBUILD_EXAMPLES=OFF \
    -DBUILD_BLACKBOX_TESTS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYTHON_MODULE=OFF
}

# libpng links zlib.
declare -A needs=([libpng]=zlib)

ready=()
for part in "${parts[@]}"; do
  [ -n "${version[$part]:-}" ] || { echo "qt-mingw: unknown part '$part' (${all_parts[*]})" >&2; exit 2; }
done
setup_done=
build_part() {
  local part=$1 prefix
  prefix=$(prefix_of "$part")
  if [ -n "${needs[$part]:-}" ]; then
    build_part "${needs[$part]}"
  fi
  if [ -f "$prefix/$stamp" ]; then
    return 0
  fi
  mkdir -p "$cache"
  # One build of a part at a time on the machine: a second run waits, then finds it done.
  local lock
  exec {lock}> "$cache/.lock-$(basename "$prefix")"
  flock "$lock"
  if [ ! -f "$prefix/$stamp" ]; then
    if [ -z "$setup_done" ]; then
      scripts/setup.sh
      setup_done=1
    fi
    rm -rf "$prefix"
    local TIMEFORMAT="qt-mingw: $part took %0lR (CPU: %0lU user, %0lS system)"
    time "build_$part"
    date -u +%FT%TZ > "$prefix/$stamp"
  fi
  exec {lock}>&-
}

failed=()
for part in "${parts[@]}"; do
  # Each part in a subshell of its own, which stops at its first failure (as this script does); an
  # optional part that fails leaves the others built.
  set +e
  (set -e; build_part "$part")
  status=$?
  set -e
  if [ $status -eq 0 ]; then
    ready+=("$part")
  elif [[ $optional == *" $part "* ]]; then
    echo "qt-mingw: $part (optional) not built" >&2
  else
    failed+=("$part")
  fi
done
for part in "${ready[@]}"; do
  echo "$part=$(prefix_of "$part")"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "qt-mingw: not built: ${failed[*]}" >&2
  exit 1
fi
