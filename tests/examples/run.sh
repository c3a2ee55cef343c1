#!/usr/bin/env bash
# examples/sourced runs as it is under bash, and linked with --inline-source,
# normal and minimized, prints the same for each input, with no warning; the
# linked script needs none of the project's files. The golden cases of source
# commands that run mean the same linked.
#
#   run.sh SHLINK
set -u
bin=$(realpath "$1")
project=$(cd "$(dirname "$0")/../../examples/sourced" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

names=("" Bob "  Eve " "a b")
for mode in normal min; do
	flags=(--bash --inline-source); [[ $mode == min ]] && flags+=(-m)
	"$bin" "${flags[@]}" -o "$tmp/$mode.sh" "$project/main.sh" 2>"$tmp/$mode.err" ||
		{ fail "$mode: link exited $?"; cat "$tmp/$mode.err"; continue; }
	[[ -s $tmp/$mode.err ]] && { fail "$mode: warnings:"; cat "$tmp/$mode.err"; }
	grep -qE '(^|[^[:alnum:]_])(\.|source) ' "$tmp/$mode.sh" && fail "$mode: a source command is left"
	for name in "${names[@]}"; do
		want=$(cd "$tmp" && bash "$project/main.sh" "$name" 2>&1; echo "status $?")
		got=$(cd / && bash "$tmp/$mode.sh" "$name" 2>&1; echo "status $?")
		[[ $want == "$got" ]] || fail "$mode, name [$name]: expected [$want], got [$got]"
	done
done

# The golden cases of source commands that run, each run by the shells that
# read it, as they are and linked in both modes; what stays as written, with a
# warning, means the same too.
cases=$(cd "$(dirname "$0")/../golden/cases" && pwd)
for entry in "source-dollar-zero dash bash" "source-redirections dash bash" \
	"source-empty-status dash bash" "source-may-return bash" "source-words-after bash" \
	"source-function bash" "source-return-trap bash" "source-reading dash bash" \
	"source-not-regular dash bash" "source-spellings bash" \
	"source-group-edges dash bash" "source-one-command dash bash" "source-bash-source bash" "source-folder-no-cd bash"; do
	read -r name shells <<<"$entry"
	eval "args=($(<"$cases/$name/args"))"
	# With a '/' in $0, as a script found in PATH has: "${0%/*}" is a folder then.
	script=${args[${#args[@]} - 1]}
	[[ $script == */* ]] || script=./$script
	for sh in $shells; do
		rm -rf "$tmp/w" && cp -a "$cases/$name/in" "$tmp/w"
		want=$(cd "$tmp/w" && "$sh" "$script" 2>&1 </dev/null; echo "status $?")
		for mode in "" -m; do
			(cd "$tmp/w" && "$bin" $mode "${args[@]}") >"$tmp/linked.sh" 2>/dev/null ||
				{ fail "$name${mode:+ $mode}: does not link"; continue; }
			got=$(cd "$tmp/w" && "$sh" "$tmp/linked.sh" 2>&1 </dev/null; echo "status $?")
			[[ $want == "$got" ]] || fail "$name under $sh${mode:+ $mode}: expected [$want], got [$got]"
		done
	done
done

if ((failures)); then echo "examples: $failures failed"; exit 1; fi
echo "examples: the linked project prints what the project prints"
