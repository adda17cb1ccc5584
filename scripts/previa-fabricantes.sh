#!/usr/bin/env bash
# Draws the README's receipt of three makers: docs/recibo-tres-fabricantes.txt (the printer's tags)
# printed by the printer component as an Epson, a Bematech and a Daruma printer (code page 850, 48
# columns), each capture drawn by quendo-preview in its model's dialect:
# docs/quendo-preview-epson.png, docs/quendo-preview-bematech.png, docs/quendo-preview-daruma.png.
#   scripts/previa-fabricantes.sh [build folder, default build/gcc]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/gcc}
cmake --build "$build" --target imprimir_recibo quendo-preview
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for par in ppEscPosEpson:epson ppEscBematech:bematech ppEscDaruma:daruma; do
  modelo=${par%%:*}
  nome=${par#*:}
  "$build/tests/posprinter/imprimir_recibo" "$modelo" < docs/recibo-tres-fabricantes.txt > "$tmp/$nome.bin"
  "$build/posprinter/quendo-preview" --modelo "$modelo" "$tmp/$nome.bin" "docs/quendo-preview-$nome.png"
  echo "docs/quendo-preview-$nome.png"
done
