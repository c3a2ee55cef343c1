#!/usr/bin/env bash
# Differential check: generated scripts run before and after linking, in both
# grammars and both modes, under dash and bash (see check.py). CTest runs seeds
# 0 to 99; run more by hand, e.g. `run.sh build/shlink 100 999`. A failure
# names its seed (`gen.py SEED [--bash]` writes the script again) and the
# first one comes with a shrunk script (check.py --reduce N for more).
#
#   run.sh SHLINK [FIRST LAST]
set -u
(($# == 1 || $# == 3)) || { echo "usage: $0 SHLINK [FIRST LAST]" >&2; exit 2; }
here=$(dirname "$0")
exec python3 "$here/check.py" --reduce 1 --known "$here/known" "$1" "${2:-0}" "${3:-99}"
