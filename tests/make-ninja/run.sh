#!/usr/bin/env bash
# Real make and ninja drive shlink through its dependency file (and make
# through the rules of -M, and with -MT): the output is
# rebuilt when an included file changes, left alone when nothing changed, and
# the build survives an included file that is deleted. The rules are the
# README's.
#
#   run.sh SHLINK
set -u
bin=$(realpath "$1")
for tool in make ninja; do
	command -v "$tool" >/dev/null || { echo "make-ninja: $tool is not installed"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL ($system): $*"; failures=$((failures + 1)); }

# A project whose main script includes three files, one with a space in its
# name, one with the characters that make and ninja read only escaped.
new_project() { # dir
	mkdir -p "$1/src/lib"
	printf '%%include lib/a.sh "lib/b c.sh" '\''lib/c:d#$1.sh'\''\necho main\n' >"$1/src/main.sh"
	printf 'echo a1\n' >"$1/src/lib/a.sh"
	printf 'echo b1\n' >"$1/src/lib/b c.sh"
	printf 'echo c1\n' >"$1/src/lib/c:d#\$1.sh"
}

# Runs the build tool; the second argument is whether it must link.
build() { # what must-link
	local log=$tmp/$system.log
	(cd "$tmp/$system" && $cmd >"$log" 2>&1) || { fail "$1: build failed"; sed 's/^/  /' "$log"; return; }
	local linked=0
	grep -q 'shlink ' "$log" && linked=1
	[[ $linked == "$2" ]] || { fail "$1: linked=$linked, expected $2"; sed 's/^/  /' "$log"; }
}

# Later edits must look newer than the output on every file system.
edit() { sleep 1; printf "$2" >"$tmp/$system/$1"; }

check() { # what expected-output
	local got; got=$(sh "$tmp/$system/out/app.sh" 2>&1)
	[[ $got == "$2" ]] || fail "$1: the linked script printed [$got], expected [$2]"
}

run_system() {
	new_project "$tmp/$system"
	build "first build" 1
	check "first build" $'a1\nb1\nc1\nmain'
	build "no change" 0
	edit "src/lib/b c.sh" 'echo b2\n'
	build "included file changed" 1
	check "included file changed" $'a1\nb2\nc1\nmain'
	edit src/lib/a.sh 'echo a2\n'
	build "other included file changed" 1
	check "other included file changed" $'a2\nb2\nc1\nmain'
	edit 'src/lib/c:d#$1.sh' 'echo c2\n'
	build "file with ':', '#' and '\$' changed" 1
	check "file with ':', '#' and '\$' changed" $'a2\nb2\nc2\nmain'
	# Drop an include and delete its file: the phony rule keeps the build going.
	edit src/main.sh '%%include lib/a.sh\necho main\n'
	rm "$tmp/$system/src/lib/b c.sh"
	build "included file deleted" 1
	check "included file deleted" $'a2\nmain'
	build "no change after deletion" 0
}

export PATH=$(dirname "$bin"):$PATH

# make's rule creates the output folder, ninja creates it itself.
readme=$(dirname "$0")/../../README.md
block() { sed -n "/^\`\`\`$1\$/,/^\`\`\`\$/p" "$readme" | sed '1d;$d'; }

system=make cmd=make
mkdir -p "$tmp/make"
block make >"$tmp/make/Makefile"
run_system

# The rules that -M prints serve make as the dependency file does.
system=make-M cmd=make
mkdir -p "$tmp/make-M"
cat >"$tmp/make-M/Makefile" <<'EOF'
out/app.sh: src/main.sh
	@mkdir -p $(@D)
	shlink -M -o $@ src/main.sh >out/app.d
	shlink -o $@ src/main.sh
-include out/app.d
EOF
run_system

# -MT names the target when the script goes to standard output.
system=make-MT cmd=make
mkdir -p "$tmp/make-MT"
cat >"$tmp/make-MT/Makefile" <<'EOF'
.DELETE_ON_ERROR:
out/app.sh: src/main.sh
	@mkdir -p $(@D)
	shlink -MT $@ --depfile out/app.d src/main.sh >$@
-include out/app.d
EOF
run_system

system=ninja cmd="ninja -v"
mkdir -p "$tmp/ninja"
block ninja >"$tmp/ninja/build.ninja"
run_system

if ((failures)); then echo "make-ninja: $failures failed"; exit 1; fi
echo "make-ninja: make and ninja rebuild as they should"
