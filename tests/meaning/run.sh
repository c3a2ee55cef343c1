#!/usr/bin/env bash
# The shell judges meaning: every script in cases/ is run as it is and as
# linked, in both modes and both grammars, and the two runs must print the same
# and end with the same status. A script runs under each shell its first line
# names ("# shells: dash bash"; default both) in a fresh folder of its own. The
# default grammar may refuse bash syntax; --bash must link every case.
#
#   run.sh SHLINK
set -u
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0 failed=0

# run SHELL SCRIPT OUT: runs SCRIPT under SHELL in a fresh folder; OUT gets
# standard output and error, then the status.
run() {
	rm -rf "$tmp/w" && mkdir "$tmp/w"
	(cd "$tmp/w" && "$1" "$2" >"$3" 2>&1 </dev/null; echo "status $?" >>"$3")
}

for case in "$here"/cases/*.sh; do
	name=$(basename "$case" .sh)
	shells=$(sed -n '1s/^# shells: //p' "$case")
	for sh in ${shells:-dash bash}; do
		run "$sh" "$case" "$tmp/want"
		for grammar in "" --bash; do
			for mode in "" -m; do
				what="$name under $sh${grammar:+ $grammar}${mode:+ $mode}"
				if ! "$bin" $grammar $mode -C "$case" >"$tmp/linked.sh" 2>"$tmp/err"; then
					[[ -z $grammar ]] && continue
					failed=$((failed + 1))
					echo "FAIL $what: does not link"
					sed 's/^/  /' "$tmp/err"
					continue
				fi
				run "$sh" "$tmp/linked.sh" "$tmp/got"
				# Messages name the script that ran.
				sed -i "s|$tmp/linked.sh|$case|g" "$tmp/got"
				if cmp -s "$tmp/want" "$tmp/got"; then
					passed=$((passed + 1))
				else
					failed=$((failed + 1))
					echo "FAIL $what: the linked script does something else"
					diff "$tmp/want" "$tmp/got" | sed 's/^/  /' | head -10
				fi
			done
		done
	done
done
echo "meaning: $passed passed, $failed failed"
((failed == 0))
