#!/usr/bin/env bash
# scripts/check_layers.sh over a small tree of its own: each case is one
# include in one file, and the check's verdict on it (an empty verdict: the
# include is allowed). Then the check over this repository, which must pass.
set -euo pipefail
check=${1:?path of check_layers.sh}
repo=${2:?root of the repository}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# The verdicts on an include not written from the top of the tree.
dots="a path with a '.' or '..' step: name the file from the top of the tree"
unrooted='not written from the top of the tree ("korax/...", "jov/...", "platform/...")'

# file | include line | the check's verdict
cases=(
  'korax/api/exports/E.cpp|#include "korax/korax.h"|'
  'korax/api/F.cpp|#include "korax/services/S.hpp"|'
  'korax/services/S.cpp|#include "korax/context/C.hpp"|'
  'korax/context/C.cpp|#include "korax/documents/xml/Xml.hpp"|'
  'korax/documents/D.cpp|#include "korax/printer/image/Bitmap.hpp"|'
  'korax/printer/P.cpp|#include "korax/settings/I.hpp"|'
  'korax/settings/I.cpp|#include "korax/base/Texto.hpp"|'
  'korax/base/B.cpp|#include "platform/process/Process.hpp"|'
  'korax/base/Sys.cpp|#include <string>|'
  'korax/korax_library.cpp|#include "korax/api/exports/Exportacao.hpp"|'
  'korax/base/Up.cpp|#include "korax/settings/I.hpp"|base may not include settings, a layer above it'
  'korax/printer/ports/Up.cpp|  #  include <korax/api/Logger.hpp>|printer may not include api, a layer above it'
  'korax/documents/Up.cpp|#include "korax/services/S.hpp"|documents may not include services, a layer above it'
  'korax/context/Up.cpp|#include "korax/korax.h"|context may not include api, a layer above it'
  'korax/novo/N.cpp|#include "korax/base/Texto.hpp"|korax/novo is no layer of korax (add it to scripts/check_layers.sh)'
  'korax/services/Top.cpp|#include "korax/korax_library.hpp"|korax/korax_library.hpp is the shared library'"'"'s own, above the layers'
  'jov/api/Jov.cpp|#include "jov/reports/Jov00001.hpp"|'
  'jov/api/Jov.cpp|#include "jov/api/Inicializacao.hpp"|'
  'jov/reports/R.cpp|#include "jov/prices/Jov00002.hpp"|'
  'jov/reports/A.cpp|#include "jov/automation/VCLCom.hpp"|'
  'jov/prices/P.cpp|#include "jov/datamodule/Srv_Kalvori.hpp"|'
  'jov/datamodule/M.cpp|#include "jov/database/XDb.hpp"|'
  'jov/automation/A.cpp|#include "jov/database/XDb.hpp"|'
  'jov/database/D.cpp|#include "jov/configuration/Srv_Registro.hpp"|'
  'jov/configuration/C.cpp|#include "jov/base/Diario.hpp"|'
  'jov/base/B.cpp|#include "platform/component/Variant.hpp"|'
  'jov/reports/Up.cpp|#include "jov/api/Jov.hpp"|reports may not include api, a layer above it'
  'jov/base/Up.cpp|  # include <jov/configuration/Srv_Registro.hpp>|base may not include configuration, a layer above it'
  'jov/database/Up.cpp|#include "jov/automation/VCLCom.hpp"|database may not include automation, a layer above it'
  'jov/prices/Up.cpp|#include "jov/reports/Jov00001.hpp"|prices may not include reports, a layer above it'
  'jov/automation/Beside.cpp|#include "jov/datamodule/Srv_Kalvori.hpp"|automation may not include datamodule, a layer beside it'
  'jov/datamodule/Beside.cpp|#include "jov/automation/VCLCom.hpp"|datamodule may not include automation, a layer beside it'
  'jov/novo/N.cpp|#include "jov/base/Diario.hpp"|jov/novo is no layer of jov (add it to scripts/check_layers.sh)'
  'jov/Solto.cpp|#include "jov/base/Diario.hpp"|jov/ holds no file of its own: each lies in a layer'
  'jov/reports/S.cpp|#include "jov/Solto.hpp"|jov/Solto.hpp lies in no layer of jov'
  'jov/reports/K.cpp|#include "korax/base/Texto.hpp"|jov never includes korax/'
  'korax/base/T.cpp|#include "tools/printer_simulator/BmpFile.hpp"|a library or program never includes tools/'
  'jov/Tests.cpp|#include "tests/support/fake_printer/FakePrinter.hpp"|a library or program never includes tests/'
  'jov/K.cpp|#include "korax/base/Texto.hpp"|jov never includes korax/'
  'kx_mopra/J.cpp|#include "jov/Biblioteca.hpp"|kx_mopra never includes jov/'
  'korax/printer/J.cpp|#include "kx_mopra/Procedures.hpp"|korax never includes kx_mopra/'
  'platform/net/K.cpp|#include "korax/base/EntradaLog.hpp"|platform/ includes only platform/'
  'tools/printer_simulator/S.hpp|#include "tools/fake_printer/FakePrinter.hpp"|'
  'tools/printer_simulator/R.cpp|#include "korax/printer/escpos/EscPOS.hpp"|'
  'tools/fake_printer/F.cpp|#include "platform/serial/SerialDevice.hpp"|'
  'tools/demo_host/demo_host.c|#include "korax/korax.h"|'
  'tools/printer_simulator/T.hpp|#include "tests/support/picture/PictureBmp.hpp"|a tool never includes tests/'
  'tools/demo_host/h.c|  #  include <tests/support/recording_driver/RecordingDriver.hpp>|a tool never includes tests/'
  'tools/fake_printer/P.hpp|#include "tests/tools/fake_printer/Old.hpp"|a tool never includes tests/'
  # Every include of the tree is written from its top, in every folder.
  'korax/services/R.cpp|#include "../context/C.hpp"|'"$dots"
  'korax/printer/Esc.cpp|#include "korax/printer/../services/S.hpp"|'"$dots"
  'korax/services/S.cpp|#include "Marcacao.hpp"|'"$unrooted"
  'platform/file/F.cpp|#include "Descriptor.hpp"|'"$unrooted"
  'jov/api/J.cpp|#include "./Jov.hpp"|'"$dots"
  'kx_mopra/M.cpp|#include "Procedures.hpp"|'"$unrooted"
  'tools/demo_host/d.c|#include "../../korax/korax.h"|'"$dots"
  'tests/korax/printer/X_test.cpp|#include "EngineRig.hpp"|'"$unrooted"
  'tests/korax/printer/Y_test.cpp|#include "tests/korax/printer/EngineRig.hpp"|'
  'fuzz/f.cpp|#include <korax/../jov/jov.h>|'"$dots"
  'fuzz/g.cpp|#include "fuzz/FuzzTarget.hpp"|'
  'bench/B.cpp|#include <benchmark/benchmark.h>|'
  'bench/C.cpp|#include "CfeDocument.hpp"|'"$unrooted"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file include verdict <<<"$entry"
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/$(dirname "$file")"
  printf '// one include\n%s\n' "$include" >"$tree/$file"
  set +e
  output=$("$check" "$tree")
  status=$?
  set -e
  if [[ -z $verdict ]]; then
    expected_output="check_layers: every include is written from the top and points down"
    expected_status=0
  else
    expected_output="$file:2: $include: $verdict"
    expected_status=1
  fi
  if [[ $status != "$expected_status" || $output != "$expected_output" ]]; then
    echo "FAIL $file: $include"
    echo "  expected ($expected_status): $expected_output"
    echo "  got      ($status): $output"
    failures=$((failures + 1))
  fi
done

if ! "$check" "$repo" >/dev/null; then
  echo "FAIL: the repository has includes that point up:"
  "$check" "$repo" || true
  failures=$((failures + 1))
fi
exit $((failures > 0))
