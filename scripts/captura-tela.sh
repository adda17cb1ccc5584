#!/usr/bin/env bash
# Takes docs/quendo-venda-qrcode.png: the narrow window of "venda" during a PayGo Web payment
# (scripted in the stand-in library) that shows a QR code, on a virtual X server.
#   scripts/captura-tela.sh [build folder, default build/gcc]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/gcc}
cmake --build "$build" --target quendo_captura_tela
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$build/tests/app/quendo_captura_tela" docs/quendo-venda-qrcode.png
echo "docs/quendo-venda-qrcode.png"
