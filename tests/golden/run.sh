#!/usr/bin/env bash
# Golden tests for shlink: every folder under cases/ is linked in normal and in
# minimized mode, and stdout, stderr and the exit status are compared byte for
# byte with the expectation files (see README.md beside this script).
#
#   run.sh [--update] SHLINK [CASE-GLOB...]
#
# --update rewrites the expectation files from the actual results instead.
# Each run is cut off after 60 s so that a hanging parser fails the case
# (status 124) instead of stalling the suite.
set -u

update=0
if [[ ${1-} == --update ]]; then update=1; shift; fi
if (( $# < 1 )); then
	echo "usage: $0 [--update] SHLINK [CASE-GLOB...]" >&2
	exit 2
fi
bin=$(realpath "$1"); shift
[[ -x $bin ]] || { echo "run.sh: not an executable: $bin" >&2; exit 2; }
filters=("$@")
cases_dir=$(cd "$(dirname "$0")" && pwd)/cases

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The help text names the program as invoked, so always invoke it as "shlink".
mkdir "$tmp/bin"
ln -s "$bin" "$tmp/bin/shlink"
export PATH="$tmp/bin:$PATH"

passed=0 failed=0 problems=""

# Shows how two files differ; cat -A makes tabs (^I), line ends ($) and a
# missing final newline visible.
show_diff() { # what file-a file-b [label-a label-b]
	local la=${4:-expected} lb=${5:-actual}
	echo "  --- $1 differs ($la vs $lb, as cat -A):"
	diff -u --label "$la" --label "$lb" <(cat -A "$2") <(cat -A "$3") | sed 's/^/  /'
}

# Runs shlink on a fresh copy of the case's in/ with the given arguments;
# leaves $tmp/MODE.out, .err and .status.
run_case() { # case-dir mode args...
	local dir=$1 mode=$2; shift 2
	local work=$tmp/work input=/dev/null
	rm -rf "$work"; mkdir "$work"
	[[ -d $dir/in ]] && cp -a "$dir/in/." "$work/"
	[[ -f $dir/stdin ]] && input=$dir/stdin
	(cd "$work" && exec timeout 60 shlink "$@" <"$input" >"$tmp/$mode.out" 2>"$tmp/$mode.err")
	echo $? >"$tmp/$mode.status"
}

# Links the output again twice; the second and third link must agree.
check_roundtrip() { # mode flag...
	local mode=$1; shift
	local a=$tmp/$mode.rt1 b=$tmp/$mode.rt2
	(cd "$tmp/work" && timeout 60 shlink "$@" -C - <"$tmp/$mode.out" >"$a" 2>"$a.err")
	local s=$?
	if (( s != 0 )); then
		echo "  --- $mode: re-linking the output exited $s:"; sed 's/^/  /' "$a.err"
		return 1
	fi
	(cd "$tmp/work" && timeout 60 shlink "$@" -C - <"$a" >"$b" 2>"$b.err")
	if ! cmp -s "$a" "$b"; then
		show_diff "$mode round trip" "$a" "$b" "second link" "third link"
		return 1
	fi
}

# The expectation file for a mode: MODE.KIND, else the shared KIND, else none.
expected() { # dir mode kind
	if [[ -f $1/$2.$3 ]]; then echo "$1/$2.$3"
	elif [[ -f $1/$3 ]]; then echo "$1/$3"
	else echo /dev/null; fi
}

# Writes KIND for both modes: one shared file when they agree, else one per
# mode; an err that would be empty or a status 0 is left out, an out never.
write_expected() { # dir kind
	local dir=$1 kind=$2 m
	rm -f "$dir/$kind" "$dir/normal.$kind" "$dir/min.$kind"
	if cmp -s "$tmp/normal.$kind" "$tmp/min.$kind"; then
		is_default "$kind" "$tmp/normal.$kind" || cp "$tmp/normal.$kind" "$dir/$kind"
	else
		for m in normal min; do
			is_default "$kind" "$tmp/$m.$kind" || cp "$tmp/$m.$kind" "$dir/$m.$kind"
		done
	fi
}
is_default() { # kind file
	case $1 in
	out) false ;;
	status) [[ $(<"$2") == 0 ]] ;;
	*) [[ ! -s $2 ]] ;;
	esac
}

for dir in "$cases_dir"/*/; do
	dir=${dir%/}; name=${dir##*/}
	if (( ${#filters[@]} )); then
		match=0
		for f in "${filters[@]}"; do [[ $name == $f ]] && match=1; done
		(( match )) || continue
	fi

	args=(main.sh)
	[[ -f $dir/args ]] && eval "args=($(<"$dir/args"))"
	log=$tmp/log; : >"$log"
	ok=1
	for mode in normal min; do
		flags=(); [[ $mode == min ]] && flags=(-m)
		run_case "$dir" "$mode" "${flags[@]}" "${args[@]}"
		if (( ! update )); then
			if [[ ! -f $dir/$mode.out && ! -f $dir/out ]]; then
				echo "  --- missing out or $mode.out" >>"$log"; ok=0
			fi
			for kind in out err; do
				exp=$(expected "$dir" "$mode" "$kind")
				cmp -s "$exp" "$tmp/$mode.$kind" || { show_diff "$mode $kind" "$exp" "$tmp/$mode.$kind" >>"$log"; ok=0; }
			done
			exp=$(expected "$dir" "$mode" status); want=0
			[[ $exp != /dev/null ]] && want=$(<"$exp")
			got=$(<"$tmp/$mode.status")
			[[ $want == "$got" ]] || { echo "  --- $mode status: expected $want, got $got" >>"$log"; ok=0; }
		fi
		if [[ $(<"$tmp/$mode.status") == 0 && ! -e $dir/no-roundtrip ]]; then
			rt_flags=("${flags[@]}")  # the output is read in the grammar the input was
			[[ " ${args[*]} " == *" --bash "* ]] && rt_flags+=(--bash)
			check_roundtrip "$mode" "${rt_flags[@]}" >>"$log" || ok=0
		fi
	done
	if [[ -e $dir/no-roundtrip && ! -s $dir/no-roundtrip ]]; then
		echo "  --- no-roundtrip must state why the round trip cannot hold" >>"$log"; ok=0
	fi
	if (( update )); then
		write_expected "$dir" out
		write_expected "$dir" err
		write_expected "$dir" status
		echo "updated $name — read it against the documented behaviour"
	fi
	if (( ok )); then
		passed=$((passed + 1))
	else
		failed=$((failed + 1)); problems+=" $name"
		echo "FAIL $name"; cat "$log"
	fi
done

(( failed )) && echo "failed cases:$problems"
echo "golden: $passed passed, $failed failed"
(( passed + failed > 0 )) || { echo "run.sh: no case matched" >&2; exit 1; }
(( failed == 0 ))
