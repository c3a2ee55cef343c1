#!/usr/bin/env bash
# Collects real shell scripts from Debian packages: unpacks the packages of
# the corpus check (tests/corpus/unpack.sh) into DIR/tree, and lists in
# DIR/accepted the scripts that every benchmarked tool parses: `dash -n`,
# `shfmt -ln bash` and `shlink -C` in both modes and with --bash. Scripts
# that name a linker command are left out, since linking would run them.
# With BENCH_TREE set, the scripts come from that tree, unpacked as unpack.sh
# does, and nothing is downloaded.
#
#   corpus.sh SHLINK DIR
set -euo pipefail
(( $# == 2 )) || { echo "usage: $0 SHLINK DIR" >&2; exit 2; }
shlink=$1 dir=$2

mkdir -p "$dir"
tree=${BENCH_TREE:-$dir/tree}
[[ -n ${BENCH_TREE:-} ]] || bash "$(dirname "$0")/../tests/corpus/unpack.sh" "$dir"

accepts() { # file
	dash -n "$1" 2>/dev/null &&
		shfmt -ln bash "$1" >/dev/null 2>&1 &&
		! grep -q '%include\|%resolve' "$1" &&
		timeout 10 "$shlink" -C "$1" >/dev/null 2>&1 &&
		timeout 10 "$shlink" -C -m "$1" >/dev/null 2>&1 &&
		timeout 10 "$shlink" -C --bash "$1" >/dev/null 2>&1
}

: >"$dir/accepted"
find "$tree/" -type f -size -2M -print0 | sort -z |
	while IFS= read -r -d '' file; do
		head -n 1 "$file" | grep -qE '^#! ?(/usr)?/bin/(env )?(sh|dash|bash)( |$)' || continue
		! accepts "$file" || printf '%s\n' "$file" >>"$dir/accepted"
	done
