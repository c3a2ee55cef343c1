#!/usr/bin/env bash
# Time of one word made of many command substitutions ("$(a)$(a)..."), against
# the same substitutions as separate words: both should grow linearly with the
# count. Prints a Markdown table.
#
#   bench/words.sh SHLINK
set -eu
shlink=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best FILE: the best of 3 wall-clock times of a link of FILE, in milliseconds.
best() {
	local run start end ms min=
	for run in 1 2 3; do
		start=$(date +%s%N)
		"$shlink" -C "$1" >/dev/null
		end=$(date +%s%N)
		ms=$(((end - start) / 1000000))
		[[ -z $min || $ms -lt $min ]] && min=$ms
	done
	echo "$min"
}

echo "| substitutions | one word (ms) | separate words (ms) |"
echo "|---:|---:|---:|"
for n in 10000 20000 40000 80000; do
	awk -v n="$n" 'BEGIN { printf "echo "; for (i = 0; i < n; i++) printf "$(a)"; print "" }' >"$work/one.sh"
	awk -v n="$n" 'BEGIN { printf "echo"; for (i = 0; i < n; i++) printf " $(a)"; print "" }' >"$work/many.sh"
	echo "| $n | $(best "$work/one.sh") | $(best "$work/many.sh") |"
done
