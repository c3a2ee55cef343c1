#!/usr/bin/env bash
# The help pages: each starts with its fixed lines, unchanged and in order,
# and lists the options it always had first, in their order, so that what was
# added later never stands between them.
#
#   run.sh SHLINK
set -u
bin=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
echo 'echo a' >main.sh
passed=0 failed=0

program=$(printf '%s\n' \
	"$bin [options] [file]" \
	'Link extended shell, allows file including and command resolving' \
	'See --help-commands for help on linker commands' \
	'' \
	'Options:' \
	'   -h, --help          Display this help message' \
	'   -m, --minimize      Minimize code' \
	"   -C, --no-cd         Don't change directories" \
	'   --help-commands     Print help for linker commands')
include=$(printf '%s\n' \
	'%include [options] <file...>' \
	'Include the targeted files. Paths are relative to folder of current file' \
	' - Regular shell processing applies to the file arguments' \
	' - Only includes not already included files' \
	' - `%include` in command substitutions replaces the substitution' \
	' =>`%include_s` can be used inside a substitution to prevent this' \
	'' \
	'Options:' \
	'   -s     Single quote contents' \
	'   -d     Double quote contents' \
	"   -r     Include raw contents, don't parse" \
	"   -f     Force include even if already included. Don't count as included")
resolve=$(printf '%s\n' \
	'%resolve [options] <command...>' \
	'Execute shell command and substitute output. Paths is from folder of current file' \
	' - Fails if return value is not 0. Can be ignored with -f' \
	' - `%resolve` in command substitutions replaces the substitution' \
	' =>`%resolve_s` can be used inside a substitution to prevent this' \
	'' \
	'Options:' \
	'   -p     Parse contents as shell code' \
	'   -f     Ignore non-zero return values')

# page NAME FIXED FROM: the page in $tmp/out, from its line FROM on, starts
# with the lines FIXED.
page() {
	local name=$1 fixed=$2 from=$3 lines
	lines=$(wc -l <<<"$fixed")
	if [[ $(tail -n "+$from" out | head -n "$lines") == "$fixed" ]]; then
		passed=$((passed + 1))
	else
		failed=$((failed + 1))
		echo "FAIL $name: the fixed lines differ:"
		diff <(echo "$fixed") <(tail -n "+$from" out | head -n "$lines") | sed 's/^/  /'
	fi
}
# run NAME STATUS COMMAND...: runs the command into $tmp/out, checks its status.
run() {
	local name=$1 status=$2
	shift 2
	"$@" >out 2>err
	local got=$?
	[[ $got == "$status" && ! -s err ]] && return
	failed=$((failed + 1))
	echo "FAIL $name: status $got, wanted $status; standard error: $(cat err)"
}

while IFS='|' read -r name args; do
	# shellcheck disable=SC2086
	run "$name" 1 "$bin" $args
	page "$name" "$program" 1
done <<'END'
-h|-h
--help|--help
-h with a script and other options|-m -h -C main.sh
-h before --help-commands|--help-commands -h
END

run "--help-commands" 1 "$bin" --help-commands
page "--help-commands, %include" "$include" 1
# The %resolve page follows the %include page after two newlines.
at=$(grep -n -m1 '^%resolve \[options\]' out | cut -d: -f1)
if [[ -n $at ]] && ((at > 2)) && [[ -z $(sed -n "$((at - 2)),$((at - 1))p" out | tr -d '\n') ]]; then
	passed=$((passed + 1))
	page "--help-commands, %resolve" "$resolve" "$at"
else
	failed=$((failed + 1))
	echo "FAIL --help-commands: no %resolve page after two empty lines"
fi

echo "help: $passed passed, $failed failed"
((failed == 0))
