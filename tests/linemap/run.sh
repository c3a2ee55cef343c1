#!/usr/bin/env bash
# The line map end to end: a project of several files (included and, with
# --inline-source, sourced) is linked in both modes,
# dash and bash run the result, and each line they report for a failing
# command maps back, through `shlink --where`, to where that command is in
# the sources.
#
# Each failing command is named fail_*; it is expected at its own line unless
# a comment "# at: NAME" names another line (text that a linker command
# inserted maps to that command), or "# SHELL: NAME" or "# SHELL MODE: NAME"
# names the line that SHELL reports for it: bash names the line of a `<<`
# operator for a command in a substitution in its here-document's body.
#
#   run.sh SHLINK
set -u
bin=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cd "$tmp"
mkdir -p src/lib out
cat >src/main.sh <<'SCRIPT'
#!/bin/sh
# A project in several files.
%include lib/a.sh

run_all() {
	fail_in_function
	a_helper
}
case x in
	x)
		fail_in_case
		;;
esac
v=$(echo one
	fail_in_substitution)
fail_first && echo no || echo after_or
echo "$(
	fail_in_quoted_substitution
)"
y=$(echo a; fail_second_in_line)
z=$(echo a | fail_in_pipe_substitution) w=$(fail_in_assignment_substitution)
echo x "$(fail_in_later_word)" "$(echo "$(fail_nested)")"
u=$({ echo a; fail_in_group_substitution; })
( fail_in_subshell )
{ fail_in_group; } >/dev/null
cat <<EOT # bash: fail_in_heredoc
$(fail_in_heredoc)
EOT
run_all
%include lib/b.sh
fail_after_include
. ./lib/c.sh
c_helper
. ./lib/d.sh | cat
echo "multi
line" | fail_after_quoted_newline
w=$(%resolve printf '%s\n' 'echo x' fail_resolved)
%resolve -p printf '%s\n' 'echo x' fail_parsed
%include -r lib/raw.sh # at: fail_raw
fail_last
SCRIPT
cat >src/lib/a.sh <<'SCRIPT'
# a.sh
a_helper() {
	echo in a_helper

	fail_in_a
	b=$(fail_in_a_subst)
}
SCRIPT
cat >src/lib/b.sh <<'SCRIPT'
fail_in_b
if true; then
	fail_in_b_if
fi
SCRIPT
printf 'echo raw\nfail_raw\n' >src/lib/raw.sh
cat >src/lib/c.sh <<'SCRIPT'
# Sourced, as --inline-source inlines it.
fail_in_c
c_helper() {
	fail_in_c_function
}
SCRIPT
printf 'echo d\nfail_in_d\n' >src/lib/d.sh

names=$(grep -ho 'fail_[a-z_]*' src/main.sh src/lib/*.sh | sort -u)

# The source position where SHELL in MODE reports NAME: SHELL MODE NAME.
expected() {
	local tag hit
	for tag in "$1 $2: $3" "$1: $3" "at: $3"; do
		hit=$(grep -nE -- "# $tag( |\$)" src/main.sh src/lib/*.sh | head -n1 | cut -d: -f1,2)
		[[ -n $hit ]] && { echo "$hit"; return; }
	done
	grep -nE -- "^[^#]*\\<$3\\>" src/main.sh src/lib/*.sh | head -n1 | cut -d: -f1,2
}

for mode in normal minimized; do
	opts=()
	[[ $mode == minimized ]] && opts=(-m)
	"$bin" "${opts[@]}" --inline-source -o out/app.sh --line-map out/app.map src/main.sh ||
		{ fail "$mode: link failed"; continue; }
	[[ $(wc -l <out/app.map) == "$(($(wc -l <out/app.sh) + 1))" ]] ||
		fail "$mode: $(wc -l <out/app.map) map lines for $(wc -l <out/app.sh) output lines"
	for shell in dash bash; do
		messages=$("$shell" out/app.sh 2>&1 >/dev/null)
		reported=$(sed -nE 's/^out\/app\.sh: (line )?([0-9]+): (fail_[a-z_]+):.*/\2 \3/p' <<<"$messages")
		# The same messages through --where with no line: each names its source.
		mapped=$("$bin" --where out/app.map <<<"$messages")
		for name in $names; do
			want=$(expected "$shell" "$mode" "$name")
			grep -qF -- "$want: $name: " <<<"$mapped" ||
				fail "$shell $mode: --where on standard input: no '$want: $name: ' in: $(grep -F -- "$name:" <<<"$mapped")"
			line=$(awk -v n="$name" '$2 == n { print $1; exit }' <<<"$reported")
			if [[ -z $line ]]; then
				fail "$shell $mode: $name not reported"
				continue
			fi
			got=$("$bin" --where out/app.map "$line")
			[[ $got == "$want" ]] || fail "$shell $mode: $name at line $line maps to $got, wanted $want"
		done
	done
done

# --where MAP with no line: the shells' messages about the output, however
# the script was named when it ran (as -o gave it, through another path or a
# link, from another folder), name the source; all other text stays as it is.
"$bin" -o out/app.sh --line-map out/app.map src/main.sh || fail "link for the messages"
ln -s app.sh out/link.sh
want_b=$(expected bash normal fail_in_b_if)
while read -r dir shell name; do
	got=$(cd "$dir" && "$shell" "$name" 2>&1 >/dev/null | "$bin" --where "$tmp/out/app.map" |
		grep -F fail_in_b_if)
	[[ $got == "$want_b: fail_in_b_if: "* ]] || fail "--where, $shell $name in $dir: '$got'"
done <<EOF
. bash out/app.sh
. dash out/app.sh
. bash ./out/app.sh
. dash $tmp/out/app.sh
out bash app.sh
out dash ./app.sh
out bash link.sh
src dash ../out/app.sh
EOF
line=$(grep -nxF "$want_b" out/app.map | head -n1 | cut -d: -f1)
# input line, then the line it becomes
while IFS='|' read -r input wanted; do
	got=$(printf '%s\n' "$input" | "$bin" --where out/app.map)
	[[ $got == "$wanted" ]] || fail "--where on '$input': '$got', wanted '$wanted'"
done <<EOF
out/app.sh: line $line: x: command not found|$want_b: x: command not found
out/app.sh: $line: x: not found|$want_b: x: not found
[12:00] out/app.sh: line $line: x|[12:00] $want_b: x
out/app.sh: line $line: a; out/app.sh: $line: b|$want_b: a; $want_b: b
plain text, out/app.sh and line $line|plain text, out/app.sh and line $line
other.sh: line $line: x|other.sh: line $line: x
out/app.shx: line $line: x|out/app.shx: line $line: x
out/app.sh: line 99999: past the map|out/app.sh: line 99999: past the map
out/app.sh: line 0: x|out/app.sh: line 0: x
out/app.sh: command substitution: line $line: x|out/app.sh: command substitution: line $line: x
EOF
[[ $(printf 'out/app.sh: %s: x' "$line" | "$bin" --where out/app.map | od -c) == \
	$(printf '%s: x' "$want_b" | od -c) ]] || fail "--where on a last line without a newline"
[[ $("$bin" --where out/app.map "$line" 1) == "$want_b"$'\n'src/main.sh:1 ]] ||
	fail "--where with two lines: $("$bin" --where out/app.map "$line" 1)"

# Names are valid from the caller's folder, with -C and from the script's folder alike.
(cd src && "$bin" -C --line-map ../out/c.map main.sh >/dev/null)
[[ $(sed -n 3p out/c.map) == lib/a.sh:2 ]] || fail "-C: line 3 maps to $(sed -n 3p out/c.map)"
(cd src && "$bin" --line-map ../out/in.map - <main.sh >/dev/null)
[[ $(sed -n '1p;3p' out/in.map | paste -sd' ') == "/dev/stdin:1 lib/a.sh:2" ]] ||
	fail "standard input: $(sed -n '1p;3p' out/in.map | paste -sd' ')"
"$bin" --line-map out/abs.map "$tmp/src/main.sh" >/dev/null
[[ $(sed -n 1p out/abs.map) == "$tmp/src/main.sh:1" ]] || fail "an absolute operand: $(sed -n 1p out/abs.map)"

# With --bash the compounds of reserved words are the shell's own, their
# bodies indented: the commands in them map back in both modes, and so do the
# redirections after "done" and "fi", which bash reports at the line of that
# word and dash at the compound's first line.
cat >src/compounds.sh <<'SCRIPT'
if true; then fail_if_body; fi
while true; do fail_while_body; break; done
for i in 1; do
	fail_for_body
done
if fail_condition; then :; else fail_else_body; fi
f() { until true; do :; done; fail_after_until; }
f
while false # dash: fail_done_redirect
do :; done >/nonexistent/fail_done_redirect
if true # dash: fail_fi_redirect
then :
fi >/nonexistent/fail_fi_redirect
SCRIPT
names=$(grep -o 'fail_[a-z_]*' src/compounds.sh | sort -u)
for opts in --bash "--bash -m"; do
	# shellcheck disable=SC2086
	"$bin" $opts -o out/c.sh --line-map out/c.map src/compounds.sh || { fail "$opts: link failed"; continue; }
	for shell in dash bash; do
		reported=$("$shell" out/c.sh 2>&1 >/dev/null |
			sed -nE 's/^out\/c\.sh: (line )?([0-9]+): (.*\/)?(fail_[a-z_]+)[: ].*/\2 \4/p')
		for name in $names; do
			line=$(awk -v n="$name" '$2 == n { print $1; exit }' <<<"$reported")
			[[ -n $line ]] || { fail "$shell $opts: $name not reported"; continue; }
			got=$("$bin" --where out/c.map "$line")
			want=$(grep -nE -- "# $shell: $name\$" src/compounds.sh | cut -d: -f1)
			[[ -n $want ]] || want=$(grep -nE -- "^[^#]*\<$name\>" src/compounds.sh | head -n1 | cut -d: -f1)
			[[ $got == "src/compounds.sh:$want" ]] ||
				fail "$shell $opts: $name at line $line maps to $got, wanted src/compounds.sh:$want"
		done
	done
done

if ((failures)); then echo "linemap: $failures failed"; exit 1; fi
echo "linemap: every reported line maps back, in dash and bash, both modes"
