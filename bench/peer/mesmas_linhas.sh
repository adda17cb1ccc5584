#!/usr/bin/env bash
# Our typical receipt and the two npm peers' print the same lines, with the same bold, underline and
# expanded letters (linhas.mjs reads them). Exit 77 (skipped) when the peers are not installed.
#   bench/peer/mesmas_linhas.sh <recibo_tipico program> [folder for the bytes, a temporary one by default]
set -euo pipefail
peer=$(cd "$(dirname "$0")" && pwd)
if [ ! -d "$peer/node_modules/receiptline" ] || [ ! -d "$peer/node_modules/@point-of-sale" ]; then
  echo "the npm peers are not installed here (scripts/setup.sh installs them): skipped"
  exit 77
fi
pasta=${2:-}
if [ -z "$pasta" ]; then
  pasta=$(mktemp -d)
  trap 'rm -rf "$pasta"' EXIT
fi
"$1" >"$pasta/quendo.bin"
node "$peer/recibo.mjs" encoder --bytes >"$pasta/encoder.bin"
node "$peer/recibo.mjs" receiptline --bytes >"$pasta/receiptline.bin"
n=$(node "$peer/linhas.mjs" "$pasta/quendo.bin" "$pasta/encoder.bin" "$pasta/receiptline.bin" | wc -l)
echo "the three receipts print the same $n lines, with the same bold, underline and expanded letters"
