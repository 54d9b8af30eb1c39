#!/usr/bin/env bash
# Sets up, builds a release tree with the benchmarks (build/bench) and
# prints one table of ratios, each pair measured side by side in one run on
# the same input. See bench/README.md for what each row measures.
#
#   scripts/bench.sh            # the whole table (about 5 minutes)
#   KX_BENCH_JOBS=3 scripts/bench.sh
#   KX_BENCH_NFCE=100000 scripts/bench.sh   # row 6b at 100,000 NFC-e, not 1,000,000
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

dir=build/bench
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKX_BENCH=ON >/dev/null
cmake --build "$dir" -j "${KX_BENCH_JOBS:-$(nproc)}" --target korax kx_bench_micro kx_bench_print kx_bench_nagle \
  jov kx_bench_report sign_bema_completa
lib=$PWD/$dir/korax/libkorax.so
nagle=$PWD/$dir/bench/libkx_bench_nagle.so
out=$(mktemp -d /tmp/kx-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT

# Rows 1 to 4: the pairs interleaved at random, five times each. The
# PDF417 encoder writes its segment lines to the standard output, as the
# system's encoder does: that goes to /dev/null, the figures to the file.
echo "bench: rows 1-4 (XML, PDF417, bar codes, engine)"
"$dir/bench/kx_bench_micro" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_out="$out/micro.json" --benchmark_out_format=json >/dev/null

# Rows 5 and 7: one process per printer path, the printer in a child.
print() { # name [env...] -- arguments
  local name=$1
  shift
  if ! env "$@" >"$out/$name.txt" 2>"$out/$name.err"; then
    echo "failed $(tail -n 1 "$out/$name.err")" >"$out/$name.txt"
  fi
}
run="$dir/bench/kx_bench_print"
echo "bench: row 7 (latency, with and without Nagle's algorithm)"
print latency "$run" "$lib" latency
print latency_nagle LD_PRELOAD="$nagle" "$run" "$lib" latency
print lines "$run" "$lib" lines 115200
print lines_nagle LD_PRELOAD="$nagle" "$run" "$lib" lines 115200
echo "bench: row 5 (100-item CF-e SAT extract; the 9,600 B/s paths take a while)"
print receipt_cpu "$run" "$lib" receipt VX693 tcp 0 20
for model in VX693 VX478 VX462; do
  line=serial
  [ "$model" = VX693 ] && line=tcp
  m=$(echo "$model" | tr 'A-Z' 'a-z')
  print "receipt_${m}_115200" "$run" "$lib" receipt "$model" "$line" 115200 3
  print "receipt_${m}_9600" "$run" "$lib" receipt "$model" "$line" 9600 1
done

# Row 6: the report against the bare fetch, on a PostgreSQL server of its
# own (port $KX_PG_PORT, default 55432), signed by the tests' stand-in of
# the signing library.
echo "bench: row 6 (VendasCPFCNPJ on PostgreSQL)"
pgdir=$(mktemp -d /tmp/kx-bench-pg.XXXXXX)
trap 'scripts/postgres.sh stop "$pgdir" >/dev/null 2>&1 || true; rm -rf "$pgdir" "$out"' EXIT
eval "$(scripts/postgres.sh start "$pgdir")"
print vendas LD_LIBRARY_PATH="$PWD/$dir/tests/jov/assinatura_completa" "$dir/bench/kx_bench_report"
echo "bench: row 6b (RegistroPaf of ${KX_BENCH_NFCE:-1000000} NFC-e on PostgreSQL; long)"
print registro LD_LIBRARY_PATH="$PWD/$dir/tests/jov/assinatura_completa" KX_BENCH_NFCE="${KX_BENCH_NFCE:-1000000}" \
  "$dir/bench/kx_bench_report" registro

echo
python3 bench/table.py "$out"
