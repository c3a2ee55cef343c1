#!/usr/bin/env bash
# The manual page renders without warnings and documents every option that
# the help lists.
#
#   run.sh SHLINK MANPAGE
set -u
bin=$1 page=$2
command -v man >/dev/null || { echo "manual: man is not installed"; exit 77; }
failures=0

warnings=$(MANWIDTH=80 LC_ALL=C man --warnings -l "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || { echo "FAIL: man warns:"; echo "$warnings"; failures=$((failures + 1)); }

text=$(MANWIDTH=200 LC_ALL=C man -l "$page" 2>/dev/null)
# The names in the help listing, such as "-o" and "--depfile" from "   -o <FILE>   ...".
names=$("$bin" -h | sed -n 's/^   \(-[^ ].*\)/\1/p' | sed 's/  .*//; s/<[^>]*>//g; s/,/ /g')
for name in $names; do
	grep -qe "$name" <<<"$text" || { echo "FAIL: the manual does not name $name"; failures=$((failures + 1)); }
done
[[ -n $names ]] || { echo "FAIL: no options found in the help"; failures=$((failures + 1)); }

if ((failures)); then echo "manual: $failures failed"; exit 1; fi
echo "manual: renders cleanly, names every option"
