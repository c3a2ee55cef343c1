#!/usr/bin/env bash
# The bash completion: every option of the help is offered, values and file
# names are completed where the command line asks for them.
#
#   run.sh SHLINK COMPLETION
set -u
bin=$(realpath "$1")
# shellcheck source=/dev/null
source "$2" || exit 1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
mkdir lib
touch main.sh 'my file.sh' lib/a.sh
passed=0 failed=0

# complete WANT WORD...: completes the last WORD of "shlink WORD..." and
# compares the offers, sorted and joined by spaces, with WANT.
complete_() {
	local want=$1
	shift
	COMP_WORDS=(shlink "$@")
	COMP_CWORD=$#
	COMPREPLY=()
	_shlink
	local got
	got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ')
	if [[ $got == "$want" ]]; then
		passed=$((passed + 1))
	else
		failed=$((failed + 1))
		echo "FAIL shlink $*: offered '$got', wanted '$want'"
	fi
}

# Every name in the help listing ("   -h, --help   ...", "   -o <FILE>   ...").
names=$("$bin" --help | sed -n 's/^   \(-[^ ].*\)/\1/p' | sed 's/  .*//; s/<[^>]*>//g; s/,/ /g')
[[ -n $names ]] || { echo "FAIL: no options found in the help"; exit 1; }
# Each option of the help, and nothing else, is offered for "-".
complete_ "$(printf '%s\n' $names | LC_ALL=C sort | paste -sd ' ')" -

complete_ "--color" --col
complete_ "--depfile" -m --dep
complete_ "--werror" --we
complete_ "always auto never" --color ''
complete_ "always" --color al
complete_ "always auto never" --color =                # "--color=" as bash splits it
complete_ "auto" --color = au                          # "--color=au"
complete_ "never" --color=n                            # '=' not a word break
complete_ "lib main.sh my file.sh" -o ''
complete_ "main.sh my file.sh" --depfile m
complete_ "lib/a.sh" -o x.sh --depfile = lib/
complete_ "-M -MT" -M
complete_ "lib main.sh my file.sh" -MT ''
complete_ "lib main.sh my file.sh" ''                  # the script operand
complete_ "main.sh my file.sh" -m --bash m
complete_ "main.sh" --color always ma                  # a value, then the operand
complete_ "--keep-header" -m --keep
complete_ "main.sh my file.sh" --where m               # the map
complete_ "main.sh my file.sh" --where = m             # "--where=m"
complete_ "" --where main.sh ''                        # line numbers
complete_ "" --where=main.sh 12 ''
complete_ "--define" --def
complete_ "" -D ''                                     # a name of the script's, nothing to offer
complete_ "" --define R
complete_ "main.sh" -D ROOT=lib ma

echo "completion: $passed passed, $failed failed"
((failed == 0))
