#!/usr/bin/env bash
# Absolute paths of `.` commands under --inline-source, which need the folders
# of the run: a file in the main script's folder or an -I folder, compared as
# canonical paths, is inlined and the linked script prints what the original
# does under dash and bash; any other file stays as written, with a note.
#
#   run.sh SHLINK
set -u
bin=$(realpath "$1")
tmp=$(mktemp -d)
tmp=$(realpath "$tmp")
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$tmp/proj/lib" "$tmp/inc" "$tmp/out" "$tmp/projx"
echo 'echo a' >"$tmp/proj/lib/a.sh"
echo 'echo i' >"$tmp/inc/i.sh"
echo 'echo o' >"$tmp/out/o.sh"
echo 'echo x' >"$tmp/projx/x.sh"
ln -s "$tmp/out" "$tmp/proj/away"
ln -s "$tmp/proj" "$tmp/alias"

# operand, then "inlined", "note" or "warning"
table=(
	"$tmp/proj/lib/a.sh" inlined
	"$tmp/proj/lib/../lib/a.sh" inlined
	"$tmp/alias/lib/a.sh" inlined
	"'$tmp/inc/i.sh'" inlined
	"$tmp/out/o.sh" note
	"$tmp/proj/away/o.sh" note
	"$tmp/projx/x.sh" note
	"$tmp/proj/lib/missing/a.sh" warning
	"$tmp/out/missing.sh" note
	# Not a regular file: a warning, wherever it lies.
	/dev/stdin warning
)
for ((k = 0; k < ${#table[@]}; k += 2)); do
	operand=${table[k]} want=${table[k + 1]}
	echo ". $operand" >"$tmp/proj/main.sh"
	for mode in "" -m; do
		what="$operand${mode:+ $mode}"
		(cd "$tmp" && "$bin" $mode --inline-source -I inc proj/main.sh) >"$tmp/linked.sh" 2>"$tmp/err" ||
			{ fail "$what: does not link"; cat "$tmp/err"; continue; }
		kind=inlined
		grep -q ': note: ' "$tmp/err" && kind=note
		grep -q ': warning: ' "$tmp/err" && kind=warning
		[[ $kind == "$want" ]] || { fail "$what: expected $want, got $kind"; cat "$tmp/err"; }
		if [[ $want == inlined ]]; then
			grep -q '^\. ' "$tmp/linked.sh" && fail "$what: the command is left"
			for sh in dash bash; do
				a=$(cd "$tmp/proj" && "$sh" main.sh 2>&1; echo "status $?")
				b=$(cd / && "$sh" "$tmp/linked.sh" 2>&1; echo "status $?")
				[[ $a == "$b" ]] || fail "$what under $sh: expected [$a], got [$b]"
			done
		elif ! cmp -s "$tmp/proj/main.sh" "$tmp/linked.sh"; then
			fail "$what: not left as written"
		fi
	done
done
# The message names the file and the place of the command.
echo ". $tmp/out/o.sh" >"$tmp/proj/main.sh"
(cd "$tmp" && "$bin" --inline-source proj/main.sh 2>&1 >/dev/null | head -1) >"$tmp/err"
want="proj/main.sh:1:1: note: '.' stays as written: '$tmp/out/o.sh' lies outside the main script's folder and the -I folders, so the script reads the file of the machine it runs on"
[[ $(<"$tmp/err") == "$want" ]] || fail "the note reads [$(<"$tmp/err")]"

((failures == 0)) && echo "source-paths: all passed"
((failures == 0))
