#!/usr/bin/env bash
# Sets everything up and runs the main job: a sample receipt printed by
# libkorax.so on the printer simulator (a VX693 on a loopback TCP port),
# which writes the printed page as a one-bit BMP image.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release >/dev/null
# The library, the simulator and the host; the tests are the test command's.
cmake --build build/release -j "$(nproc)" --target korax korax_printer_sim korax_demo_host

out=demo-output
mkdir -p "$out"
rm -f "$out"/receipt-*.bmp "$out/simulator.port"
build/release/tools/printer_simulator/korax_printer_sim \
  --port-file "$out/simulator.port" --output "$out/receipt-%d.bmp" --pages 1 --seconds 60 &
simulator=$!
trap 'kill "$simulator" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$out/simulator.port" ] && break
  sleep 0.1
done
port=$(cat "$out/simulator.port")

# A host program loads libkorax.so in a temporary folder, points its
# settings at the simulator, prints the receipt and shows the log.
build/release/tools/demo_host/korax_demo_host --printer "127.0.0.1:$port" "$PWD/build/release/korax/libkorax.so"
wait "$simulator" || true
trap - EXIT
echo
echo "demo: the printed receipt is $out/receipt-1.bmp"
