#!/usr/bin/env bash
# Regenerates posprinter/OvraPreviewFonte.cpp, the preview's bitmap fonts, from DejaVu Sans Mono
# (Debian's fonts-dejavu-core) with stb_truetype (libstb-dev). Run from anywhere; needs a C++ compiler.
set -euo pipefail
aqui="$(cd "$(dirname "$0")" && pwd)"
raiz="$(cd "$aqui/../.." && pwd)"
fonte=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
c++ -std=c++20 -O1 -o "$tmp/gerar_fonte" "$aqui/gerar_fonte.cpp" -lstb -lm
"$tmp/gerar_fonte" "$fonte" > "$tmp/OvraPreviewFonte.cpp"
mv "$tmp/OvraPreviewFonte.cpp" "$raiz/posprinter/OvraPreviewFonte.cpp"
echo "gerar.sh: posprinter/OvraPreviewFonte.cpp written"
