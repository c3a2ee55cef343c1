#!/usr/bin/env bash
# Corpus check: links the shell scripts of a set of Debian packages (listed in
# `packages` beside this script) in both modes, in the default grammar and with
# --bash, and fails when any of them comes out meaning something else, as judged by shfmt (see compare.py). Needs
# apt-get, dpkg-deb, shfmt and python3; the packages are only downloaded and
# unpacked, not installed.
#
#   run.sh SHLINK [SAME_LINK]
#
# With SAME_LINK (tests/stream/same_link) it also checks that the streamed
# link writes what the whole tree's does, on each script and on a text of
# 20 MB made of the scripts that both grammars link.
set -euo pipefail
(( $# == 1 || $# == 2 )) || { echo "usage: $0 SHLINK [SAME_LINK]" >&2; exit 2; }
shlink=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bash "$here/unpack.sh" "$tmp"
status=0
(cd "$tmp" && python3 "$here/compare.py" "$shlink" tree) || status=1
(cd "$tmp" && python3 "$here/compare.py" "$shlink" tree --bash) || status=1
if (( $# == 2 )); then
	same=$(realpath "$2")
	mapfile -d '' -t scripts < <(cd "$tmp" && python3 "$here/compare.py" "$shlink" tree --list)
	bash "$here/../stream/run.sh" "$same" "${scripts[@]}" || status=1
	mkdir "$tmp/large"
	for f in "${scripts[@]}"; do
		"$shlink" -C "$f" >/dev/null 2>&1 && "$shlink" -C --bash "$f" >/dev/null 2>&1 &&
			{ cat "$f"; echo; }
	done >"$tmp/large/cycle.sh"
	while (( $(stat -c %s "$tmp/large/main.sh" 2>/dev/null || echo 0) < 20 << 20 )); do
		cat "$tmp/large/cycle.sh" >>"$tmp/large/main.sh"
	done
	# A text that failed would make both links fail alike and prove nothing.
	"$shlink" -C "$tmp/large/main.sh" >/dev/null ||
		{ echo "corpus: the 20 MB text of the scripts does not link" >&2; status=1; }
	bash "$here/../stream/run.sh" "$same" "$tmp/large/main.sh" || status=1
fi
exit "$status"
