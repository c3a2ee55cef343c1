#!/usr/bin/env bash
# -o and --depfile: where the files go, their modes and contents, and that a
# failed link leaves an earlier output alone.
#
#   run.sh SHLINK
set -u
bin=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { # what expected actual
	[[ $2 == "$3" ]] || fail "$1: expected [$2], got [$3]"
}
# Leftover temporary files beside an output.
no_temp() { # what dir
	local left; left=$(cd "$2" && ls -A | grep -E '\.[A-Za-z0-9]{6}$')
	[[ -z $left ]] || fail "$1: temporary files left: $left"
}

umask 022
cd "$tmp"
mkdir -p proj/lib build
printf '#!/bin/sh\n%%include lib/a.sh "lib/b c.sh"\necho main\n' >proj/main.sh
printf 'echo a\n' >proj/lib/a.sh
printf 'echo b\n' >proj/lib/'b c.sh'
chmod 0750 proj/main.sh

# The paths are taken from the working directory, not the script's folder.
"$bin" proj/main.sh >expected.out
out=$("$bin" -o build/app.sh --depfile build/app.d proj/main.sh)
expect_eq "status" 0 $?
expect_eq "standard output with -o" "" "$out"
cmp -s expected.out build/app.sh || fail "-o content differs from standard output"
[[ ! -e proj/build ]] || fail "-o path taken from the script's folder"
expect_eq "executable bits of the main script" 754 "$(stat -c %a build/app.sh)"
expect_eq "depfile" 'build/app.sh: proj/main.sh proj/lib/a.sh proj/lib/b\ c.sh
proj/main.sh:
proj/lib/a.sh:
proj/lib/b\ c.sh:' "$(cat build/app.d)"
expect_eq "depfile mode" 644 "$(stat -c %a build/app.d)"
no_temp "success" build

# -m and -o together; the same with an absolute -o and no directory change.
"$bin" -m -o "$tmp/build/min.sh" proj/main.sh
"$bin" -m proj/main.sh | cmp -s - build/min.sh || fail "-m -o content"
(cd proj && "$bin" -C -o ../build/c.sh --depfile=../build/c.d main.sh)
expect_eq "depfile with -C" 'build/c.sh: main.sh lib/a.sh lib/b\ c.sh' \
	"$(head -n1 build/c.d | sed 's#^\.\./##')"

# An absolute script path gives absolute dependencies.
"$bin" -o build/abs.sh --depfile build/abs.d "$tmp/proj/main.sh"
expect_eq "depfile for an absolute operand" \
	"build/abs.sh: $tmp/proj/main.sh $tmp/proj/lib/a.sh $tmp/proj/lib/b\\ c.sh" "$(head -n1 build/abs.d)"

# Without a #! line the output is not executable.
printf 'echo plain\n' >proj/plain.sh
chmod 0755 proj/plain.sh
"$bin" -o build/plain.sh proj/plain.sh
expect_eq "mode without #!" 644 "$(stat -c %a build/plain.sh)"

# A failed link keeps the earlier output and depfile and leaves no temporary file.
printf '#!/bin/sh\n%%include lib/missing.sh\n' >proj/bad.sh
echo old >build/app.sh
echo old-deps >build/app.d
err=$("$bin" -o build/app.sh --depfile build/app.d proj/bad.sh 2>&1)
expect_eq "status of a failed link" 1 $?
expect_eq "error" "bad.sh:2:1: error: Cannot open stream to 'lib/missing.sh'" "$(head -n1 <<<"$err")"
expect_eq "output after a failed link" old "$(cat build/app.sh)"
expect_eq "depfile after a failed link" old-deps "$(cat build/app.d)"
no_temp "failure" build

# A write that fails half-way (the file size limit, its signal ignored) changes nothing.
for i in $(seq 2000); do echo "echo line $i"; done >proj/big.sh
err=$(ulimit -f 4; trap '' XFSZ; "$bin" -o build/app.sh proj/big.sh 2>&1)
expect_eq "status of a failed write" 1 $?
[[ $err == "Cannot write '$tmp/build/app.sh': File too large" ]] || fail "failed write message: $err"
expect_eq "output after a failed write" old "$(cat build/app.sh)"
no_temp "failed write" build

# An output folder that does not exist is an error, and nothing is written.
err=$("$bin" -o nowhere/app.sh proj/main.sh 2>&1)
expect_eq "status for a missing folder" 1 $?
[[ $err == "Cannot create a file beside '$tmp/nowhere/app.sh': No such file or directory" ]] ||
	fail "missing folder message: $err"

# Standard input as the main script: it is no dependency.
(cd proj && "$bin" -o ../build/in.sh --depfile ../build/in.d - <main.sh)
expect_eq "depfile for standard input" '../build/in.sh: lib/a.sh lib/b\ c.sh' "$(head -n1 build/in.d)"

if ((failures)); then echo "output: $failures failed"; exit 1; fi
echo "output: all passed"
