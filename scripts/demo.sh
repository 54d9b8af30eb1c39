#!/usr/bin/env bash
# Sets everything up and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release >/dev/null
cmake --build build/release -j "$(nproc)"
echo "demo: nothing to run yet"
