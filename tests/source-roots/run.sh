#!/usr/bin/env bash
# Projects that reach their libraries through the script's own place and
# through roots held in variables, linked with --bash --inline-source, normal
# and minimized: each linked script, put where the main script was with the
# project's library folders deleted, prints what the project prints under
# bash, with the same status, and the link's messages are those expected.
#
# A case is a folder cases/NAME/ with:
#   project/  the project
#   main      the main script's path in it
#   options   optional: more words for the link (a relative -D VALUE is
#             taken from the project's folder, where the link starts)
#   env       optional: NAME=VALUE words for the environment of both runs,
#             where an '@' in VALUE stands for the project's folder as it
#             runs (an installer's wrapper exports a root)
#   delete    optional: the folders deleted before the linked script runs
#   err       optional: the link's standard error (absent = empty)
#
#   run.sh SHLINK
set -u
bin=$(realpath "$1")
cases=$(cd "$(dirname "$0")/cases" && pwd)
tmp=$(mktemp -d)
tmp=$(realpath "$tmp")
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for dir in "$cases"/*/; do
	name=$(basename "$dir")
	main=$(<"$dir/main")
	options=()
	[[ -f $dir/options ]] && read -ra options <"$dir/options"
	delete=()
	[[ -f $dir/delete ]] && read -ra delete <"$dir/delete"
	env=()
	[[ -f $dir/env ]] && read -ra env <"$dir/env"
	# env_in FOLDER: the words of env, FOLDER for each '@'.
	env_in() { for word in "${env[@]}"; do printf '%s\n' "${word//@/$1}"; done; }
	rm -rf "$tmp/p" && cp -a "$dir/project" "$tmp/p"
	mapfile -t vars < <(env_in "$tmp/p")
	want=$(cd / && env "${vars[@]}" bash "$tmp/p/$main" one 'two words' 2>&1; echo "status $?")
	for mode in "" -m; do
		what="$name${mode:+ $mode}"
		(cd "$tmp/p" && "$bin" --bash --inline-source $mode "${options[@]}" -o "$tmp/linked" "$main") \
			2>"$tmp/err" || { fail "$what: does not link"; cat "$tmp/err"; continue; }
		if [[ -f $dir/err ]]; then
			diff -u "$dir/err" "$tmp/err" >"$tmp/diff" || { fail "$what: messages"; cat "$tmp/diff"; }
		elif [[ -s $tmp/err ]]; then
			fail "$what: messages:"
			cat "$tmp/err"
		fi
		rm -rf "$tmp/d" && cp -a "$dir/project" "$tmp/d"
		for folder in "${delete[@]}"; do rm -rf "${tmp:?}/d/$folder"; done
		cp "$tmp/linked" "$tmp/d/$main"
		mapfile -t vars < <(env_in "$tmp/d")
		got=$(cd / && env "${vars[@]}" bash "$tmp/d/$main" one 'two words' 2>&1; echo "status $?")
		[[ $want == "$got" ]] || fail "$what: expected [$want], got [$got]"
	done
done

((failures == 0)) && echo "source-roots: all passed"
((failures == 0))
