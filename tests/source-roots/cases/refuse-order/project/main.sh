#!/usr/bin/env bash
# A use before the root is set in the text, and a use after a file that the
# link cannot read, which may set it.
load() { . "$ROOT/lib/early.sh"; }
ROOT=$(dirname "$0")
load
. "$ROOT/lib/a.sh"
. "$ROOT/lib/plugins/${1:-none}.sh"
. "$ROOT/lib/b.sh"
echo "$EARLY $A $B"
