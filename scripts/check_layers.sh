#!/usr/bin/env bash
# Checks that every include of the tree is written from the top of the tree
# and that every include of the libraries points down.
#
# An include of the tree names its file from the tree's top, as the build's
# one include folder finds it ("korax/base/Texto.hpp"), never from the
# including file's folder ("Texto.hpp", "../base/Texto.hpp"): a relative
# include is found by the compiler's own search before the layers are
# looked at, and would pass a layer that this check never sees. So a quoted
# include must begin with a folder of the tree, and no include may hold a
# "." or ".." step. This holds in every folder that holds sources (the
# tests, the fuzz targets and the benchmarks as well); the layers below are
# the libraries'.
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
# The tools (the printer simulator, the fake printer that the tests, the
# simulator and the benchmarks link, the generators) may include the
# libraries and each other, never tests/: a tool that is installed or run by
# itself must not be built from test code.
#
# Usage: scripts/check_layers.sh [ROOT]   (ROOT: the tree, default this one)
# Prints each offending include as FILE:LINE: text: why, and exits 1 when
# there is one; 0 when every include is written from the top and points down.
set -euo pipefail
shopt -s extglob
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# Bottom first; layers joined by '+' stand side by side (one rank).
korax_layers=(base settings printer documents context services api)
jov_layers=(base configuration database automation+datamodule prices reports api)

# Each helper below sets a variable of the caller (rank, layer, why) rather
# than printing: a command substitution forks a subshell for each of some
# two thousand includes, which takes minutes on a loaded machine.

rank_of_layer() { # library layer -> rank (1 = base), 0 when it is no layer
  local -n layers=$1_layers
  local i
  rank=0
  for i in "${!layers[@]}"; do
    if [[ +${layers[$i]}+ == *+"$2"+* ]]; then
      rank=$((i + 1))
      return
    fi
  done
}

# The layer of a path of a library (a source file, or what an include names):
# its first folder, "top" for a file at the library's top.
layer_of_path() {
  local rest=${2#"$1"/}
  case $1/$rest in
    korax/korax.h | jov/jov.h) layer=api ;;
    */*/*) layer=${rest%%/*} ;;
    *) layer=top ;;
  esac
}

# Why FILE may not include TARGET within the library LIB; empty when it may.
layer_refusal() {
  local lib=$1 file=$2 target=$3 lf lt rf rt layer rank
  layer_of_path "$lib" "$file"
  lf=$layer
  layer_of_path "$lib" "$target"
  lt=$layer
  if [[ $lf == top ]]; then
    [[ $lib == korax ]] || why="$lib/ holds no file of its own: each lies in a layer"
    return
  fi
  rank_of_layer "$lib" "$lf"
  rf=$rank
  rank_of_layer "$lib" "$lt"
  rt=$rank
  if ((rf == 0)); then
    why="$lib/$lf is no layer of $lib (add it to scripts/check_layers.sh)"
  elif [[ $lt == top && $lib == korax ]]; then
    why="$target is the shared library's own, above the layers"
  elif [[ $lt == top ]]; then
    why="$target lies in no layer of $lib"
  elif ((rt == 0)); then
    why="$lib/$lt is no layer of $lib"
  elif ((rt > rf)); then
    why="$lf may not include $lt, a layer above it"
  elif ((rt == rf)) && [[ $lt != "$lf" ]]; then
    why="$lf may not include $lt, a layer beside it"
  fi
}

# The folders of the tree that hold sources, each scanned; a quoted include
# begins with one of them.
tree_folders=(korax jov kx_mopra platform tools tests fuzz bench)

# Why an include written with DELIMITER (" or <) naming TARGET is not
# written from the top of the tree (in why); empty when it is.
unrooted() { # DELIMITER TARGET
  why=
  if [[ /$2/ == */../* || /$2/ == */./* ]]; then
    why="a path with a '.' or '..' step: name the file from the top of the tree"
    return
  fi
  if [[ $1 == '"' && " ${tree_folders[*]} " != *" ${2%%/*} "* ]]; then
    why="not written from the top of the tree (\"korax/...\", \"jov/...\", \"platform/...\")"
  fi
}

# Why FILE may not include TARGET (in why); empty when it may.
refusal() {
  local file=$1 target=$2 from=${1%%/*} to=${2%%/*}
  why=
  case $from in
    tests | fuzz | bench) return ;;
  esac
  if [[ $from == tools ]]; then
    [[ $to != tests ]] || why="a tool never includes tests/"
    return
  fi
  case $to in
    tools | tests) why="a library or program never includes $to/"; return ;;
  esac
  case $from in
    platform)
      [[ $to == platform || $to != @(korax|jov|kx_mopra) ]] || why="platform/ includes only platform/"
      ;;
    kx_mopra)
      [[ $to != @(korax|jov) ]] || why="kx_mopra never includes $to/"
      ;;
    korax | jov)
      if [[ $to == @(korax|jov|kx_mopra) && $to != "$from" ]]; then
        why="$from never includes $to/"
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
  [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
  target=${BASH_REMATCH[2]}
  unrooted "${BASH_REMATCH[1]}" "$target"
  [[ -n $why ]] || refusal "$file" "$target"
  if [[ -n $why ]]; then
    echo "$file:$line: $text: $why"
    status=1
  fi
done < <(grep -rnE --include='*.[ch]' --include='*.[ch]pp' '^[[:space:]]*#[[:space:]]*include' \
           "${tree_folders[@]}" 2>/dev/null | LC_ALL=C sort -t: -k1,1 -k2,2n)

if ((status == 0)); then
  echo "check_layers: every include is written from the top and points down"
fi
exit $status
