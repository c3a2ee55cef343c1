#!/usr/bin/env bash
# How much stack the deepest accepted nesting takes. For each kind of nesting it
# links a script nested exactly as deep as the parser accepts (max_nesting in
# include/parse.hpp) and finds, by bisection over `ulimit -s`, the smallest
# stack in which the link still succeeds; the same for a chain of includes as
# long as the generator accepts (max_expansions in src/generate.cpp) whose
# innermost file nests the remaining levels. Prints a Markdown table.
#
#   bench/nesting.sh SHLINK...     e.g. bench/nesting.sh build/shlink build-asan/shlink
set -u
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
levels=$(sed -n 's/^constexpr int max_nesting = \([0-9]*\);/\1/p' "$repo/include/parse.hpp")
chain=$(sed -n 's/^constexpr int max_expansions = \([0-9]*\);/\1/p' "$repo/src/generate.cpp")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0

# nest KIND N: a script nested N levels deep in one way.
nest() {
	python3 - "$1" "$2" <<'PY'
import sys
kind, n = sys.argv[1], int(sys.argv[2])
print({
    'subshell': lambda: '( ' * n + 'x' + ' )' * n,
    'substitution': lambda: 'echo ' + '$(' * n + 'x' + ')' * n,
    'quoted-substitution': lambda: 'echo ' + '"$(' * n + 'x' + ')"' * n,
    'parameter': lambda: 'echo ${x:-' * 1 + '${x:-' * (n - 1) + 'x' + '}' * n,
    'arithmetic': lambda: 'echo ' + '$(( ' * n + '1' + ' ))' * n,
    'brace': lambda: '{ ' * n + 'x;' + ' };' * n,
    'case': lambda: 'case a in a) ' * n + 'x' + ' ;; esac' * n,
    'function': lambda: 'f() { ' * n + 'x;' + ' };' * n,
}[kind]())
PY
}

# smallest DIR SHLINK: the smallest stack in KB in which SHLINK links DIR/main.sh.
smallest() {
	local lo=16 hi=65536 mid
	while ((hi - lo > 8)); do
		mid=$(((lo + hi) / 2))
		if (cd "$1" && ulimit -s "$mid" && "$2" main.sh) >/dev/null 2>&1; then hi=$mid; else lo=$mid; fi
	done
	echo "$hi"
}

kinds=(subshell substitution quoted-substitution parameter arithmetic brace case function)
for k in "${kinds[@]}"; do
	mkdir -p "$work/$k"
	nest "$k" "$levels" >"$work/$k/main.sh"
done
# A chain of includes, each file one level, the last nesting substitutions as deep
# as the levels that the chain leaves.
mkdir -p "$work/include-chain"
for ((i = 0; i < chain; i++)); do echo "echo $i; %include f$((i + 1)).sh" >"$work/include-chain/f$i.sh"; done
mv "$work/include-chain/f0.sh" "$work/include-chain/main.sh"
nest substitution $((levels - chain - 1)) >"$work/include-chain/f$chain.sh"
kinds+=(include-chain)

echo "max_nesting = $levels, max_expansions = $chain; default stack $(ulimit -s) KB"
echo
printf '| build | nesting | smallest stack (KB) | bytes per level | headroom in 8 MB |\n|---|---|---|---|---|\n'
for bin in "$@"; do
	bin=$(realpath "$bin")
	for k in "${kinds[@]}"; do
		kb=$(smallest "$work/$k" "$bin")
		if ! (cd "$work/$k" && "$bin" main.sh >/dev/null 2>&1); then
			echo "| ${bin#"$repo"/} | $k | fails at the limit | | |"
			continue
		fi
		awk -v b="${bin#"$repo"/}" -v k="$k" -v kb="$kb" -v n="$levels" \
			'BEGIN { printf "| %s | %s | %d | %d | %.1fx |\n", b, k, kb, kb * 1024 / n, 8192 / kb }' 
	done
done
