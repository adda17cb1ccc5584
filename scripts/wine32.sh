#!/usr/bin/env bash
# Makes (once) the 32-bit Wine prefix the Windows program runs in, for scripts/test-windows-app.sh
# and scripts/captura-tela-windows.sh, under the caller's locale (Wine takes the Windows regional
# settings from it at the first start), and waits for Wine's first start to end.
#   WINEPREFIX=<folder> scripts/wine32.sh
set -euo pipefail
: "${WINEPREFIX:?set WINEPREFIX to the folder of the prefix}"
export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
if [ ! -d "$WINEPREFIX" ]; then
  wine wineboot --init >/dev/null 2>&1
fi
timeout 120 wineserver -w || wineserver -k 2>/dev/null || true
# Windows' own fonts, as every Windows has them: Debian's 32-bit Wine does not find the ones of
# fonts-wine by itself, and Qt then takes a mathematical font for "MS Shell Dlg" (Tahoma) and draws
# no text in its line edits.
fontes=$WINEPREFIX/drive_c/windows/Fonts
if [ -d /usr/share/wine/fonts ] && [ ! -e "$fontes/tahoma.ttf" ]; then
  cp /usr/share/wine/fonts/*.ttf "$fontes/"
fi
