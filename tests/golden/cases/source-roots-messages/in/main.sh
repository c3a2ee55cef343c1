#!/bin/bash
LIB=$1
. "$LIB/a.sh"
. "$UNSET_ROOT/a.sh"
ROOT=$(dirname "$0")
if true; then HERE=$(dirname "$0"); fi
. "$HERE/a.sh"
f() { local ROOT; }
. "$ROOT/a.sh"
