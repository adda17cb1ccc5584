#!/usr/bin/env bash
# The typical receipt through our printer pipeline (code page 850, Epson) and through the npm peer
# encoder, in the same run: receipts per second of each and their ratio.
# Usage: bench/comparar_recibo.sh [path of bench_posprinter] (default build/gcc/bench/bench_posprinter)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/gcc/bench/bench_posprinter}

if [ ! -d bench/peer/node_modules ]; then
  (cd bench/peer && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
fi

ours=$("$bench" --benchmark_filter='BM_ReciboTipico/2$' --benchmark_format=json |
  node -e 'let t="";process.stdin.on("data",d=>t+=d).on("end",()=>{const b=JSON.parse(t).benchmarks[0];
    console.log(Math.round(b.items_per_second), b.heap_pico_KB)})')
peer=$(cd bench/peer && node recibo.mjs 3 | sed -n 's/.*receipts_per_second=\([0-9]*\).*/\1/p')
read -r ours_rps heap_kb <<<"$ours"
echo "quendo receipts/s (cp850, Epson): $ours_rps   peak heap per receipt: ${heap_kb} KB"
echo "peer  receipts/s (cp850, ESC/POS): $peer"
node -e "console.log('ratio: ' + ($ours_rps / $peer).toFixed(1) + 'x')"
