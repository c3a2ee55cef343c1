#!/usr/bin/env bash
# Bad input and faults through the real command line: each row checks the exit
# status, that standard output is empty (or, for the rows that link, exactly
# the linked script) and the words of the message on standard error, which
# never holds a raw control character but tab and newline.
#
#   run.sh SHLINK
set -u
bin=$(realpath "$1")
nest=$(cd "$(dirname "$0")/../lib" && pwd)/nest.sh  # writes the nested scripts
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
w=$tmp/w
mkdir "$w"
cd "$w"
passed=0 failed=0

check() { # name: compares $tmp/status, out, err with the row's wants
	local name=$1 problems=""
	[[ $(<"$tmp/status") == "$want_status" ]] || problems+=" status $(<"$tmp/status"), wanted $want_status;"
	if [[ -n $want_out ]]; then
		cmp -s "$want_out" "$tmp/out" || problems+=" standard output differs from $want_out;"
	elif [[ -s $tmp/out ]]; then
		problems+=" standard output not empty;"
	fi
	if [[ -n ${want_files-} && $(files_now) != "$want_files" ]]; then
		problems+=" the files under $PWD changed;"
	fi
	if [[ -n $want_words ]]; then
		grep -qF -- "$want_words" "$tmp/err" || problems+=" no '$want_words' on standard error;"
	elif [[ -s $tmp/err ]]; then
		problems+=" standard error not empty;"
	fi
	tr -d '\t\n' <"$tmp/err" | LC_ALL=C grep -q '[[:cntrl:]]' && problems+=" a raw control character on standard error;"
	if [[ -z $problems ]]; then
		passed=$((passed + 1))
	else
		failed=$((failed + 1))
		echo "FAIL $name:$problems"
		sed 's/^/  err: /' "$tmp/err" | head -5
	fi
}

# The files under the working directory, with their sizes and times of change.
files_now() { find . -printf '%p %s %T@\n' | LC_ALL=C sort; }

# row NAME STATUS WORDS COMMAND...: fails with STATUS, nothing on standard
# output, WORDS on standard error.
row() {
	local name=$1
	want_status=$2 want_words=$3 want_out=""
	shift 3
	"$@" >"$tmp/out" 2>"$tmp/err"
	echo $? >"$tmp/status"
	check "$name"
}

# links NAME EXPECTED COMMAND...: status 0, EXPECTED on standard output, nothing on standard error.
links() {
	local name=$1
	want_status=0 want_words="" want_out=$2
	shift 2
	"$@" >"$tmp/out" 2>"$tmp/err"
	echo $? >"$tmp/status"
	check "$name"
}

echo 'echo ok' >ok.sh

# Input files.
row "missing file" 1 "shlink: Cannot open stream to 'missing.sh': No such file or directory" "$bin" missing.sh
mkdir dir.sh
row "directory" 1 "shlink: Cannot read 'dir.sh': Is a directory" "$bin" dir.sh
row "directory, -C" 1 "shlink: Cannot read 'dir.sh': Is a directory" "$bin" -C dir.sh
echo 'echo secret' >secret.sh
chmod 000 secret.sh
if ((EUID != 0)); then
	row "unreadable file" 1 "Cannot open stream to 'secret.sh': Permission denied" "$bin" secret.sh
elif command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$bin"; then
	row "unreadable file (as nobody)" 1 "Cannot open stream to 'secret.sh': Permission denied" \
		setpriv --reuid=65534 --regid=65534 --clear-groups "$bin" secret.sh
else
	echo "skipped: unreadable file (running as root, and no unprivileged user can run $bin)"
fi
mkfifo pipe.sh
printf 'echo ok\n' >ok.out
(echo 'echo ok' >pipe.sh &)
links "FIFO" ok.out "$bin" pipe.sh
line="echo $(printf 'x%.0s' {1..1000})"
yes "$line" | head -n 104300 >big.sh  # 100 MiB, linked unchanged
links "100 MiB file" big.sh "$bin" big.sh
links "100 MiB file, minimized" big.sh "$bin" -m big.sh
rm big.sh
truncate -s 3G huge.sh  # sparse: too long for the parser's indices, refused before reading
row "3 GiB file" 1 "shlink: Cannot read 'huge.sh': File too large" "$bin" huge.sh
rm huge.sh
# Texts that never end, or pass 256 MiB, stop being read there: the main
# script, an included file and a map. In 1.2 GB of address space, where
# reading on to 2 GiB runs out of memory.
truncate -s 300M big.sh  # sparse: refused before reading
echo '%include /dev/zero' >i-zero.sh
echo '%include -r big.sh' >i-big.sh
limit="ulimit -v 1200000"
ldd "$bin" | grep -q libasan && limit=:  # AddressSanitizer needs more address space
while IFS='|' read -r name words command; do
	row "$name" 1 "$words" bash -c "$limit; $command" "$bin"
done <<'END'
/dev/zero as the script|Cannot read '/dev/zero': File too large|"$0" /dev/zero
endless standard input|Cannot read '/dev/stdin': File too large|yes | "$0" -
300 MiB script|Cannot read 'big.sh': File too large|"$0" big.sh
%include /dev/zero|i-zero.sh:1:1: error: Cannot read '/dev/zero': File too large|"$0" i-zero.sh
%include of a 300 MiB file|i-big.sh:1:1: error: %include: the texts of linker commands pass 256 MiB in one link, at 'big.sh'|"$0" i-big.sh
--where /dev/zero|Cannot read '/dev/zero': File too large|"$0" --where /dev/zero 1
END
rm big.sh
printf 'echo a\0b\n' >nul.sh
row "NUL byte" 1 "nul.sh:1:7: error: Unexpected NUL character" "$bin" nul.sh
printf 'echo a' >nonl.sh
printf 'echo a\n' >nonl.out
links "no final newline" nonl.out "$bin" nonl.sh

# Controls in file names and lines are shown escaped; the caret counts the escapes.
row "control characters in a missing file's name" 1 "shlink: Cannot open stream to 'a\x1b[2Jb\r.sh'" \
	"$bin" $'a\e[2Jb\r.sh'
printf 'echo \e]0;title\a )\n' >$'t\x7fitle.sh'
row "control characters in a parse error" 1 "t\x7fitle.sh:1:17: error: Unexpected token: ')'" \
	"$bin" $'t\x7fitle.sh'
printf '%s\n' "t\x7fitle.sh:1:17: error: Unexpected token: ')'" 'echo \x1b]0;title\a )' \
	"$(printf '%20s^')" >ctl.err
cmp -s ctl.err "$tmp/err" && passed=$((passed + 1)) ||
	{ failed=$((failed + 1)) && echo "FAIL control characters in a parse error: the line and caret differ" && diff ctl.err "$tmp/err"; }
printf '%%include "$(printf "x\\033y")"\n' >ctl-include.sh
row "control characters in an %include name" 1 "Cannot open stream to 'x\x1by'" "$bin" ctl-include.sh
row "control characters in an unknown option" 2 "unknown option '--co\x1blor'" "$bin" $'--co\elor'

# Nesting: the limit is accepted, one more level is a located error.
kinds=$(bash "$nest" --kinds) || exit 2
for kind in $kinds; do
	bash "$nest" "$kind" 256 >deep.sh
	"$bin" deep.sh >deep.out
	want_status=0 want_words="" want_out=deep.out
	"$bin" -C - <deep.out >"$tmp/out" 2>"$tmp/err"
	echo $? >"$tmp/status"
	check "$kind nested 256 deep links, and so does its output"
	bash "$nest" "$kind" 257 >deep.sh
	row "$kind nested 257 deep" 1 "error: Nesting too deep: more than 256 levels" "$bin" deep.sh
	row "$kind nested 100000 deep" 1 "error: Nesting too deep: more than 256 levels" \
		bash -c 'bash "$0" "$1" 100000 | "$2" -' "$nest" "$kind" "$bin"
done

# %resolve children.
echo '%resolve no-such-command-here' >r-missing.sh
row "%resolve of a missing command" 1 'command `no-such-command-here` returned 127' "$bin" r-missing.sh
echo "%resolve sh -c 'kill -9 \$\$'" >r-killed.sh
row "%resolve of a killed command" 1 "returned 137" "$bin" r-killed.sh
echo "x=\$(%resolve sh -c 'head -c 30000000 /dev/zero | tr \"\\0\" y')" >r-big.sh
{ printf 'x='; head -c 30000000 /dev/zero | tr '\0' y; echo; } >r-big.out
links "%resolve printing 30 MB" r-big.out "$bin" r-big.sh
echo 'x=$(%resolve printf abc)' >r-nonl.sh
echo 'x=abc' >r-nonl.out
links "%resolve printing no final newline" r-nonl.out "$bin" r-nonl.sh
# The shell lists its own descriptors with a builtin: a pipe to another
# command would race with the shell's closing of the pipe's ends.
echo "%resolve sh -c 'cd /proc/\$\$/fd && echo *'" >r-fds.sh
sh -c 'cd /proc/$$/fd && echo *' >r-fds.out  # what this test passes on, and the shell's own
links "%resolve child gets no descriptor of shlink's" r-fds.out "$bin" r-fds.sh
echo "%resolve sh -c 'yes | head -n 1'" >r-sigpipe.sh
echo y >r-sigpipe.out
links "%resolve child gets SIGPIPE back when shlink ignores it" r-sigpipe.out \
	bash -c 'trap "" PIPE; exec "$0" r-sigpipe.sh' "$bin"
printf '#!/bin/sh\necho "%%resolve -p sh self.sh $((${1:-0} + 1))"\n' >self.sh
echo '%resolve -p sh self.sh' >r-self.sh
row "%resolve -p that resolves itself" 1 \
	'%resolve: expansions nested more than 64 levels deep, at `sh self.sh 64`' "$bin" r-self.sh

# %include.
echo '%include $((1/0))' >i-syntax.sh
row "%include whose shell loop fails" 1 '%include: the shell loop `for I in $((1/0))' "$bin" i-syntax.sh
echo '%include ${unset_variable?}' >i-unset.sh
row "%include of an unset \${x?}" 1 "%include: the shell loop \`for I in \${unset_variable?} ; do printf '%s\\0' \"\$I\" ; done\` returned 2" "$bin" i-unset.sh
echo '%include -f loop.sh' >loop.sh
row "%include -f cycle" 1 "include cycle: loop.sh -> loop.sh" "$bin" loop.sh
for ((i = 0; i < 70; i++)); do echo "%include c$((i + 1)).sh" >"c$i.sh"; done
row "%include chain 70 files deep" 1 "%include: expansions nested more than 64 levels deep, at 'c65.sh'" "$bin" c0.sh

# source and . with --inline-source.
echo '. ./s-loop.sh' >s-loop.sh
row "source cycle" 1 "source cycle: s-loop.sh -> ./s-loop.sh" "$bin" --inline-source s-loop.sh
for ((i = 0; i < 70; i++)); do echo ". ./s$((i + 1)).sh" >"s$i.sh"; done
row "source chain 70 files deep" 1 "source: expansions nested more than 64 levels deep, at './s65.sh'" \
	"$bin" --inline-source s0.sh
echo '. ./secret.sh' >s-secret.sh
if ((EUID != 0)); then
	row "unreadable sourced file" 1 "Cannot open stream to './secret.sh'" "$bin" --inline-source s-secret.sh
elif command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$bin"; then
	row "unreadable sourced file (as nobody)" 1 "Cannot open stream to './secret.sh'" \
		setpriv --reuid=65534 --regid=65534 --clear-groups "$bin" --inline-source s-secret.sh
fi
# A FIFO and standard input are what the script reads when it runs: the link
# opens neither and leaves the commands as written, also when its own standard
# input is a file.
mkfifo s-fifo.sh
printf '. ./s-fifo.sh\n. /dev/stdin\n' >s-kind.sh
timeout 10 "$bin" --inline-source s-kind.sh <ok.sh >"$tmp/out" 2>"$tmp/err"
echo $? >"$tmp/status"
want_status=0 want_out=s-kind.sh
want_words="s-kind.sh:1:1: warning: '.' stays as written: './s-fifo.sh' is not a regular file"
check "source of a FIFO"
want_words="s-kind.sh:2:1: warning: '.' stays as written: '/dev/stdin' names a file of the running process"
check "source of standard input that is a file"

# Words right after a closing '}' or ')': the output links to itself.
printf '{ :; }x\n(:)>f\n' >fixed.sh
for mode in "" -m; do
	"$bin" $mode fixed.sh >fixed.out
	links "words after a group, relinked${mode:+ with $mode}" fixed.out \
		bash -c '"$0" $1 -C - <fixed.out' "$bin" "$mode"
done

# Programs missing from the search path: only needed for names the process
# cannot work out itself (an operand that starts with '-', long link chains).
links "no programs on the search path" <(echo 'echo ok') env PATH=/nonexistent "$bin" ok.sh
cp ok.sh ./-dash.sh
links "no programs on the search path, a name that starts with '-'" <(echo 'echo ok') \
	env PATH=/nonexistent "$bin" -- -dash.sh
ln -s ok.sh l0
for ((i = 1; i <= 25; i++)); do ln -s "l$((i - 1))" "l$i"; done
row "no readlink on the search path" 1 "cannot run 'readlink'" env PATH=/nonexistent "$bin" -C l25

# Output.
row "output to a full disk" 1 "Cannot write 'standard output': No space left on device" \
	bash -c '"$0" ok.sh >/dev/full' "$bin"
row "--version to a full disk" 1 "Cannot write 'standard output': No space left on device" \
	bash -c '"$0" --version >/dev/full' "$bin"
row "--help to a full disk" 1 "Cannot write 'standard output': No space left on device" \
	bash -c '"$0" --help >/dev/full' "$bin"
printf 'echo %s\n' {1..200000} >long.sh
row "reader closes the pipe early" 141 "" bash -c '"$0" long.sh | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}' "$bin"
row "reader closes the pipe early, SIGPIPE ignored" 1 "Cannot write 'standard output': Broken pipe" \
	bash -c 'trap "" PIPE; "$0" long.sh | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}' "$bin"

# The line map and --where.
printf 'main.sh:1\nlib/a.sh:12\n' >good.map
printf 'main.sh:1\ngarbage\nx.sh:\n' >bad.map
row "--where without a line, a map that names no output" 1 \
	"'good.map' names no output file: link with -o FILE, or with standard output a file" \
	bash -c '"$0" --where good.map </dev/null' "$bin"
row "--where, a bad line among several" 2 "invalid line number 'x'" "$bin" --where good.map 1 x
row "--where, a line past the map among several" 1 "'good.map' has no line 3: it maps 2 lines" \
	"$bin" --where good.map 1 3
row "--where line 0" 2 "invalid line number '0'" "$bin" --where good.map 0
row "--where line not a number" 2 "invalid line number '12a'" "$bin" --where good.map 12a
row "--where line past the map" 1 "'good.map' has no line 3: it maps 2 lines" "$bin" --where good.map 3
row "--where on a missing map" 1 "Cannot open stream to 'missing.map'" "$bin" --where missing.map 1
row "--where on a line that is no entry" 1 "bad.map:2: not a line map entry: 'garbage'" \
	"$bin" --where bad.map 2
row "--where on an entry without a line" 1 "bad.map:3: not a line map entry: 'x.sh:'" \
	"$bin" --where bad.map 3
row "--line-map without a name" 2 "option '--line-map' needs a file name" "$bin" --line-map= ok.sh
row "--line-map with -M" 2 "options '-M' and '--line-map' cannot be used together" \
	"$bin" -M --line-map ok.map ok.sh
printf 'lib/a.sh:12\n' >where.out
links "--where" where.out "$bin" --where good.map 2
printf 'lib/a.sh:12\nmain.sh:1\nlib/a.sh:12\n' >where.out
links "--where, several lines" where.out "$bin" --where good.map 2 1 2

# Names, operands and canonical paths. Each row also checks that the run
# leaves the files under the working directory as they were.
mkdir "$w/names"
cd "$w/names"
# same NAME STATUS WORDS EXPECTED COMMAND...: ends with STATUS, prints EXPECTED
# (a file; "" for nothing), WORDS on standard error ("" for nothing), and
# writes no file.
same() {
	local name=$1
	want_status=$2 want_words=$3 want_out=$4
	shift 4
	want_files=$(files_now)
	"$@" >"$tmp/out" 2>"$tmp/err"
	echo $? >"$tmp/status"
	check "$name"
	want_files=""
}
mkdir ./-d
echo 'echo dash' >./-d/-dash.sh
echo 'echo dash' >dash.out
same "a script whose folder and name start with '-'" 0 "" dash.out "$bin" -- -d/-dash.sh
same "the same with -C" 0 "" dash.out "$bin" -C -- -d/-dash.sh
echo 'echo n' >./-n
printf '%%include ./-n\n%%include -f -- -n\n%%include -f [-]n\n' >incl-dash.sh
printf 'echo n\necho n\necho n\n' >incl-dash.out
same "%include of a file named '-n', by path, after -- and by a glob" 0 "" incl-dash.out \
	"$bin" incl-dash.sh
echo 'echo main' >main.sh
same "an extra operand" 2 "shlink: extra operand 'other.sh'" "" "$bin" main.sh other.sh
same "an extra operand, with -o" 2 "shlink: extra operand 'main.sh'" "" "$bin" -o out.sh - main.sh
# Names the shell would change, or read escapes in, were they echoed
# unquoted; the first would name $tmp/evil.sh.
mkdir odd
odd_names=("e.sh\\0012${tmp//\//\\0057}\\0057evil.sh" 'two  blanks.sh' $'new\nline.sh' $'tab\t.sh' '[c].sh' 'c.sh')
for n in "${odd_names[@]}"; do echo "echo '$n'" >"odd/$n"; done
echo 'echo evil' >"$tmp/evil.sh"
echo '%include odd/*' >odd.sh
(LC_ALL=C && for f in odd/*; do cat "$f"; done >odd.out)
same "a glob that lists odd names" 0 "" odd.out "$bin" odd.sh
ln -s loop2 loop1
ln -s loop1 loop2
echo '%include loop1' >loops.sh
same "%include of a loop of links" 1 \
	"Cannot find the canonical path of 'loop1': Too many levels of symbolic links" "" "$bin" loops.sh
# A working folder too deep to name: no canonical path, so nothing can tell
# whether a file was included already.
deep=$(printf 'd%.0s' {1..250})
mkdir deep
cd deep
for ((i = 0; i < 20; i++)); do mkdir "$deep" && cd "$deep"; done
printf '%%include lib.sh\necho main\n' >main.sh
echo 'echo lib' >lib.sh
same "a working folder deeper than PATH_MAX" 1 \
	"Cannot find the canonical path of 'main.sh': File name too long" "" "$bin" main.sh
same "a working folder deeper than PATH_MAX, standard input" 1 \
	"/dev/stdin:1:1: error: Cannot find the canonical path of 'lib.sh': File name too long" "" \
	bash -c '"$0" - <main.sh' "$bin"
cd "$w"
# Texts of linker commands that could change what the script around them means.
# absent NAME PATH: the run left no PATH behind.
absent() {
	if [[ -e $2 ]]; then
		failed=$((failed + 1))
		echo "FAIL $1: $2 exists"
		rm -rf "$2"
	else
		passed=$((passed + 1))
	fi
}
# The included text ends inside a construct, which CLOSE would end in the data
# that the including script quotes. Linked and run, nothing of that data runs.
while IFS='^' read -r text close words; do
	printf '%b' "$text" >lib.sh
	printf '%s\n' '%include lib.sh' "msg='$close; touch PWNED; #'" >unfinished.sh
	row "included text ends in: $text" 1 "$words" \
		bash -c 'set -o pipefail; "$0" unfinished.sh | sh' "$bin"
	absent "included text ends in: $text" PWNED
done <<'END'
echo 'lib\n^^lib.sh:1:6: error: Unterminated quote
echo "lib\n^"^lib.sh:1:6: error: Unterminated quote
echo `lib\n^`^lib.sh:1:6: error: Unterminated backquote
echo ${lib\n^}^lib.sh:1:6: error: Unterminated parameter expansion, expecting '}'
echo $'lib\n^^lib.sh:1:6: error: Unterminated quote
echo lib |\n^^lib.sh:1:10: error: Unexpected end of file after '|'
echo lib &&^^lib.sh:1:10: error: Unexpected end of file after '&&'
echo lib \\\n^^lib.sh:1:10: error: Unexpected end of file after '\'
END
printf '%s\n' 'x=1' "%resolve -p printf '%s' 'echo \\'" 'echo "$x"' >r-unfinished.sh
row "%resolve -p output ends in a backslash" 1 "r-unfinished.sh:1:6: error: Unexpected end of file after '\\'" \
	"$bin" r-unfinished.sh
printf '%s\n' "x='a" 'rm -rf ~' >m-unfinished.sh
row "main script ends in a quote" 1 "m-unfinished.sh:1:3: error: Unterminated quote" "$bin" m-unfinished.sh

# Outputs refused: the run changes no file.
printf '#!/bin/sh\n%%include lib.sh\n' >main.sh
echo 'echo lib' >lib.sh
chmod 755 main.sh
ln -s main.sh main-link
same "-o the main script" 1 "input file 'main.sh' is the same as output file 'main.sh'" "" \
	"$bin" -o main.sh main.sh
same "-o a link to the main script" 1 "input file 'main.sh' is the same as output file 'main-link'" "" \
	"$bin" -o main-link main.sh
same "-o standard input's file" 1 "input file '/dev/stdin' is the same as output file 'main.sh'" "" \
	bash -c '"$0" -o main.sh - <main.sh' "$bin"
same "-o an included file" 1 "main.sh:2:1: error: input file 'lib.sh' is the same as output file 'lib.sh'" "" \
	"$bin" -o lib.sh main.sh
same "--depfile an included file" 1 "input file 'lib.sh' is the same as dependency file 'lib.sh'" "" \
	"$bin" -o out.sh --depfile lib.sh main.sh
same "--depfile the same as -o" 1 "dependency file 'main-link' is the same as output file 'main.sh'" "" \
	"$bin" -o main.sh --depfile main-link lib.sh
same "--depfile with -o -" 2 "option '--depfile' needs '-o' with a file name" "" \
	"$bin" -o - --depfile out.d main.sh
# Names that make and ninja cannot both read back refuse the dependency file,
# and the output is not replaced either.
echo old >out.sh
echo old >out.d
for name in 'a;b.sh' 'a|b.sh' 'a*b.sh' "a'b.sh" 'a%b.sh' 'a=b.sh' 'a\' 'a\#b.sh'; do
	printf 'echo x\n' >"$name"
	printf "%%include '%s'\n" "${name//\'/\'\\\'\'}" >dep.sh
	same "depfile naming $name" 1 "Cannot name '$name' in a dependency file: make and ninja cannot both read" "" \
		"$bin" -o out.sh --depfile out.d dep.sh
	rm "$name"
done
same "depfile naming an output that ends in ':'" 1 "Cannot name 'out:' in a dependency file" "" \
	"$bin" -o out: --depfile out.d main.sh
same "depfile naming an output with a tab" 1 "Cannot name 'a	b' in a dependency file: make and ninja cannot both read a tab there" "" \
	"$bin" -o $'a\tb' --depfile out.d main.sh
# A data file included with -s or -d stays one word: run, it touches nothing.
printf '%s\n' "it's'; touch PWNED; '" >data.txt
printf '%s\n' 'v=$(%include -s data.txt)' 'printf "%s" "$v"' >quoted-s.sh
printf '%s\n' 'v=$(%include -d data.txt)' 'printf "%s" "$v"' >quoted-d.sh
cp data.txt quoted.out
for mode in s d; do
	links "%include -$mode of a data file holding quotes" quoted.out \
		bash -c '"$0" "$1" | sh' "$bin" "quoted-$mode.sh"
	absent "%include -$mode of a data file holding quotes" PWNED
done
printf '%s\n' 'x $(echo' >open-subst.txt
echo 'v=$(%include -d open-subst.txt)' >quoted-open.sh
row "%include -d of a text that ends in \$(" 1 "open-subst.txt:1:4: error: Expecting )" "$bin" quoted-open.sh

# A NUL byte cannot stand in a script, from wherever it comes.
printf '%s\n' 'x=$(%resolve printf "a\0b")' >r-nul.sh
row "%resolve printing a NUL byte" 1 "r-nul.sh:1:2: error: Unexpected NUL character" "$bin" r-nul.sh
printf 'a\0b\n' >nul.txt
echo 'x=$(%include -r nul.txt)' >i-nul.sh
row "%include -r of a NUL byte" 1 "nul.txt:1:2: error: Unexpected NUL character" "$bin" i-nul.sh

# The text of a linker command in a list stands as one command; its
# here-document is the input of %resolve.
printf 'echo a\ntouch PWNED\n' >two.sh
for grammar in "" --bash; do
	echo 'true || %include -f two.sh' >in-list.sh
	printf 'true || {\n\techo a\n\ttouch PWNED\n}\n' >in-list.out
	links "included text after || $grammar" in-list.out "$bin" $grammar in-list.sh
	links "included text after ||, run $grammar" /dev/null bash -c '"$0" $1 in-list.sh | sh' "$bin" "$grammar"
	absent "included text after ||, run $grammar" PWNED
	printf '%%resolve sed "s/^/echo /" <<E\nhello\nE\n' >r-doc.sh
	echo 'echo hello' >r-doc.out
	links "%resolve reads its here-document $grammar" r-doc.out "$bin" $grammar r-doc.sh
	printf '%%include -f two.sh <<E\nhello\nE\n' >i-doc.sh
	row "%include with a here-document $grammar" 1 "i-doc.sh:1:1: error: %include: cannot take a here-document" \
		"$bin" $grammar i-doc.sh
done

# The work of one link is bounded: children started, bytes inserted.
printf '%s\n' 'n=$((${1:-0} + 1))' \
	'if [ "$n" -le 20 ]; then echo "%resolve -p sh tree.sh $n"; echo "%resolve -p sh tree.sh $n"; fi' >tree.sh
echo '%resolve -p sh tree.sh' >r-tree.sh
row "%resolve -p tree of 2^20 commands" 1 "error: cannot run '/bin/sh': more than 2048 child processes in one run" \
	"$bin" r-tree.sh
echo 'x=$(%resolve yes)' >r-yes.sh
row "%resolve of endless output" 1 \
	'r-yes.sh:1:5: error: %resolve: the texts of linker commands pass 256 MiB in one link, at `yes`' "$bin" r-yes.sh
echo 'x=$(%resolve head -c 3000000000 /dev/zero)' >r-zeros.sh
row "%resolve of 3 GB of NUL" 1 "error: %resolve: the texts of linker commands pass 256 MiB in one link" \
	"$bin" r-zeros.sh
for ((i = 0; i < 40; i++)); do echo "%include -f r-yes.out"; done >i-many.sh
head -c 10000000 /dev/zero | tr '\0' '#' >r-yes.out
row "%include -f of 10 MB, 40 times" 1 \
	"i-many.sh:27:1: error: %include: the texts of linker commands pass 256 MiB in one link, at 'r-yes.out'" \
	"$bin" i-many.sh
# Memory running out is reported as such; AddressSanitizer needs more address space.
if ldd "$bin" | grep -q libasan; then
	echo "skipped: out of memory (built with AddressSanitizer)"
else
	echo "x=\$(%resolve sh -c 'head -c 200000000 /dev/zero | tr \"\\0\" a')" >r-oom.sh
	row "%resolve out of memory" 1 "r-oom.sh:1:5: error: out of memory while expanding this command" \
		bash -c 'ulimit -v 300000 && exec "$0" r-oom.sh' "$bin"
fi

# Names from the starting directory, the include search path, -M. Each row
# also checks that the run leaves the files as they were.
mkdir "$w/places" "$w/places/sub"
cd "$w/places"
echo 'echo ok' >ok.sh
echo 'echo ok' >ok.out
printf 'out/app.sh: ok.sh\nok.sh:\n' >rule.out
echo 'out/app.sh:' >stdin-rule.out
printf 'ok.sh: ok.sh\nok.sh:\n' >self-rule.out
same "missing file in a folder" 1 "Cannot open stream to 'sub/missing.sh': No such file or directory" \
	"" "$bin" sub/missing.sh
printf '%%include lib.sh\n' >sub/main.sh
echo 'echo lib' >sub/lib.sh
same "-o an included file, from a folder" 1 \
	"sub/main.sh:1:1: error: input file 'sub/lib.sh' is the same as output file 'sub/lib.sh'" "" \
	"$bin" -o sub/lib.sh sub/main.sh
same "-I without a folder name" 2 "shlink: option '-I' needs a folder name" "" "$bin" -I '' ok.sh
same "an -I folder that does not exist" 0 "" ok.out "$bin" -I nowhere ok.sh
same "-M with --depfile" 2 "shlink: options '-M' and '--depfile' cannot be used together" "" \
	"$bin" -M -o out.sh --depfile out.d ok.sh
same "-M with -o prints the rule and writes no file" 0 "" rule.out "$bin" -M -o out/app.sh ok.sh
same "-M -MT on standard input" 0 "" stdin-rule.out bash -c '"$0" -M -MT out/app.sh - <ok.sh' "$bin"
same "-M -o the main script: nothing is written, so nothing is refused" 0 "" self-rule.out \
	"$bin" -M -o ok.sh ok.sh
# A rule needs a target other than the script it reads: -o FILE or -MT.
while IFS='|' read -r name args message; do
	# shellcheck disable=SC2086
	same "$name" 2 "shlink: $message" "" "$bin" $args
done <<'END'
-M alone|-M ok.sh|option '-M' needs '-o' or '-MT TARGET' to name the rule's target
-M -o -|-M -o - ok.sh|option '-M' needs '-o' or '-MT TARGET' to name the rule's target
--depfile alone|--depfile out.d ok.sh|option '--depfile' needs '-o' or '-MT'
-MT alone|-MT out.sh ok.sh|option '-MT' needs '-M' or '--depfile'
-MT without a value|-M -MT|option '-MT' needs a value
END
same "-M on standard input" 2 "shlink: option '-M' needs '-o' or '-MT TARGET'" "" \
	bash -c '"$0" -M - <ok.sh' "$bin"
same "-MT with an empty name" 2 "shlink: option '-MT' needs a target name" "" "$bin" -M -MT '' ok.sh
same "-M of a failing link prints nothing" 1 "Cannot open stream to 'missing.sh'" "" \
	"$bin" -M -o out/app.sh missing.sh
cd "$w"

echo "faults: $passed passed, $failed failed"
((failed == 0))
