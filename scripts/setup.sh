#!/usr/bin/env bash
# Installs the Debian packages Quendo needs to build and test, and the pt_BR.UTF-8 locale that the
# tests use. Safe to run again: it does nothing (quickly and quietly) when all is in place.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # image files other than monochrome BMPs (the usual BMP depths, PNG logos)
  libstb-dev
  locales
  # the print spooler: libcups for the device layer, and the daemon and lpadmin for the tests' private
  # print server
  libcups2-dev cups-daemon cups-client
  # USB printers: libusb to list and drive them, umockdev to replay recorded ones in the tests
  libusb-1.0-0-dev umockdev libumockdev-dev
  # Bluetooth printers: BlueZ over D-Bus (sd-bus) and RFCOMM sockets; the tests mock BlueZ on a
  # private bus
  libsystemd-dev libbluetooth-dev dbus-daemon python3-dbusmock
  # the application: Qt 6 Widgets and Test, zxing-cpp for the on-screen QR code (and reading it back
  # in tests), and a virtual screen for the documentation's screenshot
  qt6-base-dev qt6-base-dev-tools libgl-dev libzxing-dev fonts-dejavu-core xvfb xauth
  # the receipt preview: its PNG pictures, and a second reader of its bar codes in the tests
  libpng-dev zbar-tools
  # the Windows cross builds (MinGW-w64 with posix threads, GoogleTest's source) and Wine, which runs
  # the 64-bit tests; 32-bit Wine (from the i386 architecture, added below) runs quendo.exe, which is
  # 32-bit because the vendors' TEF libraries are, and NSIS builds its installer
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 wine32:i386 nsis
  # Wine's own fonts (Tahoma behind Windows' "MS Shell Dlg", copied into the 32-bit prefix by
  # scripts/wine32.sh): without them Qt under Wine draws no text in its line edits. The README's
  # Windows pictures are taken with xwd (x11-apps), xwininfo (x11-utils) and netpbm
  # (scripts/captura-tela-windows.sh)
  fonts-wine x11-apps x11-utils netpbm
  # the Debian packages: dpkg-shlibdeps finds the program's library dependencies, lintian checks them
  # (scripts/pacote-deb.sh)
  dpkg-dev lintian
)

# wine32 is an i386 package: dpkg must know the architecture before apt can find it (the next apt
# update then fetches its package lists).
added_arch=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: the i386 architecture is missing (run as root to add it; 32-bit Wine needs it)" >&2
    exit 1
  fi
  echo "setup: adding the i386 architecture"
  dpkg --add-architecture i386
  added_arch=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ] || [ "$added_arch" -eq 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# pt_BR.UTF-8 is where the tests check the Brazilian decimal separator and date format.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: the pt_BR.UTF-8 locale is missing (run as root to generate it)" >&2
    exit 1
  fi
  echo "setup: generating the pt_BR.UTF-8 locale"
  sed -i 's/^# *pt_BR.UTF-8 UTF-8/pt_BR.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi

# Node.js and npm run the checks that use a reader or a peer this project did not write. A machine
# that already has a Node.js (from Debian or elsewhere) keeps it; one without gets Debian's.
if ! command -v npm >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: npm is missing (run as root to install it); the Node checks are skipped" >&2
  else
    echo "setup: installing nodejs npm"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
  fi
fi

# Node packages of the checks that use a reader or a peer this project did not write, where the
# machine has Node. Their install scripts build nothing we use, so they are not run.
for dir in tests/posprinter/node bench/peer; do
  # Installed again when the lock file has changed since (a package added or moved on).
  if command -v npm >/dev/null && [ -f "$dir/package-lock.json" ] &&
     { [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; }; then
    echo "setup: installing the npm packages of $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts >/dev/null) ||
      echo "setup: npm packages of $dir not installed; its check is skipped" >&2
  fi
done
