#!/usr/bin/env bash
# Checks that every include of the libraries points down.
#
# korax and jov are each built in layers; a file may include its own layer
# and the layers below it, never one above, nor one beside it. From the top:
#
#   korax                                 jov
#   api        the exports and their      api            the exports (jov/jov.h)
#              frame (korax/korax.h)                     and the initialisation
#   services   the print services         reports        the report data module,
#   context    the library context:                      writers, records, product
#              session, printers,                        list, report files, signing
#              detection, selection       prices         the price lookup
#   documents  the fiscal documents and   automation,    the automation object
#              their printouts            datamodule     wrapper; beside it the base
#   printer    drivers, the software                     data module
#              printer, transports,       database       the database-neutral
#              symbols, images                           components
#   settings   the INI engine and the     configuration  registry, stored connection
#              parameter set                             strings, key files
#   base       what every layer shares    base           the log, small routines,
#                                                        the message catalogue
#
# The files at the top of korax/ (the shared library's load code) may include
# any layer; jov's files all lie in its layers. Below them all is platform/,
# which includes only itself. The deliverables korax, jov and kx_mopra include
# none of each other, and no library or program includes tools/ or tests/.
#
# Usage: scripts/check_layers.sh [ROOT]   (ROOT: the tree, default this one)
# Prints each offending include as FILE:LINE: text, and exits 1 when there is
# one; 0 when every include points down.
set -euo pipefail
shopt -s extglob
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# Bottom first; layers joined by '+' stand side by side (one rank).
korax_layers=(base settings printer documents context services api)
jov_layers=(base configuration database automation+datamodule prices reports api)

rank_of_layer() { # library layer -> rank (1 = base), 0 when it is no layer
  local -n layers=$1_layers
  local i
  for i in "${!layers[@]}"; do
    if [[ +${layers[$i]}+ == *+"$2"+* ]]; then
      echo $((i + 1))
      return
    fi
  done
  echo 0
}

# The layer of a path of a library (a source file, or what an include names):
# its first folder, "top" for a file at the library's top.
layer_of_path() {
  local rest=${2#"$1"/}
  case $1/$rest in
    korax/korax.h | jov/jov.h) echo api ;;
    */*/*) echo "${rest%%/*}" ;;
    *) echo top ;;
  esac
}

# Why FILE may not include TARGET within the library LIB; empty when it may.
layer_refusal() {
  local lib=$1 file=$2 target=$3 lf lt rf rt
  lf=$(layer_of_path "$lib" "$file")
  lt=$(layer_of_path "$lib" "$target")
  if [[ $lf == top ]]; then
    [[ $lib == korax ]] || echo "$lib/ holds no file of its own: each lies in a layer"
    return
  fi
  rf=$(rank_of_layer "$lib" "$lf")
  rt=$(rank_of_layer "$lib" "$lt")
  if ((rf == 0)); then
    echo "$lib/$lf is no layer of $lib (add it to scripts/check_layers.sh)"
  elif [[ $lt == top && $lib == korax ]]; then
    echo "$target is the shared library's own, above the layers"
  elif [[ $lt == top ]]; then
    echo "$target lies in no layer of $lib"
  elif ((rt == 0)); then
    echo "$lib/$lt is no layer of $lib"
  elif ((rt > rf)); then
    echo "$lf may not include $lt, a layer above it"
  elif ((rt == rf)) && [[ $lt != "$lf" ]]; then
    echo "$lf may not include $lt, a layer beside it"
  fi
}

# Why FILE may not include TARGET; empty when it may.
refusal() {
  local file=$1 target=$2 from=${1%%/*} to=${2%%/*}
  case $to in
    tools | tests) echo "a library or program never includes $to/"; return ;;
  esac
  case $from in
    platform)
      [[ $to == platform || $to != @(korax|jov|kx_mopra) ]] || echo "platform/ includes only platform/"
      ;;
    kx_mopra)
      [[ $to != @(korax|jov) ]] || echo "kx_mopra never includes $to/"
      ;;
    korax | jov)
      if [[ $to == @(korax|jov|kx_mopra) && $to != "$from" ]]; then
        echo "$from never includes $to/"
      elif [[ $to == "$from" ]]; then
        layer_refusal "$from" "$file" "$target"
      fi
      ;;
  esac
}

status=0
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]] || continue
  why=$(refusal "$file" "${BASH_REMATCH[1]}")
  if [[ -n $why ]]; then
    echo "$file:$line: $text: $why"
    status=1
  fi
done < <(grep -rnE --include='*.[ch]' --include='*.[ch]pp' '^[[:space:]]*#[[:space:]]*include' \
           korax jov kx_mopra platform 2>/dev/null | LC_ALL=C sort -t: -k1,1 -k2,2n)

if ((status == 0)); then
  echo "check_layers: every include points down"
fi
exit $status
