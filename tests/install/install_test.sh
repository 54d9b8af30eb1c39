#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, checks what lands there,
# then builds hosts against it as a user would, and runs them: for each
# library a host linked by name (header and library found through
# pkg-config), built as C and as C++ under every standard with -pedantic
# and warnings as errors, and a host that loads it with dlopen; then the
# two example hosts of examples/: korax's prints a receipt on the installed
# printer simulator, whose page is read back by an independent QR decoder,
# and jov's runs the worked example of docs/jov.md, every step as the page
# writes it, from an empty database of a server of its own to three signed
# report files.
#   install_test.sh BUILD_DIR C_COMPILER CXX_COMPILER SOURCE_DIR [SANITIZERS]
# SANITIZERS: those the tree was built with; the hosts need their runtime.
set -euo pipefail
build=${1:?build folder}
cc=${2:?C compiler}
cxx=${3:?C++ compiler}
source=${4:?folder of the host sources}
sanitize=${5:-}

root=$(cd "$source/../.." && pwd)
work=$(mktemp -d)
# The database server's folder: outside $work, which only its owner may
# enter, as the server runs as the postgres user.
pgdir=$(mktemp -d /tmp/kx-install-pg.XXXXXX)
simulador=""
limpar() {
  if [[ -n $simulador ]]; then kill "$simulador" 2>/dev/null || true; fi
  if [[ -d $pgdir/data ]]; then (cd / && bash "$root/scripts/postgres.sh" stop "$pgdir"); fi
  rm -rf "$work" "$pgdir"
}
trap limpar EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

for f in lib/libkorax.so lib/libkorax.so.3 lib/libjov.so lib/libjov.so.3 include/korax/korax.h include/jov/jov.h \
         lib/pkgconfig/korax.pc lib/pkgconfig/jov.pc; do
  [[ -f $prefix/$f ]] || fail "$f is not installed"
done
for f in bin/kx_mopra bin/korax_printer_sim bin/jov_cifra; do
  [[ -x $prefix/$f ]] || fail "$f is not installed as a program"
done
manual=$("$prefix/bin/jov_cifra" --help) || fail "jov_cifra --help failed"
[[ $manual == "JOV_CIFRA(1)"*SYNOPSIS*OPTIONS*FILES*"EXIT STATUS"* ]] || fail "jov_cifra --help: $manual"
soname() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
needs() { readelf -d "$1" | grep -q "NEEDED.*\[$2\]"; }
# The version node named after a SONAME: libkorax.so.3 gives LIBKORAX_3.
node_of() { local base=${1%%.so.*}; base=${base#lib}; echo "LIB${base^^}_${1##*.so.}"; }
for lib in korax jov; do
  file=$prefix/lib/lib$lib.so
  [[ $(soname "$file") == "lib$lib.so.3" ]] || fail "lib$lib.so has SONAME '$(soname "$file")'"
  node=$(node_of "$(soname "$file")")
  # The one version it defines besides the file's own, and every export in it.
  defined=$(readelf -V "$file" | sed -n '/\.gnu\.version_d/,/^$/{/Flags: none/s/.*Name: //p}')
  [[ $defined == "$node" ]] || fail "lib$lib.so defines the versions '$defined', not $node"
  outside=$(readelf --dyn-syms -W "$file" | awk '$4 == "FUNC" && $5 == "GLOBAL" && $7 != "UND" {print $8}' |
            grep -v "@@$node\$" || true)
  [[ -z $outside ]] || fail "lib$lib.so exports outside $node: $outside"
  # The functions it exports are those its installed header declares, no
  # more and no fewer.
  exported=$(readelf --dyn-syms -W "$file" | awk '($5 == "GLOBAL" || $5 == "WEAK") && $7 != "UND" && $7 != "ABS" {sub(/@.*/, "", $8); print $8}' |
             sort | tr '\n' ' ')
  declared=$(grep -o '_CHAMADA [A-Za-z_][A-Za-z0-9_]*(' "$prefix/include/$lib/$lib.h" | sed 's/.* //; s/($//' |
             sort | tr '\n' ' ')
  [[ -n $declared && $exported == "$declared" ]] ||
    fail "lib$lib.so exports '$exported', its header declares '$declared'"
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
  # It records the node of each export it uses.
  readelf -V "$work/${lib}_host_c99" | grep -A1 "File: lib$lib\.so\.3" | grep -q "Name: $(node_of "lib$lib.so.3")" ||
    fail "the $lib host does not need the version $(node_of "lib$lib.so.3")"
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

# ---- examples/korax_exemplo.c: a receipt on the installed printer simulator.
mkdir "$work/korax_exemplo"
cd "$work/korax_exemplo"
read -r -a flags <<<"$(pkg-config --cflags --libs korax)"
"$cc" -std=c99 -pedantic -Wall -Wextra -Werror "${san[@]}" "$root/examples/korax_exemplo.c" "${flags[@]}" \
  -o korax_exemplo || fail "examples/korax_exemplo.c does not build"
# The simulator runs until told to stop: one that ended at the cut would be
# gone before the example's last status query.
"$prefix/bin/korax_printer_sim" --port-file sim.port --seconds 120 --output "$PWD/pagina-%d.bmp" \
  >sim.txt 2>&1 &
simulador=$!
# The port file is written whole once the simulator listens; it is there,
# or the simulator has ended, within its own bound.
while [[ ! -s sim.port ]] && kill -0 "$simulador" 2>/dev/null; do sleep 0.05; done
[[ -s sim.port ]] || fail "the printer simulator did not start: $(cat sim.txt)"
saida=$(LD_LIBRARY_PATH=$prefix/lib ./korax_exemplo "127.0.0.1:$(cat sim.port)" 2>erros.txt) ||
  fail "korax_exemplo failed: $saida $(cat erros.txt)"
[[ $saida == $'model: VX693\nstate: Impressora operacional\nprinted' ]] || fail "korax_exemplo said: $saida"
# Stopping, the simulator writes every page it was sent, cut or not.
kill -TERM "$simulador"
wait "$simulador" || fail "the printer simulator failed: $(cat sim.txt)"
simulador=""
[[ -f pagina-1.bmp ]] || fail "no page was printed: $(cat sim.txt)"
ZXingReader pagina-1.bmp | grep -qx 'Text: *"https://exemplo.com.br/recibo/1"' ||
  fail "the receipt's QR code does not read back: $(ZXingReader pagina-1.bmp)"

# ---- docs/jov.md's worked example, on a server of its own whose role has
# no date style or encoding of its own: the library needs neither.
cd / # the server runs as the postgres user, who may not enter $work
eval "$(bash "$root/scripts/postgres.sh" start "$pgdir")"
psql -X -q -v ON_ERROR_STOP=1 -h "$KX_PG_HOST" -p "$KX_PG_PORT" -U postgres -d postgres -c "ALTER ROLE kx RESET ALL"
# The software house's key texts: two lines of 256 hexadecimal digits.
ead() { od -An -tx1 -N128 /dev/urandom | tr -d ' \n'; echo; }
{ ead; ead; } >"$work/chave-ead.txt"
# The page's first block names these; the test gives them its own values.
ajustes=(PREFIX EXEMPLOS PASTA ASSINADOR CHAVE_EAD PGHOST PGPORT PGDATABASE PGUSER)
pagina=$root/docs/jov.md
passos() { # the sh blocks of the example's section; "settings": only that block, else all others
  awk -v quais="$1" '/^## /{secao = ($0 ~ /^## A worked example/)}
    secao && /^```sh/ {bloco = 1; ajuste = ($0 ~ /settings/); next}
    bloco && /^```/ {bloco = 0; next}
    bloco && ((quais == "settings") == ajuste) {print}' "$pagina"
}
nomes=$(passos settings | grep -o '\b[A-Z_]*=' | tr -d '=' | sort | tr '\n' ' ')
[[ $nomes == "$(printf '%s\n' "${ajustes[@]}" | sort | tr '\n' ' ')" ]] ||
  fail "docs/jov.md's example names the settings '$nomes', not ${ajustes[*]}"
{
  echo 'set -euo pipefail'
  printf 'PREFIX=%q\nEXEMPLOS=%q\nPASTA=%q\nASSINADOR=%q\nCHAVE_EAD=%q\n' "$prefix" "$root/examples" \
    "$work/jov_exemplo" "$build/tests/jov/assinatura_completa" "$work/chave-ead.txt"
  printf 'export PGHOST=%q PGPORT=%q PGDATABASE=%q PGUSER=%q\n' "$KX_PG_HOST" "$KX_PG_PORT" "$KX_PG_DATABASE" "$KX_PG_USER"
  # The host is built as this tree's libraries were (their sanitizers).
  printf 'cc() { command %q' "$cc"
  ((${#san[@]} == 0)) || printf ' %q' "${san[@]}"
  printf ' "$@"; }\n'
  passos steps
} >"$work/exemplo_jov.sh"
saida=$(cd "$work" && bash exemplo_jov.sh 2>"$work/exemplo_jov.err") ||
  fail "docs/jov.md's example failed: $saida $(cat "$work/exemplo_jov.err")"
paf=$work/jov_exemplo/paf
[[ $saida == "written: $paf/vendas.txt $paf/registro.txt $paf/requisicoes.txt"* ]] ||
  fail "docs/jov.md's example said: $saida"
# Each file holds its records and ends in the stand-in signer's record.
for arquivo in vendas.txt:Z1 registro.txt:U1 requisicoes.txt:W1; do
  texto=$(tr -d '\r' <"$paf/${arquivo%%:*}")
  [[ $texto == "${arquivo##*:}45678901000123"* && $texto == *$'\n'EADSIMULADA ]] ||
    fail "$arquivo of docs/jov.md's example: $texto"
done
[[ ! -s $work/exemplo_jov.err ]] || fail "docs/jov.md's example wrote on standard error: $(cat "$work/exemplo_jov.err")"
echo "installed into $prefix; hosts by name (C ${c_standards[*]}, C++ ${cxx_standards[*]}) and by dlopen ran;" \
  "examples/korax_exemplo.c printed, docs/jov.md's example wrote three signed reports"
