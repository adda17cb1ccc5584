#!/usr/bin/env bash
# Takes the README's pictures of quendo.exe under 32-bit Wine, on a virtual X server of 1366x768
# (the commonest screen at a counter), through the stand-in PGWebLib.dll of its folder:
#   docs/windows-config.png        the "config" window, as it opens
#   docs/windows-venda-qrcode.png  the narrow window of "venda" while the payment shows its QR code
# Each picture is the program's window alone, as Wine draws it (xwd, then netpbm to PNG).
#   scripts/captura-tela-windows.sh [build folder of scripts/quendo-win32.sh, default build/win32-app]
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/.."
raiz=$PWD
build=${1:-build/win32-app}
if [ -z "${DISPLAY:-}" ] || [ -z "${QUENDO_CAPTURA_XVFB:-}" ]; then
  exec env QUENDO_CAPTURA_XVFB=1 xvfb-run -a -s "-screen 0 1366x768x24" "$script" "$@"
fi
app=$build/quendo-win32
[ -x "$app/quendo.exe" ] || { echo "captura: $app/quendo.exe is missing (scripts/quendo-win32.sh $build)" >&2; exit 1; }

export WINEPREFIX=$raiz/$build/wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=pt_BR.UTF-8
scripts/wine32.sh
trap 'wineserver -k 2>/dev/null || true' EXIT

pasta=$raiz/$build/captura
rm -rf "$pasta"
mkdir -p "$pasta"
cp -r "$app/." "$pasta/"

# The id of quendo.exe's window (a named top-level window of its own, not Wine's input method
# window), once it is on the screen; nothing after 60 s.
janela() {
  local i id
  for ((i = 0; i < 600; i++)); do
    id=$(xwininfo -root -tree 2>/dev/null |
      awk '/\("quendo\.exe" "quendo\.exe"\)/ && $2 ~ /^"/ && !/"Default IME"/ { print $1; exit }')
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$id"
      return
    fi
    sleep 0.1
  done
}

capturar() { # <window id> <picture>
  xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$2"
  echo "$2"
}

# "config": the configuration page of a shop that pays with PayGo Web and prints on an Epson printer
# of 48 columns.
printf '[TEF]\r\nGP=1\r\n[Quendo]\r\nExibirRastro=0\r\n[PosPrinter]\r\nModelo=1\r\nPorta=FILE:impressora.prn\r\nColunas=48\r\n' \
  >"$pasta/Quendo.ini"
(cd "$pasta" && wine quendo.exe config >/dev/null 2>&1) &
id=$(janela)
[ -n "$id" ] || { echo "captura: the config window never showed" >&2; exit 1; }
sleep 2 # its first paint
capturar "$id" docs/windows-config.png
wineserver -k
wait || true

# "venda": the host asks the customer to pay by reading a QR code, then waits for the payment a
# while (the library answers "nothing yet"), then approves it.
printf '[TEF]\r\nGP=1\r\nQRCode=3\r\n[Quendo]\r\nExibirRastro=0\r\n' >"$pasta/Quendo.ini"
{
  printf 'transcript = transcricao.txt\n[transaction]\n'
  printf 'during.8055 = 00020101021226880014br.gov.bcb.pix2566qrcode.exemplo.com.br/pix/v2/cobv/9d36b84fc70b478fb95c12729b90ca25530398654041.005802BR5913LOJA EXEMPLO6009SAO PAULO62070503***6304ABCD\n'
  printf 'step = capture\nrecord = 8055 20\nrec.szPrompt = LEIA O QR CODE NO APLICATIVO DO BANCO\n'
  for ((i = 0; i < 100; i++)); do printf 'step = nothing\n'; done
  printf 'step = 0\nresult.50 = 42\nresult.53 = PIX\nresult.66 = APROVADA\nresult.67 = 1\nresult.68 = L42\nresult.69 = E42\nresult.37 = 1999\n'
} >"$pasta/cenario.txt"
rm -f "$pasta/transcricao.txt"
(cd "$pasta" && PGWEBLIB_SCENARIO=cenario.txt wine quendo.exe venda 03 QR1 1999 >/dev/null 2>&1) &
# The QR code is on screen once the library has answered "nothing yet" a few times.
for ((i = 0; i < 600; i++)); do
  chamadas=$(grep -c '^PW_iExecTransac' "$pasta/transcricao.txt" 2>/dev/null) || chamadas=0
  [ "$chamadas" -ge 5 ] && break
  sleep 0.1
done
id=$(janela)
[ -n "$id" ] || { echo "captura: the venda window never showed" >&2; exit 1; }
capturar "$id" docs/windows-venda-qrcode.png
wait || true
