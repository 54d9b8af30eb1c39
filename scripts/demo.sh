#!/usr/bin/env bash
# Sets everything up and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release >/dev/null
cmake --build build/release -j "$(nproc)"
# A host program loads libkorax.so in a temporary folder, calls a few
# exports and prints the log the library wrote.
build/release/tools/demo_host/korax_demo_host build/release/korax/libkorax.so
