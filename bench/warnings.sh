#!/usr/bin/env bash
# Time of a link that warns once per line, in the main script and in a file it
# includes (whose warnings each name the include first): each message is
# located through its text's index of lines, so the time grows with the count,
# not with its square. Prints a Markdown table and the ratio of 40,000
# warnings to 10,000.
#
#   bench/warnings.sh SHLINK
set -eu
shlink=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best DIR: the best of 3 wall-clock times of a link of DIR/main.sh, in milliseconds.
best() {
	local start end ms min=
	for _ in 1 2 3; do
		start=$(date +%s%N)
		(cd "$1" && "$shlink" main.sh >/dev/null 2>&1)
		end=$(date +%s%N)
		ms=$(((end - start) / 1000000))
		[[ -z $min || $ms -lt $min ]] && min=$ms
	done
	echo "$min"
}

declare -A main included
counts=(10000 20000 40000 80000)
for n in "${counts[@]}"; do
	mkdir -p "$work/main$n" "$work/inc$n"
	# A command one slip away from %include warns.
	yes '%inclde lib.sh' | head -n "$n" >"$work/main$n/main.sh"
	printf 'echo start\n%%include lib.sh\n' >"$work/inc$n/main.sh"
	cp "$work/main$n/main.sh" "$work/inc$n/lib.sh"
	warned=$("$shlink" -C "$work/main$n/main.sh" 2>&1 >/dev/null | grep -c ': warning: ') || :
	[[ $warned == "$n" ]] || { echo "warnings.sh: $n lines gave $warned warnings" >&2; exit 1; }
	main[$n]=$(best "$work/main$n")
	included[$n]=$(best "$work/inc$n")
done

echo "| warnings | in the main script (ms) | in an included file (ms) |"
echo "|---:|---:|---:|"
for n in "${counts[@]}"; do echo "| $n | ${main[$n]} | ${included[$n]} |"; done
echo
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }'; }
echo "40,000 against 10,000 warnings: $(ratio "${main[40000]}" "${main[10000]}")x in the main" \
	"script, $(ratio "${included[40000]}" "${included[10000]}")x in an included file (linear: 4x)"
