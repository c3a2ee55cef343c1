#!/usr/bin/env bash
# Writes a script nested N levels deep in one way, for the tests and benchmarks
# of the nesting limit.
#
#   nest.sh KIND N     the script, on standard output
#   nest.sh --kinds    the kinds, one a line
set -eu
kinds=(subshell substitution quoted-substitution parameter arithmetic brace case function)
if [[ ${1-} == --kinds ]]; then
	printf '%s\n' "${kinds[@]}"
	exit
fi
(($# == 2)) || { echo "usage: $0 KIND N | --kinds" >&2; exit 2; }
kind=$1 n=$2 inner=x prefix='echo '
case $kind in
subshell) open='( ' close=' )' prefix= ;;
substitution) open='$(' close=')' ;;
quoted-substitution) open='"$(' close=')"' ;;
parameter) open='${x:-' close='}' ;;
arithmetic) open='$(( ' close=' ))' inner=1 ;;
brace) open='{ ' close=' };' inner='x;' prefix= ;;
case) open='case a in a) ' close=' ;; esac' prefix= ;;
function) open='f() { ' close=' };' inner='x;' prefix= ;;
*) echo "$0: unknown kind '$kind'" >&2; exit 2 ;;
esac
# repeat TEXT N: TEXT N times in $repeated, by doubling.
repeat() {
	local text=$1 n=$2
	repeated=""
	for ((; n > 0; n >>= 1)); do
		((n & 1)) && repeated+=$text
		text+=$text
	done
}
repeat "$open" "$n"
head=$repeated
repeat "$close" "$n"
printf '%s\n' "$prefix$head$inner$repeated"
