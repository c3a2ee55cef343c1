#!/usr/bin/env bash
# Benchmark: shlink (also with --line-map and --bash) against dash -n, bash -n,
# shfmt, shfmt -mn and cat on one large text made of real Debian shell
# scripts, at 1, 5, 20 and 100 MB, with callgrind's instruction counts at
# 20 MB; on 100 MB of short commands; against m4 on an include tree of 1000
# small files; and the peak memory of large texts where a link holds more than
# one top-level list: 100 MB in an included file, 20 MB inside one function
# (also with --inline-source, and read by '.'), one line of 7.2 MB of command
# substitutions.
# Prints Markdown tables with the figures, their ratios and the targets.
#
#   bench/run.sh [SHLINK]
#
# Without SHLINK it builds one in build-bench/, with the default build type.
# BENCH_ROUNDS (default 11) is the number of rounds the best time is taken of;
# BENCH_TREE, when set, is a package tree unpacked as tests/corpus/unpack.sh
# does, taken instead of downloading the packages. Needs dash, shfmt, m4, GNU
# time, valgrind, apt-get and dpkg-deb; as root it installs what is missing.
# Takes five to fifteen minutes and up to 5 GB of memory.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")

missing=()
for tool in dash:dash shfmt:shfmt m4:m4 /usr/bin/time:time valgrind:valgrind dpkg-deb:dpkg; do
	command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if ((${#missing[@]})); then
	if ((EUID != 0)); then
		echo "run.sh: needs: apt-get install ${missing[*]}" >&2
		exit 2
	fi
	DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

if (($# > 0)); then
	shlink=$(realpath "$1")
	origin="shlink $shlink as given"
	commit=$(git -C "$(dirname "$shlink")" rev-parse --short HEAD 2>/dev/null) &&
		origin+=", in a checkout at commit $commit"
else
	cmake -S "$repo" -B "$repo/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DBUILD_TESTING=OFF >/dev/null
	cmake --build "$repo/build-bench" --target shlink >/dev/null
	shlink=$repo/build-bench/shlink
	origin="shlink built from commit $(git -C "$repo" rev-parse --short HEAD)"
	git -C "$repo" diff --quiet HEAD || origin+=" with uncommitted changes"
fi

rounds=${BENCH_ROUNDS:-11}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: BENCH_ROUNDS must be a positive number" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$here/corpus.sh" "$shlink" "$work/corpus"
mapfile -t scripts <"$work/corpus/accepted"
((${#scripts[@]})) || { echo "run.sh: no script accepted" >&2; exit 1; }

# Writes whole scripts of the array LIST (default: scripts), each followed by
# a newline, cycling through them until the text holds at least BYTES bytes.
make_input() { # bytes out [list]
	local -n list=${3:-scripts}
	local size=0 i=0 f cycle=$work/cycle-${3:-scripts}.sh
	if [[ ! -f $cycle ]]; then
		for f in "${list[@]}"; do cat "$f"; echo; done >"$cycle"
	fi
	local cycle_bytes
	cycle_bytes=$(stat -c %s "$cycle")
	: >"$2"
	while ((size + cycle_bytes <= $1)); do
		cat "$cycle" >>"$2"
		size=$((size + cycle_bytes))
	done
	while ((size < $1)); do
		f=${list[i++]}
		{ cat "$f"; echo; } >>"$2"
		size=$((size + $(stat -c %s "$f") + 1))
	done
}

# Writes simple commands of one short line each, a few kinds in turn, until
# the text holds at least BYTES bytes.
make_short_commands() { # bytes out
	awk -v bytes="$1" 'BEGIN {
		while (size < bytes) {
			n++
			if (n % 4 == 0) line = "echo \"line " n "\""
			else if (n % 4 == 1) line = "x=" n
			else if (n % 4 == 2) line = "test -n \"$x\" && y=$x"
			else line = "printf \x27%s\\n\x27 \"$y\" >/dev/null"
			print line
			size += length(line) + 1
		}
	}' >"$2"
}

# The wall time in microseconds of one run, output discarded. Fails when the
# run fails, so only accepted inputs are ever timed.
wall_us() { # cmd...
	local t0 t1
	t0=${EPOCHREALTIME/./}
	"$@" >/dev/null 2>&1 </dev/null || { echo "run.sh: failed: $*" >&2; return 1; }
	t1=${EPOCHREALTIME/./}
	echo $((t1 - t0))
}

# Sets us[NAME,KEY] to the shortest of REPS runs of each named tool on INPUT
# (none when empty),
# the tools taken in turn in each round: on a shared machine the other work
# only ever adds time, and a burst of it then falls on every tool alike
# rather than on the one being timed.
time_rounds() { # reps key input name...
	local reps=$1 key=$2 input=$3 i name t
	shift 3
	for ((i = 0; i < reps; i++)); do
		for name in "$@"; do
			command_of "$name"
			t=$(wall_us "${cmd[@]}" ${input:+"$input"})
			[[ -n ${us[$name,$key]:-} ]] && ((t >= us[$name,$key])) || us[$name,$key]=$t
		done
	done
}

# Sets kb[NAME,KEY] to the peak memory of one run of the tool NAME on INPUT and
# sec[NAME,KEY] to its wall time, or to the larger peak and the shorter time
# where a run before set them; the output goes to OUT, or is discarded.
peak() { # key name input [out]
	local m t
	command_of "$2"
	/usr/bin/time -f '%M %e' -o "$work/peak" "${cmd[@]}" "$3" >"${4:-/dev/null}" 2>/dev/null </dev/null ||
		{ echo "run.sh: failed: ${cmd[*]} $3" >&2; return 1; }
	read -r m t <"$work/peak"
	[[ -n ${kb[$2,$1]:-} ]] && ((m <= kb[$2,$1])) || kb[$2,$1]=$m
	[[ -n ${sec[$2,$1]:-} ]] && awk "BEGIN { exit !($t >= ${sec[$2,$1]}) }" || sec[$2,$1]=$t
}

# Sets ir[NAME] to the instructions that one run of each named tool on INPUT
# executes, as callgrind counts them. The runs go side by side: a count does
# not depend on the load.
count_instructions() { # input name...
	local input=$1 name
	local -A pid
	shift
	for name in "$@"; do
		command_of "$name"
		valgrind --tool=callgrind --callgrind-out-file=/dev/null "${cmd[@]}" "$input" \
			>/dev/null 2>"$work/callgrind-$name" </dev/null &
		pid[$name]=$!
	done
	for name in "$@"; do
		wait "${pid[$name]}" || { echo "run.sh: failed under callgrind: $name" >&2; return 1; }
		ir[$name]=$(awk '/ Collected : / { print $NF }' "$work/callgrind-$name")
		[[ -n ${ir[$name]} ]] || { echo "run.sh: no count from callgrind: $name" >&2; return 1; }
	done
}

# The allocator the binary links, as the dynamic linker resolves it.
allocator_of() { # binary
	local lib
	lib=$(ldd "$1" | awk '$1 ~ /^lib(mimalloc|jemalloc|tcmalloc)/ { print $1; exit }')
	if [[ -n $lib ]]; then
		echo "$lib"
	else
		echo "the C library's malloc"
	fi
}

calc() { awk "BEGIN { printf \"$1\", $2 }"; }

# Sets `cmd` to the command line of the tool NAME, without the input.
command_of() { # name
	case $1 in
	cat) cmd=(cat) ;;
	dash) cmd=(dash -n) ;;
	bash) cmd=(bash -n) ;;
	shfmt) cmd=(shfmt -ln bash) ;;
	shfmt-mn) cmd=(shfmt -ln bash -mn) ;;
	shlink) cmd=("$shlink" -C) ;;
	shlink-m) cmd=("$shlink" -C -m) ;;
	shlink-map) cmd=("$shlink" -C --line-map "$work/out.map") ;;
	shlink-m-map) cmd=("$shlink" -C -m --line-map "$work/out-m.map") ;;
	bash-shlink) cmd=("$shlink" -C --bash) ;;
	bash-shlink-m) cmd=("$shlink" -C -m --bash) ;;
	shlink-inline) cmd=("$shlink" -C --inline-source) ;;
	shlink-m-inline) cmd=("$shlink" -C -m --inline-source) ;;
	m4-tree) cmd=(m4 -P main.m4) ;;
	tree-shlink) cmd=("$shlink" ../sh/main.sh) ;;
	tree-shlink-m) cmd=("$shlink" -m ../sh/main.sh) ;;
	esac
}
label_of() { # name
	command_of "$1"
	local words=("${cmd[@]}")
	[[ ${words[0]} != "$shlink" ]] || words[0]=shlink
	words=("${words[@]/#"$work"\//}")
	echo "${words[*]}"
}

# Texts of 20 MB and more are measured 3 times in each mode, for the shortest
# time beside the peak: the first run to take some GB of memory can spend
# seconds in the kernel.
large_runs=3

load_start=$(cut -d' ' -f1 /proc/loadavg)
declare -A us kb sec ir in_bytes
declare -a bytes
sizes=(1 5 20 100)
counted=(dash shlink shlink-m bash-shlink bash-shlink-m shlink-map shlink-m-map)
for mb in "${sizes[@]}"; do
	input=$work/in-$mb.sh
	make_input $((mb * 1000000)) "$input"
	bytes[mb]=$(stat -c %s "$input")
	in_bytes[$mb]=${bytes[mb]}
	names=(shlink shlink-m)
	((mb != 20)) || names=(cat dash bash shfmt shfmt-mn shlink shlink-m shlink-map shlink-m-map
		bash-shlink bash-shlink-m)
	time_rounds "$rounds" "$mb" "$input" "${names[@]}"
	# The links of 100 MB are kept, to be checked against the link of the
	# same text included.
	runs=1 out=/dev/null
	((mb < 20)) || runs=$large_runs
	for ((i = 0; i < runs; i++)); do
		for name in "${names[@]}"; do
			((mb != 100)) || out=$work/$name.out
			peak "$mb" "$name" "$input" "$out"
		done
	done
	((mb != 20)) || count_instructions "$input" "${counted[@]}"
	((mb == 100)) || rm "$input"
done

# 100 MB in one included file: a main script whose only command includes the
# 100 MB text. Its link writes the text's own link but for the '#!' line, which
# an included file drops.
echo "%include $work/in-100.sh" >"$work/include.sh"
in_bytes[include]=${bytes[100]}
for name in shlink shlink-m; do
	for ((i = 0; i < large_runs; i++)); do peak include "$name" "$work/include.sh" "$work/include.out"; done
	tail -n +2 "$work/$name.out" | cmp -s - "$work/include.out" ||
		{ echo "run.sh: $name -C include.sh does not write the link of the included file" >&2; exit 1; }
done
rm "$work/in-100.sh" "$work"/*.out

# 20 MB inside one function: the body of 'f() { ... }' is made of the scripts
# that leave such a body open to their end (a few close it early in the default
# grammar); the whole text, not closed, is refused at the function's '{', so
# the body holds it all. With --inline-source its thousands of '.' commands
# are checked, and most warned of, in the body of one function.

# Whether the link of FILE is refused at the '{' of its first line 'f() {'.
left_open() { # file
	! "$shlink" -C "$1" >/dev/null 2>"$work/err" </dev/null &&
		grep -q ':1:5: error: Expecting }$' "$work/err"
}
fn_scripts=()
for f in "${scripts[@]}"; do
	{ echo 'f() {'; cat "$f"; } >"$work/open.sh"
	! left_open "$work/open.sh" || fn_scripts+=("$f")
done
make_input 20000000 "$work/body.sh" fn_scripts
{ echo 'f() {'; cat "$work/body.sh"; } >"$work/open.sh"
left_open "$work/open.sh" ||
	{ echo "run.sh: the function's body ends before the end of the text" >&2; exit 1; }
{ cat "$work/open.sh"; echo '}'; } >"$work/function.sh"
rm "$work/open.sh" "$work/body.sh"
in_bytes[function]=$(stat -c %s "$work/function.sh")
for ((i = 0; i < large_runs; i++)); do
	for name in shlink shlink-m shlink-inline shlink-m-inline; do peak function "$name" "$work/function.sh"; done
done
# The same function in a file that --inline-source inlines where '.' reads it.
echo ". $work/function.sh" >"$work/dot.sh"
in_bytes[dot]=${in_bytes[function]}
"$shlink" -C --inline-source "$work/dot.sh" >"$work/dot.out" 2>/dev/null </dev/null
grep -q '^f()$' "$work/dot.out" || { echo "run.sh: '.' of the function is not inlined" >&2; exit 1; }
for ((i = 0; i < large_runs; i++)); do
	for name in shlink-inline shlink-m-inline; do peak dot "$name" "$work/dot.sh"; done
done
rm "$work/function.sh" "$work/dot.sh" "$work/dot.out"

# One line of 7.2 MB of '$(echo a)': as one word and as separate words.
awk 'BEGIN { printf "x="; for (i = 0; i < 800000; i++) printf "$(echo a)"; print "" }' >"$work/word.sh"
awk 'BEGIN { printf "echo"; for (i = 0; i < 720000; i++) printf " $(echo a)"; print "" }' >"$work/words.sh"
for key in word words; do
	in_bytes[$key]=$(stat -c %s "$work/$key.sh")
	for ((i = 0; i < large_runs; i++)); do
		for name in shlink shlink-m; do peak "$key" "$name" "$work/$key.sh"; done
	done
	rm "$work/$key.sh"
done

# Millions of one-line commands: the cost of each command, apart from the
# size of the text.
input=$work/short.sh
make_short_commands 100000000 "$input"
short_bytes=$(stat -c %s "$input")
short_commands=$(wc -l <"$input")
in_bytes[short]=$short_bytes
time_rounds 1 short "$input" dash shlink shlink-m
for name in dash shlink shlink-m; do peak short "$name" "$input"; done
rm "$input"

# All three run in m4/, where m4 finds its files; shlink moves into sh/.
tree=$work/tree
bash "$here/tree.sh" "$tree"
cd "$tree/m4"
for name in tree-shlink tree-shlink-m; do
	command_of "$name"
	"${cmd[@]}" >"$work/tree.out"
	functions=$(grep -o 'f_[a-z0-9_]*()' "$work/tree.out" | wc -l)
	((functions == 1000)) || { echo "run.sh: $name linked $functions files of 1000" >&2; exit 1; }
done
time_rounds 11 tree "" m4-tree tree-shlink tree-shlink-m
us[m4,tree]=${us[m4-tree,tree]}
us[shlink,tree]=${us[tree-shlink,tree]}
us[shlink-m,tree]=${us[tree-shlink-m,tree]}
cd "$repo"

distinct=0
for f in "${scripts[@]}"; do distinct=$((distinct + $(stat -c %s "$f") + 1)); done
echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC'); $origin; allocator: $(allocator_of "$shlink");" \
	"$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
	"$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo);" \
	"load $load_start at the start, $(cut -d' ' -f1 /proc/loadavg) at the end."
echo "Input: ${#scripts[@]} real scripts ($(calc %.2f "$distinct / 1e6") MB) from Debian" \
	"packages, accepted by every tool, repeated whole up to each size. Times are" \
	"the best of $rounds rounds that run each tool in turn (11 for the tree, 1 for the short commands);" \
	"instructions are counted by callgrind in one run; memory is peak RSS, and the" \
	"time beside it is the shortest of $large_runs runs."
echo
echo "| 20 MB | time (s) | MB/s | time ÷ dash -n | instructions (M) | ÷ dash -n | peak memory (MB) | memory ÷ input |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
for name in cat dash bash shfmt shfmt-mn shlink shlink-m shlink-map shlink-m-map bash-shlink bash-shlink-m; do
	t=${us[$name,20]} m=${kb[$name,20]} i="| " ri="| "
	if [[ -n ${ir[$name]:-} ]]; then
		i="| $(calc %.0f "${ir[$name]} / 1e6") " ri="| $(calc %.2f "${ir[$name]} / ${ir[dash]}") "
	fi
	printf '| %s | %s | %s | %s %s%s| %s | %s |\n' "$(label_of "$name")" \
		"$(calc %.3f "$t / 1e6")" "$(calc %.1f "${bytes[20]} / $t")" \
		"$(calc %.2f "$t / ${us[dash,20]}")" "$i" "$ri" "$(calc %.1f "$m / 1024")" \
		"$(calc %.2f "$m * 1024 / ${bytes[20]}")"
done
echo
echo "| input | shlink (s) | µs per MB | memory ÷ input | shlink -m (s) | µs per MB | memory ÷ input |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for mb in "${sizes[@]}"; do
	row="| $(calc %.1f "${bytes[mb]} / 1e6") MB"
	for name in shlink shlink-m; do
		row+=" | $(calc %.3f "${us[$name,$mb]} / 1e6") | $(calc %.0f "${us[$name,$mb]} * 1e6 / ${bytes[mb]}")"
		row+=" | $(calc %.2f "${kb[$name,$mb]} * 1024 / ${bytes[mb]}")"
	done
	echo "$row |"
done

# The peak memory of both modes on the input KEY, as MB and as a multiple of
# the input, with the shortest time of those runs.
memory_row() { # label key normal minimized
	local row="| $1 | $(calc %.1f "${in_bytes[$2]} / 1e6")" name
	for name in "$3" "$4"; do
		row+=" | $(calc %.1f "${kb[$name,$2]} / 1024") | $(calc %.2f "${kb[$name,$2]} * 1024 / ${in_bytes[$2]}")"
		row+=" | ${sec[$name,$2]}"
	done
	echo "$row |"
}
echo
echo "| large text | input (MB) | shlink peak (MB) | ÷ input | time (s) | shlink -m peak (MB) | ÷ input | time (s) |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
memory_row "main script" 100 shlink shlink-m
memory_row "in an included file" include shlink shlink-m
memory_row "inside one function" function shlink shlink-m
memory_row "inside one function, \`--inline-source\`" function shlink-inline shlink-m-inline
memory_row "inside one function read by \`.\`, \`--inline-source\`" dot shlink-inline shlink-m-inline
memory_row "one line of \`\$(echo a)\`, one word" word shlink shlink-m
memory_row "one line of \`\$(echo a)\`, separate words" words shlink shlink-m
memory_row "\`--line-map\`" 20 shlink-map shlink-m-map
echo
echo "The function's body is made of the ${#fn_scripts[@]} scripts of ${#scripts[@]} that leave" \
	"\`f() {\` open to their end; the included file is the 100 MB main script."
echo
echo "| $(calc %.1f "$short_bytes / 1e6") MB, $(calc %.1f "$short_commands / 1e6") million one-line commands" \
	"| time (s) | time ÷ dash -n | peak memory (MB) | memory ÷ input |"
echo "|---|---:|---:|---:|---:|"
for name in dash shlink shlink-m; do
	printf '| %s | %s | %s | %s | %s |\n' "$(label_of "$name")" \
		"$(calc %.3f "${us[$name,short]} / 1e6")" "$(calc %.2f "${us[$name,short]} / ${us[dash,short]}")" \
		"$(calc %.1f "${kb[$name,short]} / 1024")" "$(calc %.2f "${kb[$name,short]} * 1024 / $short_bytes")"
done
echo
echo "| include tree (1000 files) | time (ms) | ÷ m4 |"
echo "|---|---:|---:|"
for name in m4 shlink shlink-m; do
	label=${name/-m/ -m}
	[[ $name != m4 ]] || label="m4 -P"
	printf '| %s | %s | %s |\n' "$label" "$(calc %.1f "${us[$name,tree]} / 1000")" \
		"$(calc %.2f "${us[$name,tree]} / ${us[m4,tree]}")"
done

# How much the per-byte figure of NAME in the array TABLE rises at worst from
# a smaller size to a larger one: the largest, over the sizes, of its figure
# divided by the least figure of the smaller sizes. Up to 1 when a byte costs
# no more in a larger text; fixed costs only make small texts dearer.
growth() { # table name
	local -n table=$1
	local mb
	for mb in "${sizes[@]}"; do echo "${table[$2,$mb]} ${bytes[mb]}"; done |
		awk '{ r = $1 / $2; if (NR > 1 && (NR == 2 || r / lo > worst)) worst = r / lo
			if (NR == 1 || r < lo) lo = r }
			END { printf "%.2f", worst }'
}
row() { # label normal minimized operator limit
	local met=MISSED
	awk "BEGIN { exit !($2 $4 $5 && $3 $4 $5) }" && met=met
	local op=${4/<=/≤}
	printf '| %s | %s | %s | %s %s | %s |\n' "$1" "$2" "$3" "${op/>=/≥}" "$5" "$met"
}
ratio() { calc %.2f "$1 / $2"; }
memory() { calc %.2f "${kb[$1,$2]} * 1024 / ${in_bytes[$2]}"; }
echo
echo "| target | shlink | shlink -m | target | met |"
echo "|---|---:|---:|---|---|"
for grammar in "" bash-; do
	g=${grammar:+", --bash"}
	row "time ÷ dash -n time (20 MB$g)" "$(ratio "${us[${grammar}shlink,20]}" "${us[dash,20]}")" \
		"$(ratio "${us[${grammar}shlink-m,20]}" "${us[dash,20]}")" "<=" 1
	row "instructions ÷ dash -n instructions (20 MB$g)" "$(ratio "${ir[${grammar}shlink]}" "${ir[dash]}")" \
		"$(ratio "${ir[${grammar}shlink-m]}" "${ir[dash]}")" "<" 1
	row "stretch: time ÷ dash -n time (20 MB$g)" "$(ratio "${us[${grammar}shlink,20]}" "${us[dash,20]}")" \
		"$(ratio "${us[${grammar}shlink-m,20]}" "${us[dash,20]}")" "<=" 0.5
done
row "--line-map time ÷ time (20 MB)" "$(ratio "${us[shlink-map,20]}" "${us[shlink,20]}")" \
	"$(ratio "${us[shlink-m-map,20]}" "${us[shlink-m,20]}")" "<=" 1.15
row "shfmt -mn time ÷ time (20 MB)" "$(ratio "${us[shfmt-mn,20]}" "${us[shlink,20]}")" \
	"$(ratio "${us[shfmt-mn,20]}" "${us[shlink-m,20]}")" ">=" 2
row "time per MB, worst rise from 1 to 100 MB" "$(growth us shlink)" "$(growth us shlink-m)" "<=" 1.2
row "memory per MB, worst rise from 1 to 100 MB" "$(growth kb shlink)" "$(growth kb shlink-m)" "<=" 1.2
row "peak memory ÷ input (20 MB)" "$(memory shlink 20)" "$(memory shlink-m 20)" "<=" 3
row "peak memory ÷ input (100 MB main script)" "$(memory shlink 100)" "$(memory shlink-m 100)" "<=" 3
row "peak memory ÷ input (100 MB in an included file)" "$(memory shlink include)" \
	"$(memory shlink-m include)" "<=" 3
row "peak memory ÷ input (20 MB inside one function)" "$(memory shlink function)" \
	"$(memory shlink-m function)" "<=" 3
row "peak memory ÷ input (one line, one word)" "$(memory shlink word)" "$(memory shlink-m word)" "<=" 10
row "peak memory ÷ input (one line, separate words)" "$(memory shlink words)" \
	"$(memory shlink-m words)" "<=" 10
row "peak memory ÷ input (--line-map, 20 MB)" "$(memory shlink-map 20)" "$(memory shlink-m-map 20)" "<=" 3
row "peak memory ÷ input (short commands)" "$(memory shlink short)" "$(memory shlink-m short)" "<=" 3
row "include tree time ÷ m4 time" "$(ratio "${us[shlink,tree]}" "${us[m4,tree]}")" \
	"$(ratio "${us[shlink-m,tree]}" "${us[m4,tree]}")" "<=" 1.5
row "--bash time ÷ default time (20 MB)" "$(ratio "${us[bash-shlink,20]}" "${us[shlink,20]}")" \
	"$(ratio "${us[bash-shlink-m,20]}" "${us[shlink-m,20]}")" "<=" 1.1
