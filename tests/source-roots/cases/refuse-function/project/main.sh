#!/usr/bin/env bash
# A function sets the root again: no use of it is known.
ROOT=$(dirname "$0")
. "$ROOT/lib/a.sh"
elsewhere() { ROOT=/nowhere; }
[[ $1 == move ]] && elsewhere
. "$ROOT/lib/b.sh"
echo "$A $B"
