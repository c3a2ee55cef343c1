#!/usr/bin/env bash
# The libraries lie beside the folder of the script.
. "$(dirname "$(dirname "$0")")/lib/greet.sh"
source "$(dirname "$0")/../lib/count.sh"
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." >/dev/null 2>&1 && pwd)/lib2/tail.sh"
greet "$1"
count "$@"
finish 3
