#!/usr/bin/env bash
# Writes an include-heavy project twice: DIR/sh/main.sh for shlink and
# DIR/m4/main.m4 for `m4 -P`, with the same 1000 small files included in the
# same order and nesting.
#
#   tree.sh DIR
#
# shlink side: 600 files named in 60 %include commands of 10 plain words each,
# 200 files through 10 glob commands (lib/glob/gNN/*.sh), and 20 chains of 10
# files each including the next one from inside a function body. m4 cannot
# glob, so its side names the files of the glob directories one by one.
set -euo pipefail
(( $# == 1 )) || { echo "usage: $0 DIR" >&2; exit 2; }
root=$1
rm -rf "$root/sh" "$root/m4"
mkdir -p "$root/sh" "$root/m4"

# The body of one small file: a function with a case statement and a
# command substitution, then a call. No backquote and no m4_ prefix, so m4 -P
# passes it through unchanged.
body() { # name
	cat <<EOF
$1() {
	case "\$1" in
	start) echo "$1: \$(date +%s) \${2:-none}" ;;
	*) printf '%s\\n' "$1 \$*" >&2 && return 1 ;;
	esac
}
$1 start "\$HOME" | tr a-z A-Z
EOF
}

# Writes the file REL (without extension) on both sides; SH and M4 are the
# include lines that go after the body on each side.
emit() { # rel sh-includes m4-includes
	mkdir -p "$(dirname "$root/sh/$1")" "$(dirname "$root/m4/$1")"
	local name=f_${1//[\/.]/_}
	{ body "$name"; [[ -z $2 ]] || printf '%s\n' "$2"; } >"$root/sh/$1.sh"
	{ body "$name"; [[ -z $3 ]] || printf '%s\n' "$3"; } >"$root/m4/$1.m4"
}

sh_main=() m4_main=()

for ((c = 0; c < 60; c++)); do
	words="" calls=""
	for ((k = 0; k < 10; k++)); do
		rel=$(printf 'lib/plain/p%03d' $((c * 10 + k)))
		emit "$rel" "" ""
		words+=" $rel.sh" calls+="m4_include(\`$rel.m4')"
	done
	sh_main+=("%include$words") m4_main+=("$calls")
done

for ((g = 0; g < 10; g++)); do
	calls=""
	for ((k = 0; k < 20; k++)); do
		rel=$(printf 'lib/glob/g%02d/m%02d' "$g" "$k")
		emit "$rel" "" ""
		calls+="m4_include(\`$rel.m4')"
	done
	sh_main+=("$(printf '%%include lib/glob/g%02d/*.sh' "$g")") m4_main+=("$calls")
done

# Each chain file includes the next one from inside a function body, so the
# included text is generated one level deeper each time.
for ((c = 0; c < 20; c++)); do
	for ((l = 0; l < 10; l++)); do
		rel=$(printf 'lib/deep/c%02d/l%d' "$c" "$l")
		next=$(printf 'lib/deep/c%02d/l%d' "$c" $((l + 1)))
		if ((l < 9)); then
			emit "$rel" "n_$l() { %include $next.sh; }" "n_$l() { m4_include(\`$next.m4'); }"
		else
			emit "$rel" "" ""
		fi
	done
	rel=$(printf 'lib/deep/c%02d/l0' "$c")
	sh_main+=("%include $rel.sh") m4_main+=("m4_include(\`$rel.m4')")
done

{ echo '#!/bin/sh'; printf '%s\n' "${sh_main[@]}"; } >"$root/sh/main.sh"
{ echo '#!/bin/sh'; printf '%s\n' "${m4_main[@]}"; } >"$root/m4/main.m4"
