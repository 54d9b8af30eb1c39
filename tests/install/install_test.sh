#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, checks what lands there,
# then builds a C host against it as a user would (the header and the
# library found through pkg-config) and runs it.
#   install_test.sh BUILD_DIR C_COMPILER HOST_SOURCE [SANITIZERS]
# SANITIZERS: those the tree was built with; the host needs their runtime.
set -euo pipefail
build=${1:?build folder}
cc=${2:?C compiler}
source=${3:?host source}
sanitize=${4:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

for f in lib/libkorax.so lib/libkorax.so.3 lib/libjov.so lib/libjov.so.3 include/korax/korax.h \
         lib/pkgconfig/korax.pc; do
  [[ -f $prefix/$f ]] || fail "$f is not installed"
done
for f in bin/kx_mopra bin/korax_printer_sim; do
  [[ -x $prefix/$f ]] || fail "$f is not installed as a program"
done
soname() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
[[ $(soname "$prefix/lib/libkorax.so") == libkorax.so.3 ]] || fail "libkorax.so has SONAME '$(soname "$prefix/lib/libkorax.so")'"
[[ $(soname "$prefix/lib/libjov.so") == libjov.so.3 ]] || fail "libjov.so has SONAME '$(soname "$prefix/lib/libjov.so")'"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[[ $(pkg-config --variable=prefix korax) == "$prefix" ]] || fail "korax.pc names prefix '$(pkg-config --variable=prefix korax)'"
read -r -a flags <<<"$(pkg-config --cflags --libs korax)"
san=()
[[ -z $sanitize ]] || san=(-fsanitize="$sanitize")
"$cc" -std=c11 -Wall -Wextra -Werror "${san[@]}" "$source" "${flags[@]}" -o "$work/host" || fail "the host does not build"
readelf -d "$work/host" | grep -q 'NEEDED.*\[libkorax\.so\.3\]' || fail "the host does not need libkorax.so.3"

# The library starts its session in the current folder ("log.txt").
mkdir "$work/run"
cd "$work/run"
output=$(LD_LIBRARY_PATH=$prefix/lib "$work/host") || fail "the host failed: $output"
[[ $output == "installed korax answered" ]] || fail "the host said: $output"
[[ -f log.txt ]] || fail "the installed library wrote no log.txt"
echo "installed into $prefix; the host built with: ${flags[*]}"
