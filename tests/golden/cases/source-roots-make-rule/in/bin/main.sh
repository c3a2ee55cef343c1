#!/bin/bash
ROOT=$(dirname "$(dirname "$0")")
. "$ROOT/lib/a.sh"
