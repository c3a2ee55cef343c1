#!/usr/bin/env bash
# Checks that the streamed link and the whole tree's write the same bytes and
# line map, or fail with the same error, in both modes and both grammars, with
# and without --inline-source; each script also as a file that a main script
# includes.
#
#   run.sh SAME_LINK [FILE...]
#
# Without files it checks the main script of every golden case that takes no
# options and no standard input and of every case in cases/ (the texts that
# the link reads in pieces: function bodies), each in a copy of its folder.
set -euo pipefail
(( $# >= 1 )) || { echo "usage: $0 SAME_LINK [FILE...]" >&2; exit 2; }
same=$(realpath "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
files=("$@")
if ((${#files[@]} == 0)); then
	for case in "$here"/../golden/cases/*/; do
		name=$(basename "$case")
		[[ ! -e $case/args && ! -e $case/stdin && -f $case/in/main.sh ]] || continue
		cp -a "$case/in" "$tmp/$name"
		files+=("$tmp/$name/main.sh")
	done
	for case in "$here"/cases/*/; do
		name=stream-$(basename "$case")
		cp -a "$case" "$tmp/$name"
		files+=("$tmp/$name/main.sh")
	done
fi

status=0
for flags in "" "--minimize" "--bash" "--bash --minimize" "--inline-source" \
	"--inline-source --bash --minimize" "--keep-header" "--line-map" \
	"--line-map --bash --minimize --inline-source"; do
	# shellcheck disable=SC2086
	"$same" $flags "${files[@]}" || status=1
done
exit "$status"
