#!/usr/bin/env bash
# How much stack the deepest accepted nesting takes. It asks the first SHLINK for
# its limits: the nesting limit from the error of a script nested too deep, the
# limit on nested expansions from the error of a chain of includes too long. For
# each kind of nesting it links a script nested exactly as deep as accepted and
# finds, by bisection over `ulimit -s`, the smallest stack in which the link
# still succeeds; the same for a chain of includes as long as accepted whose
# innermost file nests substitutions as deep as the chain leaves room for.
# Prints a Markdown table.
#
#   bench/nesting.sh SHLINK...     e.g. bench/nesting.sh build/shlink build-asan/shlink
set -u
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
nest=$repo/tests/lib/nest.sh
probe=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0

# links DIR: whether the probed program links DIR/main.sh; its error in $work/err.
links() { (cd "$1" && "$probe" main.sh) >/dev/null 2>"$work/err"; }

# chain DIR N: main.sh and N files that it includes one inside the other, each
# one level; the innermost, DIR/fN.sh, is left empty.
chain() {
	local i
	rm -rf "$1" && mkdir -p "$1"
	for ((i = 0; i < $2; i++)); do echo "echo $i; %include f$((i + 1)).sh" >"$1/f$i.sh"; done
	mv "$1/f0.sh" "$1/main.sh"
	: >"$1/f$2.sh"
}

# limit DIR WRITE PATTERN: nests deeper and deeper, by `WRITE DIR N` for N = 1,
# 2, 4..., until the link fails, and prints the number that the error message
# gives in place of the PATTERN's '#'.
limit() {
	local n re=${3/'#'/'([0-9]+)'}
	for ((n = 1; n <= 1 << 20; n *= 2)); do
		"$2" "$1" "$n"
		links "$1" && continue
		[[ $(<"$work/err") =~ $re ]] && { echo "${BASH_REMATCH[1]}"; return; }
		echo "nesting.sh: $probe failed at $n levels without '$3':" >&2
		head -5 "$work/err" >&2
		exit 1
	done
	echo "nesting.sh: $probe links $n levels of $2; no limit found" >&2
	exit 1
}
subshells() { mkdir -p "$1" && bash "$nest" subshell "$2" >"$1/main.sh"; }

levels=$(limit "$work/probe" subshells 'Nesting too deep: more than # levels') || exit
chain=$(limit "$work/probe" chain 'expansions nested more than # levels deep') || exit

# The deepest substitutions that the innermost file of the longest chain takes,
# by bisection: lo links, hi does not.
chain "$work/include-chain" "$chain"
lo=0 hi=$((levels + 1))
links "$work/include-chain" || { echo "nesting.sh: a chain of $chain includes fails:" >&2; head -5 "$work/err" >&2; exit 1; }
while ((hi - lo > 1)); do
	mid=$(((lo + hi) / 2))
	bash "$nest" substitution "$mid" >"$work/include-chain/f$chain.sh"
	if links "$work/include-chain"; then lo=$mid; else hi=$mid; fi
done
bash "$nest" substitution "$lo" >"$work/include-chain/f$chain.sh"

# smallest DIR SHLINK: the smallest stack in KB in which SHLINK links DIR/main.sh.
smallest() {
	local lo=16 hi=65536 mid
	while ((hi - lo > 8)); do
		mid=$(((lo + hi) / 2))
		if (cd "$1" && ulimit -s "$mid" && "$2" main.sh) >/dev/null 2>&1; then hi=$mid; else lo=$mid; fi
	done
	echo "$hi"
}

mapfile -t kinds < <(bash "$nest" --kinds)
for k in "${kinds[@]}"; do
	mkdir -p "$work/$k"
	bash "$nest" "$k" "$levels" >"$work/$k/main.sh"
done
kinds+=(include-chain)

echo "max_nesting = $levels, max_expansions = $chain; default stack $(ulimit -s) KB"
echo
printf '| build | nesting | smallest stack (KB) | bytes per level | headroom in 8 MB |\n|---|---|---|---|---|\n'
for bin in "$@"; do
	bin=$(realpath "$bin")
	for k in "${kinds[@]}"; do
		if ! (cd "$work/$k" && "$bin" main.sh >/dev/null 2>&1); then
			echo "| ${bin#"$repo"/} | $k | fails at the limit | | |"
			continue
		fi
		kb=$(smallest "$work/$k" "$bin")
		awk -v b="${bin#"$repo"/}" -v k="$k" -v kb="$kb" -v n="$levels" \
			'BEGIN { printf "| %s | %s | %d | %d | %.1fx |\n", b, k, kb, kb * 1024 / n, 8192 / kb }'
	done
done
