#!/bin/bash
ROOT=$(dirname "$0")
. "$ROOT/lib/a.sh"
cat "$ROOT/help.txt"
