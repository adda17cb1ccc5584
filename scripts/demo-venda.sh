#!/usr/bin/env bash
# The main job in one command, needing no one at the screen: installs what is missing, builds quendo
# (GCC, Release, in build/demo) and the stand-in PayGo Web library, makes a demo folder with its own
# "Quendo.ini" (trace boxes off, unattended, receipts to a file printer port) and an approval
# scenario (scripts/pasta-venda.sh), runs
#   quendo venda 03 DEMO<timestamp> 1999
# there, and tells the result line, the exit code and where the receipts and the log copy went.
#   scripts/demo-venda.sh [demo folder, default build/demo/venda]
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$PWD

scripts/setup.sh

build=build/demo
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$raiz}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
echo "demo: building quendo and the stand-in PayGo Web library in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DQUENDO_SANITIZE=OFF -DQUENDO_FUZZ=OFF >/dev/null
# Minutes on a fresh machine: the build's own progress line shows how far it is.
cmake --build "$build" -j "$(nproc)" --target quendo pgweblib_standin

demo=${1:-$build/venda}
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)
# A portable copy: in a folder its user may write to, the program keeps its TEF folder, TEF log and
# sale file beside itself (an installed one keeps them in the user's data folder).
cp "$build/app/quendo" "$demo/quendo"
# "Quendo.ini" (trace boxes off, unattended, receipts to impressora.prn) and the scenario: the host
# approves a credit payment of 19,99 that asks to be confirmed, with both receipt copies. A fresh
# host for each demonstration: the same request numbers come again.
scripts/pasta-venda.sh "$demo" pgweb
impressora=$demo/impressora.prn

id=DEMO$(date -u +%Y%m%d%H%M%S)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
echo "demo: cd $demo && quendo venda 03 $id 1999"
set +e
(
  cd "$demo" &&
    PathPGWebLib="$raiz/$build/testlibs/completa/libPGWebLib.so" PGWEBLIB_SCENARIO="$demo/cenario.txt" \
      ./quendo venda 03 "$id" 1999 2>"$demo/stderr.txt"
)
codigo=$?
set -e

resultado=$demo/tmp/tef_03_$id.txt
echo
if [ -f "$resultado" ]; then
  echo "result line:  $(head -n 1 "$resultado")"
else
  echo "result line:  (no result file; see $demo/stderr.txt)"
fi
echo "exit code:    $codigo"
echo "result file:  $resultado"
echo "log copy:     $demo/tmp/tef_03_$id.log"
echo "receipts:     $impressora ($(wc -c <"$impressora") bytes of ESC/POS; readable text: strings $impressora)"
echo "host ledger:  $demo/host-ledger.txt ($(grep -c '^C|' "$demo/host-ledger.txt" 2>/dev/null || echo 0) confirmed)"
exit "$codigo"
