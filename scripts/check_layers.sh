#!/usr/bin/env bash
# Checks that every include of the libraries points down.
#
# korax is built in layers; a file may include its own layer and the layers
# below it, never one above. From the top:
#
#   api        the exports and their frame (korax/korax.h is theirs)
#   services   the print services behind the exports
#   context    the library context: session, printers, detection, selection
#   documents  the fiscal documents and their printouts
#   printer    drivers, the software printer, transports, symbols, images
#   settings   the INI engine and the parameter set
#   base       what every layer shares: texts, numbers, dates, the logger
#
# Below them all is platform/, which includes only itself. The deliverables
# korax, jov and kx_mopra include none of each other, and no library or
# program includes tools/ or tests/.
#
# Usage: scripts/check_layers.sh [ROOT]   (ROOT: the tree, default this one)
# Prints each offending include as FILE:LINE: text, and exits 1 when there is
# one; 0 when every include points down.
set -euo pipefail
shopt -s extglob
root=${1:-"$(dirname "$0")/.."}
cd "$root"

layers=(base settings printer documents context services api)  # bottom first

rank_of_layer() { # layer -> rank (1 = base), 0 when it is no layer
  local i
  for i in "${!layers[@]}"; do
    if [[ ${layers[$i]} == "$1" ]]; then
      echo $((i + 1))
      return
    fi
  done
  echo 0
}

# The layer of a korax path (a source file, or what an include names).
layer_of_korax_path() {
  local rest=${1#korax/}
  case $rest in
    korax.h) echo api ;;
    */*) echo "${rest%%/*}" ;;
    *) echo top ;;  # the shared library's own sources beside the layers
  esac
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
    jov | kx_mopra)
      [[ $to != @(korax|jov|kx_mopra) || $to == "$from" ]] || echo "$from never includes $to/"
      ;;
    korax)
      case $to in
        jov | kx_mopra) echo "korax never includes $to/"; return ;;
        korax) ;;
        *) return ;;
      esac
      local lf lt rf rt
      lf=$(layer_of_korax_path "$file")
      lt=$(layer_of_korax_path "$target")
      [[ $lf == top ]] && return
      rf=$(rank_of_layer "$lf")
      rt=$(rank_of_layer "$lt")
      if ((rf == 0)); then
        echo "korax/$lf is no layer of korax (add it to scripts/check_layers.sh)"
      elif [[ $lt == top ]]; then
        echo "korax/$lt sources are the shared library's own"
      elif ((rt == 0)); then
        echo "korax/$lt is no layer of korax"
      elif ((rt > rf)); then
        echo "$lf may not include $lt, a layer above it"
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
