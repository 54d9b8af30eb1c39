#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the benchmarks
# need, when any is missing, and the packages named as arguments. A rerun on
# a ready machine installs nothing.
set -euo pipefail

packages=(
  # build
  cmake g++ make ninja-build pkg-config libgtest-dev libgmock-dev
  libqrencode-dev libcrypto++-dev unixodbc-dev
  # tests: independent decoders and real peers
  python3 postgresql odbc-postgresql ghostscript zxing-cpp-tools zbar-tools
  umockdev libxml2-utils libssl-dev python3-pil
  # tests of files' access lists and extended attributes (setfacl, getfacl,
  # setfattr, getfattr), and the pt_BR locale source the host-condition
  # table compiles with localedef
  acl attr locales
  # the zone files the time-zone tests name zones by
  tzdata
  # the free bitmap fonts the engine's glyph tables are generated from
  xfonts-base xfonts-terminus
  # the benchmarks (bench/), which the test command builds: Google
  # Benchmark and the libraries they are measured against
  libbenchmark-dev libpugixml-dev libzint-dev
  # the fuzz tree: clang, its libFuzzer and sanitizer run-times, and the
  # symbolizer that names the lines of a finding's stack
  clang libclang-rt-14-dev llvm
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
