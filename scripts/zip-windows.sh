#!/usr/bin/env bash
# The Windows zip of a cross build (scripts/test-windows.sh makes one): the stand-in DLLs under the
# vendors' file names, each variant in its folder (stand-ins/completa is the whole library), and the core test programs, which carry their
# runtime inside. The core libraries are static: they are inside every program that uses them.
#   scripts/zip-windows.sh <cross build folder>
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/zip-windows.sh <cross build folder>}
pasta=$build/quendo-windows
rm -rf "$pasta" "$build/quendo-windows-x64.zip"
mkdir -p "$pasta/tests"
for variante in "$build"/testlibs/*/; do
  compgen -G "$variante*.dll" >/dev/null || continue
  mkdir -p "$pasta/stand-ins/$(basename "$variante")"
  cp "$variante"*.dll "$pasta/stand-ins/$(basename "$variante")/"
done
find "$build/tests" -name '*.exe' -exec cp {} "$pasta/tests/" \;
(cd "$pasta" && cmake -E tar cf ../quendo-windows-x64.zip --format=zip .)
rm -rf "$pasta"
echo "zip: $build/quendo-windows-x64.zip"
