#!/usr/bin/env bash
# What a terminal gets on standard error: colour by --color, NO_COLOR and TERM,
# with standard error a pseudo-terminal (script(1)) or a pipe.
#
#   run.sh SHLINK
set -u
bin=$(realpath "$1")
command -v script >/dev/null || { echo "terminal: script (bsdutils) is not installed"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
printf 'echo )\n' >bad.sh
passed=0 failed=0
red=$'\e[1;31merror:'

# case NAME WANT TTY ENV... -- ARGS...: runs shlink on bad.sh under a
# pseudo-terminal (TTY=tty) or with standard error a pipe, with the
# environment changed by ENV (-u NAME first, then NAME=VALUE); WANT is color or plain.
case_() {
	local name=$1 want=$2 tty=$3 envs=()
	shift 3
	while [[ $1 != -- ]]; do envs+=("$1"); shift; done
	shift
	local cmd
	cmd=$(printf '%q ' env "${envs[@]}" "$bin" "$@" bad.sh)
	if [[ $tty == tty ]]; then
		script -qec "$cmd" /dev/null </dev/null >out 2>&1
	else
		eval "$cmd" >out 2>&1
	fi
	local got=plain
	grep -qF "$red" out && got=color
	if [[ $got == "$want" ]] && grep -q 'bad.sh:1:6:' out; then
		passed=$((passed + 1))
	else
		failed=$((failed + 1))
		echo "FAIL $name: got $got, wanted $want"
		sed 's/^/  err: /' out | cat -v | head -3
	fi
}

case_ "auto on a terminal" color tty -u NO_COLOR TERM=xterm --
case_ "auto by default" color tty -u NO_COLOR TERM=xterm -- --color=auto
case_ "auto, NO_COLOR set" plain tty TERM=xterm NO_COLOR=1 --
case_ "auto, NO_COLOR empty" color tty TERM=xterm NO_COLOR= --
case_ "auto, TERM=dumb" plain tty -u NO_COLOR TERM=dumb --
case_ "auto, no TERM" color tty -u TERM -u NO_COLOR --
case_ "auto on a pipe" plain pipe -u NO_COLOR TERM=xterm --
case_ "always beats NO_COLOR and TERM=dumb" color pipe TERM=dumb NO_COLOR=1 -- --color=always
case_ "always as a separate word" color pipe TERM=xterm -- --color always
case_ "never on a terminal" plain tty -u NO_COLOR TERM=xterm -- --color=never

# --where MAP with no line maps the messages on standard input, which is
# then not to be a terminal; with a line it reads none.
printf 'main.sh:1\n' >app.map
script -qec "$(printf '%q ' "$bin" --where app.map)" /dev/null </dev/null >out 2>&1
status=$?
if [[ $status == 2 ]] && grep -qF "option '--where' needs a line number, or messages on standard input" out; then
	passed=$((passed + 1))
else
	failed=$((failed + 1))
	echo "FAIL --where without a line on a terminal: status $status, $(head -c 200 out)"
fi
script -qec "$(printf '%q ' "$bin" --where app.map 1)" /dev/null </dev/null >out 2>&1
status=$?
if [[ $status == 0 ]] && grep -qF "main.sh:1" out; then
	passed=$((passed + 1))
else
	failed=$((failed + 1))
	echo "FAIL --where with a line on a terminal: status $status, $(head -c 200 out)"
fi

echo "terminal: $passed passed, $failed failed"
((failed == 0))
