#!/usr/bin/env bash
# -o, --depfile and --line-map: where the files go, their modes and contents, and that a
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
# The entries of a folder: name, type (f, l, p, ...), mode and link target.
listing() { # dir
	find "$1" -mindepth 1 -printf '%P %y %m %l\n' | sort
}
# One run: status, standard output, the words on standard error, and the
# folder afterwards.
expect_run() { # what status stdout-file-or-empty words dir listing -- command...
	local what=$1 status=$2 out=$3 words=$4 dir=$5 entries=$6
	shift 7
	"$@" >"$tmp/run.out" 2>"$tmp/run.err"
	expect_eq "$what: status" "$status" $?
	if [[ -n $out ]]; then
		cmp -s "$out" "$tmp/run.out" || fail "$what: standard output differs from $out"
	else
		expect_eq "$what: standard output" "" "$(cat "$tmp/run.out")"
	fi
	if [[ -n $words ]]; then
		grep -qF -- "$words" "$tmp/run.err" || fail "$what: no '$words' in: $(cat "$tmp/run.err")"
	else
		expect_eq "$what: standard error" "" "$(cat "$tmp/run.err")"
	fi
	expect_eq "$what: the folder after the run" "$entries" "$(listing "$dir")"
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
expect_eq "error" "proj/bad.sh:2:1: error: Cannot open stream to 'proj/lib/missing.sh': No such file or directory" "$(head -n1 <<<"$err")"
expect_eq "output after a failed link" old "$(cat build/app.sh)"
expect_eq "depfile after a failed link" old-deps "$(cat build/app.d)"
no_temp "failure" build

# A write that fails half-way (the file size limit, its signal ignored) changes nothing.
for i in $(seq 2000); do echo "echo line $i"; done >proj/big.sh
err=$(ulimit -f 4; trap '' XFSZ; "$bin" -o build/app.sh proj/big.sh 2>&1)
expect_eq "status of a failed write" 1 $?
[[ $err == "shlink: Cannot write 'build/app.sh': File too large" ]] || fail "failed write message: $err"
expect_eq "output after a failed write" old "$(cat build/app.sh)"
no_temp "failed write" build

# An output folder that does not exist is an error, and nothing is written.
err=$("$bin" -o nowhere/app.sh proj/main.sh 2>&1)
expect_eq "status for a missing folder" 1 $?
[[ $err == "shlink: Cannot create a file beside 'nowhere/app.sh': No such file or directory" ]] ||
	fail "missing folder message: $err"

# -MT names the rule's target, in place of the -o file or with the script on
# standard output.
"$bin" -MT app -MT 'all stamp' -o build/mt.sh --depfile build/mt.d proj/main.sh
expect_eq "depfile with -MT and -o" 'app all\ stamp: proj/main.sh proj/lib/a.sh proj/lib/b\ c.sh' \
	"$(head -n1 build/mt.d)"
cmp -s expected.out build/mt.sh || fail "-MT and -o: the script differs"
out=$("$bin" -MT build/mt.sh --depfile build/mt.d proj/main.sh)
expect_eq "depfile with -MT and standard output" 'build/mt.sh: proj/main.sh proj/lib/a.sh proj/lib/b\ c.sh' \
	"$(head -n1 build/mt.d)"
expect_eq "-MT: the script on standard output" "$(cat expected.out)" "$out"

# Standard input as the main script: it is no dependency.
(cd proj && "$bin" -o ../build/in.sh --depfile ../build/in.d - <main.sh)
expect_eq "depfile for standard input" '../build/in.sh: lib/a.sh lib/b\ c.sh' "$(head -n1 build/in.d)"

# Targets that are not regular files are written into, never replaced.
mkdir t
expected=$tmp/expected.out
mkfifo t/pipe
ln -s pipe t/to-pipe
for name in pipe to-pipe; do
	cat t/pipe >got.out &
	reader=$!
	expect_run "-o onto a FIFO ($name)" 0 "" "" t $'pipe p 644 \nto-pipe l 777 pipe' -- \
		"$bin" -o "t/$name" proj/main.sh
	# A reader still waiting (the FIFO was not written) gets end of file.
	if [[ -p t/pipe ]]; then : 4<>t/pipe; else kill $reader; rm t/pipe; mkfifo t/pipe; fi
	rm -f t/to-pipe && ln -s pipe t/to-pipe
	wait $reader
	cmp -s expected.out got.out || fail "-o onto a FIFO ($name): the reader got other text"
done
echo kept >t/log
inode=$(stat -c %i t/log)
expect_run "-o /dev/stdout" 0 "" "" t $'log f 644 \npipe p 644 \nto-pipe l 777 pipe' -- \
	bash -c '"$0" -o /dev/stdout proj/main.sh >>t/log' "$bin"
{ echo kept; cat expected.out; } >want.out
cmp -s want.out t/log || fail "-o /dev/stdout: not appended to the file on standard output"
expect_eq "-o /dev/stdout: the same file" "$inode" "$(stat -c %i t/log)"
for name in /dev/fd/3 /proc/self/fd/3; do
	expect_run "-o $name" 0 "" "" t $'log f 644 \npipe p 644 \nto-pipe l 777 pipe' -- \
		bash -c '"$0" -o "$1" proj/main.sh 3>t/log' "$bin" "$name"
	cmp -s expected.out t/log || fail "-o $name: the text differs"
done
expect_run "-o /dev/fd/9, not open" 1 "" "Cannot write '/dev/fd/9': Bad file descriptor" t \
	$'log f 644 \npipe p 644 \nto-pipe l 777 pipe' -- \
	bash -c '"$0" -o /dev/fd/9 proj/main.sh 9>&-' "$bin"
# The descriptor is taken when shlink starts: the dependency file's own
# descriptor is not mistaken for it, and neither file is written.
expect_run "-o /dev/fd/3, not open, with --depfile" 1 "" "Cannot write '/dev/fd/3': Bad file descriptor" t \
	$'log f 644 \npipe p 644 \nto-pipe l 777 pipe' -- \
	bash -c '"$0" -o /dev/fd/3 --depfile t/app.d proj/main.sh 3>&-' "$bin"
rm -r t

# "-" is standard output.
mkdir t
expect_run "-o -" 0 expected.out "" t "" -- bash -c 'cd t && "$0" -o - ../proj/main.sh' "$bin"
rm -r t

# A symbolic link stays; the file it names is replaced, in that file's folder.
mkdir t t/real
echo old >t/real/app.sh
ln -s real/app.sh t/link
ln -s real/new.sh t/dangling
expect_run "-o onto a link" 0 "" "" t $'dangling l 777 real/new.sh\nlink l 777 real/app.sh\nreal d 755 \nreal/app.sh f 754 ' -- \
	"$bin" -o t/link proj/main.sh
cmp -s expected.out t/real/app.sh || fail "-o onto a link: the file it names was not replaced"
expect_run "-o onto a dangling link" 0 "" "" t $'dangling l 777 real/new.sh\nlink l 777 real/app.sh\nreal d 755 \nreal/app.sh f 754 \nreal/new.sh f 754 ' -- \
	"$bin" -o t/dangling proj/main.sh
cmp -s expected.out t/real/new.sh || fail "-o onto a dangling link: the file it names was not made"
rm -r t

# strace shows the mode a file is made with, and makes the first write deliver SIGKILL.
if strace -o /dev/null true 2>/dev/null; then
	traced="env ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace"  # no leak check under ptrace
	# The mode is that of a new file plus the main script's executable bits,
	# less the umask; the temporary file is never more readable.
	mkdir t
	chmod 0755 proj/main.sh
	expect_run "umask 077" 0 "" "" t "app.sh f 700 " -- \
		$traced -f -o "$tmp/trace" -e trace=open,openat bash -c 'umask 077; "$0" -o t/app.sh proj/main.sh' "$bin"
	grep -qE 'O_TMPFILE, 0700\)|O_EXCL, 0600\)' "$tmp/trace" ||
		fail "umask 077: the temporary file was made more readable than 0700"
	chmod 0750 proj/main.sh
	rm -r t

	# Killed while the file is written: it is unnamed until it is complete,
	# so nothing is left.
	mkdir t
	echo old >t/app.sh
	expect_run "SIGKILL during the write" 137 "" "" t "app.sh f 644 " -- \
		$traced -o /dev/null -e trace=write -e inject=write:signal=KILL "$bin" -o t/app.sh proj/main.sh
	expect_eq "SIGKILL during the write: the target" old "$(cat t/app.sh)"
	expect_run "SIGKILL during the write of a new file" 137 "" "" t "app.sh f 644 " -- \
		$traced -o /dev/null -e trace=write -e inject=write:signal=KILL "$bin" -o t/new.sh proj/main.sh
	rm -r t

	# SIGTERM at each step that puts the script, the dependency file and the
	# line map in place (an exchange of names where they exist, a link where
	# they are new) puts back what was there: all three old, or all absent.
	mkdir t
	for step in 1 2 3; do
		printf 'old\n' | tee t/app.sh t/app.d >t/app.map
		expect_run "SIGTERM at exchange $step of 3" 143 "" "" t $'app.d f 644 \napp.map f 644 \napp.sh f 644 ' -- \
			$traced -o /dev/null -e trace=renameat2 -e inject=renameat2:signal=TERM:when=$step \
			"$bin" -o t/app.sh --depfile t/app.d --line-map t/app.map proj/main.sh
		expect_eq "SIGTERM at exchange $step of 3: the old files" "old old old" \
			"$(cat t/app.sh t/app.d t/app.map | paste -sd ' ')"
		rm t/*
		expect_run "SIGTERM at link $step of 3 of new files" 143 "" "" t "" -- \
			$traced -o /dev/null -e trace=linkat -e inject=linkat:signal=TERM:when=$step \
			"$bin" -o t/app.sh --depfile t/app.d --line-map t/app.map proj/main.sh
	done
	# Once all are in place, a signal no longer takes any back.
	printf 'old\n' | tee t/app.sh t/app.d >t/app.map
	expect_run "SIGTERM after the last exchange" 143 "" "" t $'app.d f 644 \napp.map f 644 \napp.sh f 754 ' -- \
		$traced -o /dev/null -e trace=unlink -e inject=unlink:signal=TERM:when=1 \
		"$bin" -o t/app.sh --depfile t/app.d --line-map t/app.map proj/main.sh
	cmp -s expected.out t/app.sh || fail "SIGTERM after the last exchange: the script is not the new one"
	# One entry per line of the script, then the line naming the output.
	expect_eq "SIGTERM after the last exchange: the line map" 5 "$(wc -l <t/app.map)"
	rm -r t
else
	echo "skipped: the temporary file's mode and signals during the write and the commit (strace cannot trace)"
fi

mkdir t
echo old >t/app.sh
# SIGXFSZ (the file size limit) during the write ends shlink by that signal.
expect_run "SIGXFSZ during the write" 153 "" "" t "app.sh f 644 " -- \
	bash -c 'ulimit -f 4; "$0" -o t/app.sh proj/big.sh' "$bin"
expect_eq "SIGXFSZ during the write: the target" old "$(cat t/app.sh)"
rm -r t

# -o onto a FIFO with no reader, ended while it waits: the dependency file and
# the line map, which follow the script, are left as they were. With a
# reader, all three are written.
mkdir t
mkfifo t/pipe
printf 'old\n' | tee t/app.d >t/app.map
"$bin" -o t/pipe --depfile t/app.d --line-map t/app.map proj/main.sh 2>"$tmp/fifo.err" &
pid=$!
for ((i = 0; i < 200; i++)); do
	[[ $(cat "/proc/$pid/wchan" 2>/dev/null) == wait_for_partner ]] && break
	sleep 0.05
done
kill -TERM "$pid"
wait "$pid"
expect_eq "SIGTERM while -o waits for the FIFO's reader: status" 143 $?
expect_eq "SIGTERM while -o waits for the FIFO's reader: the side files" "old old" "$(cat t/app.d t/app.map | paste -sd ' ')"
expect_eq "SIGTERM while -o waits for the FIFO's reader: the folder" $'app.d f 644 \napp.map f 644 \npipe p 644 ' "$(listing t)"
cat t/pipe >got.out &
expect_run "-o onto a FIFO with a reader, and side files" 0 "" "" t $'app.d f 644 \napp.map f 644 \npipe p 644 ' -- \
	"$bin" -o t/pipe --depfile t/app.d --line-map t/app.map proj/main.sh
wait $!
cmp -s expected.out got.out || fail "-o onto a FIFO with side files: the reader got other text"
expect_eq "-o onto a FIFO with side files: the line map" 4 "$(wc -l <t/app.map)"
expect_eq "-o onto a FIFO with side files: the dependency file" "t/pipe: proj/main.sh proj/lib/a.sh proj/lib/b\\ c.sh" "$(head -n1 t/app.d)"
rm -r t

# SIGTERM and SIGINT while a %resolve command runs: the command is ended and
# reaped, nothing is written, and shlink ends by the same signal.
mkdir t
echo old >t/app.sh
for sig in TERM:143 INT:130; do
	printf '%%resolve sh -c %s\n' "'echo \$\$ >../child.pid; kill -${sig%:*} \$PPID; exec sleep 60'" >proj/sig.sh
	expect_run "SIG${sig%:*} during %resolve" "${sig#*:}" "" "" t "app.sh f 644 " -- \
		"$bin" -o t/app.sh proj/sig.sh
	child=$(cat child.pid)
	if kill -0 "$child" 2>/dev/null; then
		fail "SIG${sig%:*} during %resolve: the command still runs"
		kill "$child"
	fi
	expect_eq "SIG${sig%:*} during %resolve: the target" old "$(cat t/app.sh)"
done
# A signal ignored when shlink starts (nohup) stays ignored.
printf '%%resolve sh -c %s\necho done\n' "'kill -HUP \$PPID'" >proj/sig.sh
expect_run "SIGHUP ignored" 0 "" "" t $'app.sh f 644 ' -- \
	bash -c 'trap "" HUP; "$0" -o t/app.sh proj/sig.sh' "$bin"
expect_eq "SIGHUP ignored: the output" "echo done" "$(cat t/app.sh)"
rm -r t proj/sig.sh child.pid

# A script that cannot be put in place leaves the dependency file and the
# line map as they were (a %resolve turns the target into a folder).
mkdir t
echo old >t/app.sh
echo old-deps >t/app.d
printf '%%resolve sh -c "rm ../t/app.sh && mkdir ../t/app.sh"\necho x\n' >proj/swap.sh
echo old-map >t/app.map
expect_run "output replaced after the dependency file fails" 1 "" "Cannot replace 't/app.sh': Is a directory" t \
	$'app.d f 644 \napp.map f 644 \napp.sh d 755 ' -- \
	"$bin" -o t/app.sh --depfile t/app.d --line-map t/app.map proj/swap.sh
expect_eq "the dependency file after a failed replacement" old-deps "$(cat t/app.d)"
expect_eq "the line map after a failed replacement" old-map "$(cat t/app.map)"
rm -r t proj/swap.sh
# The files that --inline-source reads are dependencies, also one left sourced
# for its "return", which is read to see that.
printf '. lib/a.sh\n. "$(dirname "$0")"/lib/guard.sh\n' >proj/src.sh
printf '[ -n "$G" ] && return\n' >proj/lib/guard.sh
"$bin" --inline-source -o build/src.sh --depfile build/src.d proj/src.sh 2>/dev/null
expect_eq "depfile of sourced files" 'build/src.sh: proj/src.sh proj/lib/a.sh proj/lib/guard.sh' \
	"$(head -n1 build/src.d)"

# The line map is written with the script, to a file or to standard output,
# and replaced together with it: both or neither.
mkdir t
expect_run "--line-map with -o" 0 "" "" t $'app.map f 644 \napp.sh f 754 ' -- \
	"$bin" -o t/app.sh --line-map t/app.map proj/main.sh
# Its last line names the script's file, for `--where MAP` to know the
# shells' messages about it; the file standard output is, or none for a pipe.
entries=$'proj/main.sh:1\nproj/lib/a.sh:1\nproj/lib/b c.sh:1\nproj/main.sh:3'
expect_eq "the line map" "$entries"$'\n'"# output '$PWD/t/app.sh'" "$(cat t/app.map)"
expect_run "--line-map with standard output" 0 expected.out "" t $'app.map f 644 \napp.sh f 754 ' -- \
	"$bin" --line-map t/app.map proj/main.sh
expect_eq "the line map with standard output" "$entries"$'\n'"# output '$tmp/run.out'" "$(cat t/app.map)"
"$bin" --line-map t/app.map proj/main.sh | cat >/dev/null
expect_eq "the line map with standard output a pipe" "$entries" "$(cat t/app.map)"
ln -s app.sh t/link.sh
"$bin" -o t/link.sh --line-map t/app.map proj/main.sh
expect_eq "the line map of a script written through a link" "# output '$PWD/t/app.sh'" "$(tail -n1 t/app.map)"
rm t/link.sh
echo old >t/app.sh
echo old-map >t/app.map
expect_run "--line-map, a failed link" 1 "" "Cannot open stream to 'proj/lib/missing.sh'" t \
	$'app.map f 644 \napp.sh f 754 ' -- "$bin" -o t/app.sh --line-map t/app.map proj/bad.sh
expect_run "--line-map in a missing folder" 1 "" "Cannot create a file beside 't/no/app.map'" t \
	$'app.map f 644 \napp.sh f 754 ' -- "$bin" -o t/app.sh --line-map t/no/app.map proj/main.sh
expect_run "--line-map, standard output full" 1 "" "Cannot write 'standard output': No space left on device" t \
	$'app.map f 644 \napp.sh f 754 ' -- bash -c '"$0" --line-map t/app.map proj/main.sh >/dev/full' "$bin"
expect_eq "the script after the failures" old "$(cat t/app.sh)"
expect_eq "the line map after the failures" old-map "$(cat t/app.map)"
expect_run "--line-map onto the output" 1 "" "line map 't/app.sh' is the same as output file 't/app.sh'" t \
	$'app.map f 644 \napp.sh f 754 ' -- "$bin" -o t/app.sh --line-map t/app.sh proj/main.sh
rm -r t

# A map larger than the pieces that go to its file while the link runs is the
# map that a descriptor gets whole at the end; a link that fails after pieces
# went leaves the old map and nothing beside it.
mkdir t
for ((k = 1; k <= 20000; k++)); do echo "echo $k"; done >proj/large.sh
{ cat proj/large.sh; echo '%include lib/missing.sh'; } >proj/large-bad.sh
"$bin" -o t/large.sh --line-map t/large.map proj/large.sh
"$bin" -o t/large.sh --line-map /dev/fd/3 proj/large.sh 3>t/held.map
expect_eq "a large line map: its lines" 20001 "$(wc -l <t/large.map)"
expect_eq "a large line map: its last entry" "proj/large.sh:20000" "$(tail -n2 t/large.map | head -n1)"
cmp -s t/large.map t/held.map || fail "a large line map differs from the one held whole"
echo old >t/large.sh
echo old-map >t/large.map
expect_run "a large line map, a failed link" 1 "" "Cannot open stream to 'proj/lib/missing.sh'" t \
	$'held.map f 644 \nlarge.map f 644 \nlarge.sh f 644 ' -- \
	"$bin" -o t/large.sh --line-map t/large.map proj/large-bad.sh
# The script fits in the file size limit; the map does not.
expect_run "a large line map, a failed write" 1 "" "shlink: Cannot write 't/large.map': File too large" t \
	$'held.map f 644 \nlarge.map f 644 \nlarge.sh f 644 ' -- \
	bash -c 'ulimit -f 300; trap "" XFSZ; "$0" -o t/large.sh --line-map t/large.map proj/large.sh' "$bin"
expect_eq "a large line map after the failures: the script" old "$(cat t/large.sh)"
expect_eq "a large line map after the failures" old-map "$(cat t/large.map)"
rm -r t

# --werror: a warning fails the link, and no output is written or replaced.
mkdir t
printf 'echo w\n%%inclde x.sh\n' >proj/warns.sh
printf 'echo crlf\r\n' >proj/lib/crlf.sh
printf '%%include lib/crlf.sh\n' >proj/crlf.sh
echo old >t/app.sh
echo old-deps >t/app.d
echo old-map >t/app.map
werror=$'app.d f 644 \napp.map f 644 \napp.sh f 644 '
for script in warns crlf; do
	expect_run "--werror, $script.sh, -o, --depfile and --line-map" 1 "" \
		"shlink: warnings are treated as errors (--werror)" t "$werror" -- \
		"$bin" --werror -o t/app.sh --depfile t/app.d --line-map t/app.map "proj/$script.sh"
	expect_run "--werror, $script.sh, standard output" 1 "" "error: " t "$werror" -- \
		"$bin" --werror --line-map t/app.map "proj/$script.sh"
	expect_run "--werror, $script.sh, -M" 1 "" "error: " t "$werror" -- \
		"$bin" --werror -M -o t/app.sh "proj/$script.sh"
	expect_run "--werror, $script.sh, a new -o file" 1 "" "error: " t "$werror" -- \
		"$bin" --werror -o t/new.sh --line-map t/new.map "proj/$script.sh"
done
expect_eq "the files after --werror" "old old-deps old-map" "$(cat t/app.sh t/app.d t/app.map | paste -sd ' ')"
expect_run "--werror, the same files without it" 0 "" "warning: " t \
	$'app.d f 644 \napp.map f 644 \napp.sh f 644 ' -- \
	"$bin" -o t/app.sh --depfile t/app.d --line-map t/app.map proj/warns.sh
expect_eq "the script without --werror" $'echo w\n%inclde x.sh' "$(cat t/app.sh)"
rm -r t

# Two outputs into one stream are refused as two onto one file are: names are
# compared by what they open. The null device takes any number.
mkdir t
echo kept >t/log
mkfifo t/pipe
while IFS='|' read -r what words command; do
	expect_run "$what" 1 "" "$words" t $'log f 644 \npipe p 644 ' -- bash -c "$command" "$bin"
	expect_eq "$what: the file on standard output" kept "$(cat t/log)"
done <<'END'
--line-map -|line map 'standard output' is the same as output file 'standard output'|"$0" --line-map - proj/main.sh
--line-map /dev/stdout|line map '/dev/stdout' is the same as output file 'standard output'|"$0" --line-map /dev/stdout proj/main.sh
--line-map /dev/fd/3, a copy of standard output|line map '/dev/fd/3' is the same as output file 'standard output'|"$0" --line-map /dev/fd/3 proj/main.sh 3>&1
--line-map FILE, standard output sent to FILE|line map 't/log' is the same as output file 'standard output'|"$0" --line-map t/log proj/main.sh >>t/log
-o - and --depfile /dev/stdout|dependency file '/dev/stdout' is the same as output file 'standard output'|"$0" -o - -MT app.sh --depfile /dev/stdout proj/main.sh
-o /dev/stdout and --depfile /dev/stdout|dependency file '/dev/stdout' is the same as output file '/dev/stdout'|"$0" -o /dev/stdout --depfile /dev/stdout proj/main.sh
-o /dev/stdout and --line-map into the same pipe|line map '/dev/fd/3' is the same as output file '/dev/stdout'|"$0" -o /dev/stdout --line-map /dev/fd/3 proj/main.sh 3>&1 | cat; exit ${PIPESTATUS[0]}
-o and --line-map onto one FIFO|line map 't/pipe' is the same as output file 't/pipe'|timeout 10 "$0" -o t/pipe --line-map t/pipe proj/main.sh
-o and --line-map, one new file spelt two ways|line map 't/./new.sh' is the same as output file 't/new.sh'|"$0" -o t/new.sh --line-map t/./new.sh proj/main.sh
--depfile and --line-map, standard error twice|line map '/dev/stderr' is the same as dependency file '/dev/fd/2'|"$0" -o t/app.sh --depfile /dev/fd/2 --line-map /dev/stderr proj/main.sh
END
expect_run "-o, --depfile and --line-map into the null device" 0 "" "" t $'log f 644 \npipe p 644 ' -- \
	"$bin" -o /dev/null --depfile /dev/null --line-map /dev/null proj/main.sh
rm -r t

if ((failures)); then echo "output: $failures failed"; exit 1; fi
echo "output: all passed"
