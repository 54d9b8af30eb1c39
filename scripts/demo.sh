#!/usr/bin/env bash
# Sets everything up and runs the main job: a sample receipt, a CF-e SAT
# sale extract and an NFC-e DANFE printed by libkorax.so on the printer
# simulator (a VX693 on a loopback TCP port), which writes each printed page
# as a one-bit BMP image.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release >/dev/null
# The library, the simulator and the host; the tests are the test command's.
cmake --build build/release -j "$(nproc)" --target korax korax_printer_sim korax_demo_host

# The sample documents (invented shop and consumer) and the security code
# their NFC-e QR code is signed with: a sample's, never a shop's.
samples="$PWD/tools/demo_host/samples"
sample_csc="CSC-DE-AMOSTRA-NAO-E-DE-LOJA"
sample_id_csc="000001"

out=demo-output
mkdir -p "$out"
rm -f "$out"/receipt-*.bmp "$out"/extrato-cfe-sat.bmp "$out"/danfe-nfce.bmp "$out/simulator.port"
build/release/tools/printer_simulator/korax_printer_sim \
  --port-file "$out/simulator.port" --output "$out/receipt-%d.bmp" --pages 3 --seconds 60 &
simulator=$!
trap 'kill "$simulator" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$out/simulator.port" ] && break
  sleep 0.1
done
port=$(cat "$out/simulator.port")

# A host program loads libkorax.so in a temporary folder, points its
# settings at the simulator, prints the receipt and the two fiscal
# documents (the CF-e from its path, the NFC-e from its text) and shows the
# log.
status=0
build/release/tools/demo_host/korax_demo_host --printer "127.0.0.1:$port" --samples "$samples" \
  --csc "$sample_csc" --id-csc "$sample_id_csc" "$PWD/build/release/korax/libkorax.so" || status=$?
wait "$simulator" || true
trap - EXIT
# One page per cut, in printing order.
[ -f "$out/receipt-2.bmp" ] && mv "$out/receipt-2.bmp" "$out/extrato-cfe-sat.bmp"
[ -f "$out/receipt-3.bmp" ] && mv "$out/receipt-3.bmp" "$out/danfe-nfce.bmp"
echo
echo "demo: the printed receipt is $out/receipt-1.bmp"
echo "demo: the CF-e SAT sale extract is $out/extrato-cfe-sat.bmp"
echo "demo: the NFC-e DANFE is $out/danfe-nfce.bmp"
# The host's last line goes to a new device without a cut: when it reached
# the simulator before it stopped, it is kept as a page of its own.
[ -f "$out/receipt-4.bmp" ] && echo "demo: the last line, printed without a cut, is $out/receipt-4.bmp"
exit "$status"
