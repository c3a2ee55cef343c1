#!/usr/bin/env bash
# The README tells only what anyone can run:
# - each block after a line "<!-- example: NAME -->" runs its "$ " lines in a
#   copy of tests/readme/NAME/ (or an empty folder), with shlink on the PATH, and prints (standard
#   output and error together) the lines the block shows after them;
# - the Debian packages of its table of prerequisites are those that .ci/run
#   installs;
# - the program's size it states holds for the default build, within a fifth.
#
#   run.sh SHLINK [BUILD-TYPE SANITIZED]
set -u
bin=$(realpath "$1") build_type=${2:-} sanitized=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
readme=$root/README.md
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$tmp/bin"
ln -s "$bin" "$tmp/bin/shlink"

# The examples: NAME, then the block's lines, each example ending in a line "\0".
examples=0
while IFS= read -r name; do
	examples=$((examples + 1))
	# An example that reads no file runs in an empty folder.
	if [[ -d $here/$name ]]; then cp -a "$here/$name" "$tmp/$name"; else mkdir "$tmp/$name"; fi
	want="" got=""
	while IFS= read -r line; do
		if [[ $line == '$ '* ]]; then
			got+=$(cd "$tmp/$name" && PATH=$tmp/bin:$PATH bash -c "${line#\$ }" 2>&1)$'\n'
		else
			want+=$line$'\n'
		fi
	done < <(awk -v name="$name" '
		$0 == "<!-- example: " name " -->" { found = 1; next }
		found && /^```/ { if (inside) exit; inside = 1; next }
		inside { print }' "$readme")
	got=$(sed '/^$/d' <<<"$got") want=$(sed '/^$/d' <<<"$want")
	[[ $got == "$want" ]] || fail "example $name: the README shows
$want
but the commands print
$got"
done < <(sed -n 's/^<!-- example: \(.*\) -->$/\1/p' "$readme")
(( examples > 0 )) || fail "no example found in the README"

# The prerequisites: the packages of the table headed "| task | `apt-get install` |".
readme_packages=$(awk '
	/^\| task \| `apt-get install` \|/ { table = 1; next }
	table && !/^\|/ { exit }
	table && /^\|[^-]/ { n = split($0, cell, "|"); print cell[n - 1] }' "$readme" |
	tr -d '`' | tr ' ' '\n' | sed '/^$/d' | sort -u)
ci_packages=$(sed -n '/apt-get install -y/,/[^\\]$/p' "$root/.ci/run" |
	sed 's/apt-get install//; s/\\$//' | tr ' \t' '\n\n' | grep -v '^-' | sed '/^$/d' | sort -u)
[[ -n $readme_packages ]] || fail "no table of prerequisites in the README"
missing=$(comm -23 <(echo "$readme_packages") <(echo "$ci_packages"))
unnamed=$(comm -13 <(echo "$readme_packages") <(echo "$ci_packages"))
[[ -z $missing ]] || fail "the README names packages that .ci/run does not install:" $missing
[[ -z $unnamed ]] || fail ".ci/run installs packages that the README does not name:" $unnamed

# The size: "the program is about N MB with them and M kB without".
if [[ $build_type == RelWithDebInfo && $sanitized != ON ]]; then
	sentence=$(tr '\n' ' ' <"$readme" | grep -o 'the program is about [0-9.]* MB with them and [0-9]* kB without')
	if [[ -z $sentence ]]; then
		fail "the README states no size of the program"
	else
		read -r mb kb < <(sed 's/.*about \([0-9.]*\) MB.* \([0-9]*\) kB.*/\1 \2/' <<<"$sentence")
		cp "$bin" "$tmp/stripped" && strip "$tmp/stripped"
		full=$(stat -c %s "$bin") bare=$(stat -c %s "$tmp/stripped")
		near() { awk -v got="$1" -v said="$2" 'BEGIN { exit !(got >= said * 0.8 && got <= said * 1.2) }'; }
		near "$full" "$(awk -v n="$mb" 'BEGIN { print n * 1000000 }')" ||
			fail "the README says $mb MB with debugging symbols, the program has $full bytes"
		near "$bare" "$(awk -v n="$kb" 'BEGIN { print n * 1000 }')" ||
			fail "the README says $kb kB without debugging symbols, the program has $bare bytes"
	fi
fi

(( failures == 0 )) && echo "readme: $examples examples, the prerequisites and the size hold"
exit $((failures > 0))
