#!/bin/sh
# Each use of a root is shown on its own line, in the order the files are read.
ROOT=$(dirname "$0")
. "$ROOT/lib/a.sh"
	echo "$ROOT"; ls "$ROOT"
. "$ROOT/lib/b.sh"
cat "$ROOT/x" "$ROOT/y"
