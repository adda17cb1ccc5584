#!/usr/bin/env bash
# quendo.exe paying under 32-bit Wine, each sale run the same way by the Linux quendo in the same run
# and compared byte for byte (the first time the vendors' 32-bit stdcall entry points are called):
#   - "venda 03 ID 1999" through the stand-in PGWebLib.dll: the exit code, the result file, the log
#     copy, the printed bytes, and the host's ledger and transcript;
#   - "ativar" with the sale's TEF file left pending, as a run that ended between the host's
#     approval and its confirmation leaves it: confirmed once (the host's ledger and transcript);
#   - the same sale through the stand-in CliSiTef32I.dll, for a caller whose identifier has accents;
#   - the installer (scripts/instalador-win32.sh) installs silently with the demonstration libraries,
#     the installed quendo.exe --version, then its sale from a working folder of its own, with the
#     sale's files in the user's data folder and nothing written in Program Files; the uninstaller
#     leaves nothing of the program, its Start-menu entry or its registration.
# Each side runs a portable copy (the program and its libraries, as a shop keeps them in a folder of
# its own, from scripts/quendo-win32.sh and the gcc build) in a folder readied by
# scripts/pasta-venda.sh: unattended, receipts to a file port, Brazilian regional settings.
#   scripts/test-windows-app.sh [build prefix, default build/test]
# quendo.exe and its folder come from <prefix>-win32/quendo-win32, the Linux side from <prefix>-gcc
# (built here when missing); the runs are left in <prefix>-win32/vendas.
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/.."
raiz=$PWD

build=${1:-build/test}
# Qt's Windows plugin draws through Wine's X11 driver: one virtual screen for every run. (Without
# one, Wine gives the window no display and quendo.exe never gets to exit.)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$script" "$@"
fi

linux=$build-gcc
app=$build-win32/quendo-win32
if [ ! -x "$app/quendo.exe" ]; then
  echo "test-windows-app: $app/quendo.exe is missing (scripts/quendo-win32.sh $build-win32)" >&2
  exit 1
fi
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$raiz}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
if [ ! -f "$linux/CMakeCache.txt" ]; then
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc \
    -DCMAKE_CXX_COMPILER=g++ -DQUENDO_SANITIZE=OFF -DQUENDO_FUZZ=OFF >/dev/null
fi
cmake --build "$linux" -j "$(nproc)" --target quendo pgweblib_standin clisitef_standin >/dev/null

# A 32-bit Wine of our own beside the 32-bit build, made once. Wine takes the Windows regional
# settings from the locale variables: Brazilian ones, as at the shops and on the Linux side. Set
# before Wine's first start, and the first start waited for.
export WINEPREFIX=$raiz/$build-win32/wine
export WINEARCH=win32
export WINEDEBUG=-all
# No debugger for a crash (Wine's would wait for someone): a vendor entry point called with the wrong
# calling convention ends the run at once, with its fault on standard error.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export LC_ALL=pt_BR.UTF-8
scripts/wine32.sh
trap 'wineserver -k 2>/dev/null || true' EXIT

vendas=$raiz/$build-win32/vendas
rm -rf "$vendas"

falhou() {
  echo "test-windows-app: $*" >&2
  exit 1
}

# prepare <folder> <linux|windows> <pgweb|sitef>: a portable copy readied for the sale.
preparar() {
  mkdir -p "$1"
  if [ "$2" = windows ]; then
    cp -r "$app/." "$1/"
  else
    cp "$linux/app/quendo" "$linux/testlibs/completa/libPGWebLib.so" \
      "$linux/testlibs/completa/libCliSiTef.so" "$1/"
  fi
  scripts/pasta-venda.sh "$1" "$3"
}

# run <folder> <linux|windows|instalado> <argument...>: quendo there (the installed one for
# "instalado"), its output to saida.txt and erros.txt; prints the
# exit code. A box left waiting for a person would end the run rather than the test command.
rodar() {
  local pasta=$1 lado=$2 codigo=0
  shift 2
  if [ "$lado" = windows ] || [ "$lado" = instalado ]; then
    local programa=quendo.exe
    [ "$lado" = windows ] || programa=$instalado\\quendo.exe
    (cd "$pasta" && PGWEBLIB_SCENARIO=cenario.txt CLISITEF_SCENARIO=cenario.txt \
      timeout -k 5 120 wine "$programa" "$@" >saida.txt 2>erros.txt) || codigo=$?
  else
    (cd "$pasta" && QT_QPA_PLATFORM=offscreen PGWEBLIB_SCENARIO=cenario.txt CLISITEF_SCENARIO=cenario.txt \
      timeout -k 5 120 ./quendo "$@" >saida.txt 2>erros.txt) || codigo=$?
  fi
  echo "$codigo"
}

# The files that name things each system names in its own way, made comparable. Only these differ,
# and only because of whose they are, so they are replaced, never dropped:
#   - the sale's folder, which each side writes as its system does ("/x/linux" and "Z:\x\windows",
#     separators included, on the lines that name it; a transcript writes a backslash as \x5C):
#     "<pasta>/";
#   - the library's file name (libPGWebLib.so, PGWebLib.dll): "<PGWebLib>";
#   - the moment a SiTef function starts, which the program takes from its own clock and hands the
#     library and its log (date and time), and names the function's pending record after (to the
#     millisecond): the two sides start at different moments. Each must still be a moment.
normalizar() {
  PASTA=$2 perl -pe '
    s/\\x5C/\\/g;
    s/\Q$ENV{PASTA}\E/<pasta>/g;
    s{\\}{/}g if /<pasta>/;
    s/\blibPGWebLib\.so\b|\bPGWebLib\.dll\b/<PGWebLib>/g;
    s/Data: \d{8} Hora: \d{6}/Data: <data> Hora: <hora>/g;
    s/^(\w+SiTefInterativo\(.*?), \d{8}, \d{6}, /$1, <data>, <hora>, /;
    s/^899-105 = \d{17}(\r?)$/899-105 = <momento>$1/;
  ' "$1"
}

# compare <what> <linux file> <windows file> [normalise]: byte for byte.
comparar() {
  local o=$1 l=$2 w=$3
  [ -f "$l" ] || falhou "$o: no $l"
  [ -f "$w" ] || falhou "$o: no $w"
  if [ "${4:-}" = normalizar ]; then
    normalizar "$l" "$pastaLinux" >"$l.normalizado"
    normalizar "$w" "$pastaWindows" >"$w.normalizado"
    l=$l.normalizado
    w=$w.normalizado
  fi
  if ! cmp -s "$l" "$w"; then
    diff -a "$l" "$w" | head -n 20 >&2 || true
    falhou "$o: Linux and Windows differ ($l, $w)"
  fi
  echo "  $o: equal ($(wc -c <"$w") bytes)"
}

# The sale on both sides, compared; <biblioteca> is pgweb or sitef, <id> the caller's identifier.
venda() {
  local biblioteca=$1 id=$2
  pastaLinux=$vendas/$biblioteca/linux
  pastaWindows=$vendas/$biblioteca/windows
  preparar "$pastaLinux" linux "$biblioteca"
  preparar "$pastaWindows" windows "$biblioteca"
  pastaWindows=$(winepath -w "$pastaWindows" 2>/dev/null)
  local l w
  l=$(rodar "$vendas/$biblioteca/linux" linux venda 03 "$id" 1999)
  w=$(rodar "$vendas/$biblioteca/windows" windows venda 03 "$id" 1999)
  [ "$l" = 0 ] || { cat "$vendas/$biblioteca/linux/erros.txt" >&2; falhou "$biblioteca: Linux's sale exited with $l"; }
  [ "$w" = 0 ] || { cat "$vendas/$biblioteca/windows/erros.txt" >&2; falhou "$biblioteca: Windows' sale exited with $w"; }
  head -n 1 "$vendas/$biblioteca/windows/tmp/tef_03_$id.txt" | grep -q '^OK|' ||
    falhou "$biblioteca: the result line is '$(head -n 1 "$vendas/$biblioteca/windows/tmp/tef_03_$id.txt")'"
  local a
  for a in tmp/tef_03_$id.txt impressora.prn host-ledger.txt; do
    comparar "$a" "$vendas/$biblioteca/linux/$a" "$vendas/$biblioteca/windows/$a"
  done
  for a in tmp/tef_03_$id.log host-transcript.txt; do
    comparar "$a" "$vendas/$biblioteca/linux/$a" "$vendas/$biblioteca/windows/$a" normalizar
  done
  [ "$(grep -c '^C|' "$vendas/$biblioteca/windows/host-ledger.txt")" = 1 ] ||
    falhou "$biblioteca: the host's ledger holds no single confirmed payment"
  # A portable copy, in a folder its user may write to, keeps its files beside itself.
  for a in Venda.ini quendo.log tef; do
    [ -e "$vendas/$biblioteca/windows/$a" ] || falhou "$biblioteca: the portable copy kept no $a beside itself"
  done
}

echo "test: quendo.exe venda 03 ID 1999 through PGWebLib.dll, under Wine and on Linux"
venda pgweb ID

echo "test: quendo.exe ativar with the sale's TEF file left pending"
for lado in linux windows; do
  pasta=$vendas/pgweb/$lado
  # The state of a run that ended after the host approved and the response was stored, before the
  # confirmation: the stored response says its confirmation was not sent, the host holds it pending.
  tef=$(ls "$pasta"/tef/*.tef)
  [ "$(wc -l <<<"$tef")" = 1 ] || falhou "$lado: the sale left $(wc -l <<<"$tef") TEF files"
  grep -q '^899-001 = S' "$tef" || falhou "$lado: the sale's TEF file was not confirmed"
  sed -i 's/^899-001 = S/899-001 = N/' "$tef"
  sed -i 's/^C|/P|/' "$pasta/host-ledger.txt"
  mv "$pasta/host-transcript.txt" "$pasta/host-transcript-venda.txt"
  codigo=$(rodar "$pasta" "$lado" ativar)
  [ "$codigo" = 0 ] || { cat "$pasta/erros.txt" >&2; falhou "$lado: ativar exited with $codigo"; }
  [ "$(grep -c '^PW_iConfirmation(' "$pasta/host-transcript.txt")" = 1 ] ||
    falhou "$lado: ativar did not confirm the pending payment once"
  [ "$(grep -c '^C|' "$pasta/host-ledger.txt")" = 1 ] && ! grep -q '^P|' "$pasta/host-ledger.txt" ||
    falhou "$lado: the host's ledger after ativar: $(cat "$pasta/host-ledger.txt")"
done
pastaLinux=$vendas/pgweb/linux
pastaWindows=$(winepath -w "$vendas/pgweb/windows" 2>/dev/null)
comparar "host-ledger.txt" "$vendas/pgweb/linux/host-ledger.txt" "$vendas/pgweb/windows/host-ledger.txt"
comparar "host-transcript.txt" "$vendas/pgweb/linux/host-transcript.txt" \
  "$vendas/pgweb/windows/host-transcript.txt" normalizar
echo "  confirmed once on both sides"

# The caller's identifier with accents: Windows hands a program its arguments in the ANSI code page
# (one byte a letter), Linux in UTF-8; the result file's name and lines must be the same.
echo "test: quendo.exe venda 03 AÇÃO-7 1999 through CliSiTef32I.dll, under Wine and on Linux"
venda sitef AÇÃO-7
echo "test: quendo.exe paid under Wine as quendo does on Linux"

echo "test: the installer, silently under Wine"
versao=$(sed -n 's/^project(Quendo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=$build-win32/quendo-setup-$versao.exe
[ -f "$setup" ] || falhou "$setup is missing (scripts/instalador-win32.sh $build-win32)"
# Windows' own folders, as this Wine names them.
janelas() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
instalado=$(janelas ProgramFiles)\\Quendo
instaladoUnix=$(winepath -u "$instalado" 2>/dev/null)
dados=$(winepath -u "$(janelas LOCALAPPDATA)\\quendo" 2>/dev/null)
menu=$(winepath -u "$(janelas ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs\\Quendo" 2>/dev/null)
chave='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quendo'
# What an earlier run left behind goes first: this one starts from a machine without Quendo.
if [ -e "$instaladoUnix/desinstalar.exe" ]; then
  wine "$instalado\\desinstalar.exe" /S >/dev/null 2>&1 || true
  timeout 120 wineserver -w || true
fi
rm -rf "$instaladoUnix" "$dados" "$menu"

timeout -k 5 300 wine "$setup" /S /DEMO >/dev/null 2>&1 || falhou "the silent install failed"
# The installer hands its work to no other process, but Wine's own may still be writing.
timeout 120 wineserver -w || true
for arquivo in quendo.exe Qt6Core.dll Qt6Widgets.dll libstdc++-6.dll platforms/qwindows.dll \
  desinstalar.exe PGWebLib.dll CliSiTef32I.dll cenarios/pgweb-credito-1999.txt; do
  [ -f "$instaladoUnix/$arquivo" ] || falhou "installed without $arquivo"
done
[ -f "$menu/Quendo.lnk" ] || falhou "no Start-menu entry in $menu"
wine reg query "$chave" /v UninstallString 2>/dev/null | grep -q 'desinstalar.exe' ||
  falhou "the uninstaller is not registered in Add or remove programs"
echo "  installed in $instalado, with its Start-menu entry and its uninstaller registered"

trabalho=$vendas/instalado
scripts/pasta-venda.sh "$trabalho" pgweb
# Files by size and time, folders by name: the program finds out whether it may write in its folder
# by making a file there that is gone when closed, which leaves the folder's time changed under Wine.
listagem() { (cd "$instaladoUnix" && find . \( -type d -printf '%p/\n' \) -o -printf '%p %s %T@\n' | sort); }
antes=$(listagem)
versaoInstalada=$(cd "$trabalho" && timeout -k 5 120 wine "$instalado\\quendo.exe" --version 2>/dev/null | tr -d '\r')
[ "$versaoInstalada" = "quendo $versao" ] || falhou "the installed quendo.exe --version says '$versaoInstalada'"
codigo=$(rodar "$trabalho" instalado venda 03 ID 1999)
[ "$codigo" = 0 ] || { cat "$trabalho/erros.txt" >&2; falhou "the installed quendo.exe's sale exited with $codigo"; }
for a in tmp/tef_03_ID.txt impressora.prn host-ledger.txt; do
  comparar "installed: $a" "$vendas/pgweb/linux/$a" "$trabalho/$a"
done
# The program's folder is not the user's: the sale file, the TEF log and the TEF folder are in the
# user's data folder, and nothing was written beside the program.
for a in Venda.ini quendo.log tef/PGWeb; do
  [ -e "$dados/$a" ] || falhou "no $a in the user's data folder $dados"
done
depois=$(listagem)
[ "$antes" = "$depois" ] ||
  falhou "written in the program's folder: $(diff <(echo "$antes") <(echo "$depois") | head -n 5)"
echo "  '$versaoInstalada' installed: sale approved, its files in %LOCALAPPDATA%\\quendo"

timeout -k 5 120 wine "$instalado\\desinstalar.exe" /S >/dev/null 2>&1 || falhou "the silent uninstall failed"
# The uninstaller runs from a copy of itself that it starts and does not wait for.
timeout 120 wineserver -w || true
[ ! -e "$instaladoUnix" ] || falhou "left after the uninstall: $(cd "$instaladoUnix" && find . | head -n 5)"
[ ! -e "$menu" ] || falhou "the Start-menu entry is left after the uninstall"
! wine reg query "$chave" >/dev/null 2>&1 || falhou "the uninstaller is still registered"
[ -f "$dados/Venda.ini" ] || falhou "the uninstall removed the user's data"
echo "  uninstalled: the program's folder, its Start-menu entry and its registration gone; the user's data kept"
