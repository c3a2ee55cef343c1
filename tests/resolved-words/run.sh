#!/usr/bin/env bash
# %resolve -s and -d make a command's output one word. A script that takes the
# output through them is linked and run under dash and bash, and must print
# what the same script prints with the command run in "$(...)" at run time,
# also where the substitution stands unquoted: trailing newlines go, as
# "$(...)" drops them, and nothing else of the output changes. With -d, what
# '$' and '`' introduce expands when the script runs, and the link warns of it.
#
#   run.sh SHLINK
set -u
bin=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0 failed=0

# run SHELL SCRIPT OUT: OUT gets the script's output and status.
run() {
	(cd "$tmp" && "$1" "$2" >"$3" 2>&1 </dev/null; echo "status $?" >>"$3")
}

# script FILE WORD: a script that prints WORD (the output's place) as one
# value and as an unquoted argument.
script() {
	printf '%s\n' 'v=set' "x=$2" "printf '<%s>\\n' \"\$x\"" "printf '<%s>\\n' $2" >"$1"
}

# check NAME COMMAND [VALUE]: the output of COMMAND through %resolve -s holds
# what "$(COMMAND)" does; through -d too, or VALUE (a shell word) when given,
# for an output that expands.
check() {
	local name=$1 command=$2 value=${3-}
	script "$tmp/want-s.sh" "\"\$($command)\""
	if [[ -n $value ]]; then script "$tmp/want-d.sh" "$value"; else cp "$tmp/want-s.sh" "$tmp/want-d.sh"; fi
	for opt in -s -d; do
		script "$tmp/main.sh" "\$(%resolve $opt $command)"
		for mode in "" -m; do
			local what="$name: %resolve $opt${mode:+ $mode}"
			if ! "$bin" $mode "$tmp/main.sh" >"$tmp/linked.sh" 2>"$tmp/err"; then
				failed=$((failed + 1)); echo "FAIL $what: does not link"; sed 's/^/  /' "$tmp/err"
				continue
			fi
			# Only -d of an output that expands is warned of.
			local warns=0
			[[ $opt == -d && -n $value ]] && warns=1
			if (( $(grep -c 'warning:' "$tmp/err") != 2 * warns )); then
				failed=$((failed + 1)); echo "FAIL $what: warnings"; sed 's/^/  /' "$tmp/err"
			fi
			for sh in dash bash; do
				run "$sh" "$tmp/want${opt}.sh" "$tmp/want"
				run "$sh" "$tmp/linked.sh" "$tmp/got"
				if cmp -s "$tmp/want" "$tmp/got"; then
					passed=$((passed + 1))
				else
					failed=$((failed + 1))
					echo "FAIL $what under $sh: the linked script prints something else"
					diff "$tmp/want" "$tmp/got" | sed 's/^/  /' | head -10
					sed 's/^/  | /' "$tmp/linked.sh"
				fi
			done
		done
	done
}

check "letters" "printf %s abc"
check "blanks" "printf %s 'a  b	c '"
check "single quotes" "printf %s \"it's '' '\""
check "double quotes" "printf %s 'a\"b \"\"'"
check "backslashes" "printf %s 'a\\b \\\\ \\n end\\'"
check "operators" "printf %s 'a;b&c|d<e>f(g){h}'"
check "patterns, comment, tilde" "printf %s '#x ~ * ?'"
check "newlines inside" "printf 'a\\n\\nb\\n c'"
check "trailing newlines" "printf 'a\\n\\n\\n'"
check "blanks before newlines" "printf 'a \\t\\r\\n'"
check "only newlines" "printf '\\n\\n'"
check "nothing" "true"
check "expansions" "printf %s '\$v \${v} \$(echo run) \`echo run\` \$((1+2)) \\\$v'" \
	"'set set run run 3 \\set'"
check "a lone dollar" "printf %s 'a\$ \$'"

echo "resolved-words: $passed passed, $failed failed"
((failed == 0))
