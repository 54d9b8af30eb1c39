#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, checks what lands there,
# then builds hosts against it as a user would, and runs them: for each
# library a host linked by name (header and library found through
# pkg-config), built as C and as C++ under every standard with -pedantic
# and warnings as errors, and a host that loads it with dlopen.
#   install_test.sh BUILD_DIR C_COMPILER CXX_COMPILER SOURCE_DIR [SANITIZERS]
# SANITIZERS: those the tree was built with; the hosts need their runtime.
set -euo pipefail
build=${1:?build folder}
cc=${2:?C compiler}
cxx=${3:?C++ compiler}
source=${4:?folder of the host sources}
sanitize=${5:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

for f in lib/libkorax.so lib/libkorax.so.3 lib/libjov.so lib/libjov.so.3 include/korax/korax.h include/jov/jov.h \
         lib/pkgconfig/korax.pc lib/pkgconfig/jov.pc; do
  [[ -f $prefix/$f ]] || fail "$f is not installed"
done
for f in bin/kx_mopra bin/korax_printer_sim; do
  [[ -x $prefix/$f ]] || fail "$f is not installed as a program"
done
soname() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
needs() { readelf -d "$1" | grep -q "NEEDED.*\[$2\]"; }
for lib in korax jov; do
  [[ $(soname "$prefix/lib/lib$lib.so") == "lib$lib.so.3" ]] ||
    fail "lib$lib.so has SONAME '$(soname "$prefix/lib/lib$lib.so")'"
done

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
san=()
[[ -z $sanitize ]] || san=(-fsanitize="$sanitize")

# The C standards each header is written for, and every C++ one.
c_standards=(c89 c99 c11 c17)
jov_c_standards=(c99 c11 c17)
cxx_standards=(c++98 c++11 c++14 c++17 c++20)

mkdir "$work/run"
cd "$work/run"
# A registry that does not load: jov refuses every export and says why.
printf 'garbage\n' >"$work/registry.reg"
export JOV_REGISTRY=$work/registry.reg

# build_by_name LIB C_STANDARDS...: builds LIB's host as C under each
# standard given and as C++ under every one, each linked by name.
build_by_name() {
  local lib=$1 std
  shift
  [[ $(pkg-config --variable=prefix "$lib") == "$prefix" ]] ||
    fail "$lib.pc names prefix '$(pkg-config --variable=prefix "$lib")'"
  read -r -a flags <<<"$(pkg-config --cflags --libs "$lib")"
  for std in "$@"; do
    "$cc" -std="$std" -pedantic -Wall -Wextra -Werror "${san[@]}" "$source/${lib}_host.c" "${flags[@]}" \
      -o "$work/${lib}_host_$std" || fail "the $lib C host does not build as $std"
  done
  for std in "${cxx_standards[@]}"; do
    "$cxx" -x c++ -std="$std" -pedantic -Wall -Wextra -Werror "${san[@]}" "$source/${lib}_host.c" -x none \
      "${flags[@]}" -o "$work/${lib}_host_$std" || fail "the $lib C++ host does not build as $std"
  done
  needs "$work/${lib}_host_c99" "lib$lib\.so\.3" || fail "the $lib host does not need lib$lib.so.3"
  read -r -a flags <<<"$(pkg-config --cflags "$lib")"
  "$cc" -std=c99 -pedantic -Wall -Wextra -Werror "${san[@]}" "$source/${lib}_dlopen.c" "${flags[@]}" -ldl \
    -o "$work/${lib}_dlopen" || fail "the $lib dlopen host does not build"
  ! needs "$work/${lib}_dlopen" "lib$lib\.so\.3" || fail "the $lib dlopen host links lib$lib.so.3"
}

# run PROGRAM EXPECTED: runs a host against the prefix's libraries; its
# standard output must be EXPECTED, its standard error goes to a file.
run() {
  local output
  output=$(LD_LIBRARY_PATH=$prefix/lib "$1" 2>"$work/stderr.txt") || fail "$1 failed: $output $(cat "$work/stderr.txt")"
  [[ $output == "$2" ]] || fail "$1 said: $output"
}

build_by_name korax "${c_standards[@]}"
for host in "$work"/korax_host_*; do
  run "$host" "installed korax answered"
done
run "$work/korax_dlopen" "korax loaded by dlopen answered"
# The library starts its session in the current folder ("log.txt").
[[ -f log.txt ]] || fail "the installed korax wrote no log.txt"

build_by_name jov "${jov_c_standards[@]}"
for host in "$work"/jov_host_*; do
  run "$host" "installed jov answered"
  LC_ALL=C grep -aq '^jov: Erro: RequisicaoExterna n.o gerado: configura' "$work/stderr.txt" ||
    fail "$host: jov did not say why it refused: $(cat "$work/stderr.txt")"
done
run "$work/jov_dlopen" "jov loaded by dlopen answered"
LC_ALL=C grep -aq '^jov: Erro: RegistroPaf n.o gerado: ' "$work/stderr.txt" ||
  fail "jov loaded by dlopen did not say why it refused: $(cat "$work/stderr.txt")"
echo "installed into $prefix; hosts by name (C ${c_standards[*]}, C++ ${cxx_standards[*]}) and by dlopen ran"
