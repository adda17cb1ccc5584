#!/usr/bin/env bash
# Takes the README's pictures on a virtual X server, through the stand-in PayGo Web library:
# docs/quendo-venda-qrcode.png, the narrow window of "venda" during a payment that shows a QR code,
# docs/config-venda.png, the "config" window after a demonstration sale with two payments, and
# docs/config-preview.png, the "config" window after the printer test, its preview showing; both on
# a 1366x768 screen, the commonest at a counter.
#   scripts/captura-tela.sh [build folder, default build/gcc]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/gcc}
cmake --build "$build" --target quendo_captura_tela
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$build/tests/app/quendo_captura_tela" docs/quendo-venda-qrcode.png
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/app/quendo_captura_tela" config docs/config-venda.png
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/app/quendo_captura_tela" preview docs/config-preview.png
echo "docs/quendo-venda-qrcode.png docs/config-venda.png docs/config-preview.png"
