#!/usr/bin/env bash
# The typical receipt through our printer pipeline (code page 850, Epson) and through two npm peers
# (an encoder with a builder interface, and receiptline, which reads a receipt text as we read tags),
# in the same run. First the three receipts' bytes must print the same lines (bench/peer/mesmas_linhas.sh);
# then receipts per second of each, on the wall clock and on the CPU clock, and our ratio to each
# peer on each clock: a ratio only ever divides figures of the same clock.
# Usage: bench/comparar_recibo.sh [build folder, default build/gcc] (with bench_posprinter and
#        recibo_tipico built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/gcc}

if [ ! -d bench/peer/node_modules/receiptline ]; then
  (cd bench/peer && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bench/peer/mesmas_linhas.sh "$build/bench/recibo_tipico" "$tmp"

# Both clocks on every side: wall-clock time (the benchmark's real_time, the peers' hrtime) and the
# process's CPU time (the benchmark's cpu_time, the peers' cpuUsage).
ours=$("$build/bench/bench_posprinter" --benchmark_filter='BM_ReciboTipico/2$' --benchmark_format=json |
  node -e 'let t="";process.stdin.on("data",d=>t+=d).on("end",()=>{const b=JSON.parse(t).benchmarks[0];
    const s={ns:1e-9,us:1e-6,ms:1e-3,s:1}[b.time_unit];
    console.log(Math.round(1/(b.real_time*s)), Math.round(1/(b.cpu_time*s)), b.heap_pico_KB)})')
read -r ours_wall ours_cpu heap_kb <<<"$ours"
printf '%-12s receipts/s  wall-clock %8s   CPU %8s   bytes %5s   peak heap per receipt: %s KB\n' \
  quendo "$ours_wall" "$ours_cpu" "$(wc -c <"$tmp/quendo.bin")" "$heap_kb"
for peer in encoder receiptline; do
  linha=$(node bench/peer/recibo.mjs "$peer" 3)
  wall=$(sed -n 's/.*receipts_per_second=\([0-9]*\).*/\1/p' <<<"$linha")
  cpu=$(sed -n 's/.*receipts_per_cpu_second=\([0-9]*\).*/\1/p' <<<"$linha")
  printf '%-12s receipts/s  wall-clock %8s   CPU %8s   bytes %5s   ours/%s: wall-clock %sx, CPU %sx\n' \
    "$peer" "$wall" "$cpu" "$(wc -c <"$tmp/$peer.bin")" "$peer" \
    "$(node -e "console.log(($ours_wall / $wall).toFixed(1))")" "$(node -e "console.log(($ours_cpu / $cpu).toFixed(1))")"
done
