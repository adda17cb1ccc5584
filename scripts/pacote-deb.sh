#!/usr/bin/env bash
# The Debian packages of a Linux build with the application (quendo, quendo-demo), made with CPack;
# then, as root, quendo installed from a clean folder with apt, run (quendo --version) and removed.
#   scripts/pacote-deb.sh <build folder>
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/pacote-deb.sh <build folder>}
(cd "$build" && rm -f quendo_*.deb quendo-demo_*.deb && cpack -G DEB >/dev/null)
ls "$build"/quendo_*.deb "$build"/quendo-demo_*.deb

if [ "$(id -u)" -ne 0 ]; then
  echo "pacote: not root, the packages are made but not installed" >&2
  exit 0
fi
limpa=$(mktemp -d)
trap 'rm -rf "$limpa"' EXIT
cp "$build"/quendo_*.deb "$limpa/"
cd "$limpa"
export DEBIAN_FRONTEND=noninteractive
# Another apt may hold the lock for a while (a shared machine); it is waited for.
apt-get -o DPkg::Lock::Timeout=300 install -y -qq ./quendo_*.deb >/dev/null
versao=$(quendo --version)
echo "pacote: installed, '$versao'"
apt-get -o DPkg::Lock::Timeout=300 remove -y -qq quendo >/dev/null
[ "$versao" = "quendo $(sed -n 's/^project(Quendo VERSION \([0-9.]*\).*/\1/p' "$OLDPWD/CMakeLists.txt")" ]
