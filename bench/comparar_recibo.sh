#!/usr/bin/env bash
# The typical receipt through our printer pipeline (code page 850, Epson) and through the npm peer
# encoder, in the same run: receipts per second of each, on the wall clock and on the CPU clock, and
# their ratio on each clock.
# Usage: bench/comparar_recibo.sh [path of bench_posprinter] (default build/gcc/bench/bench_posprinter)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/gcc/bench/bench_posprinter}

if [ ! -d bench/peer/node_modules ]; then
  (cd bench/peer && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
fi

# Both sides are counted on both clocks: wall-clock time (the benchmark's real_time, the peer's
# hrtime) and the process's CPU time (the benchmark's cpu_time, the peer's cpuUsage). A ratio only
# ever divides figures of the same clock.
ours=$("$bench" --benchmark_filter='BM_ReciboTipico/2$' --benchmark_format=json |
  node -e 'let t="";process.stdin.on("data",d=>t+=d).on("end",()=>{const b=JSON.parse(t).benchmarks[0];
    const s={ns:1e-9,us:1e-6,ms:1e-3,s:1}[b.time_unit];
    console.log(Math.round(1/(b.real_time*s)), Math.round(1/(b.cpu_time*s)), b.heap_pico_KB)})')
peer=$(cd bench/peer && node recibo.mjs 3)
peer_wall=$(sed -n 's/.*receipts_per_second=\([0-9]*\).*/\1/p' <<<"$peer")
peer_cpu=$(sed -n 's/.*receipts_per_cpu_second=\([0-9]*\).*/\1/p' <<<"$peer")
read -r ours_wall ours_cpu heap_kb <<<"$ours"
echo "quendo receipts/s (cp850, Epson):   wall-clock $ours_wall   CPU $ours_cpu   peak heap per receipt: ${heap_kb} KB"
echo "peer  receipts/s (cp850, ESC/POS): wall-clock $peer_wall   CPU $peer_cpu"
node -e "console.log('ratio, wall-clock: ' + ($ours_wall / $peer_wall).toFixed(1) + 'x   ratio, CPU: ' +
  ($ours_cpu / $peer_cpu).toFixed(1) + 'x')"
