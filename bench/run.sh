#!/usr/bin/env bash
# Benchmark: shlink (also with --line-map and --bash) against dash -n, bash -n,
# shfmt, shfmt -mn and cat on one large text made of real Debian shell
# scripts, at 1, 5, 20 and 100 MB; on 100 MB of short commands; and against m4
# on an include tree of 1000 small files. Prints Markdown tables with the
# figures, their ratios and the targets.
#
#   bench/run.sh [SHLINK]
#
# Without SHLINK it builds one in build-bench/, with the default build type.
# Needs dash, shfmt, m4, GNU time, apt-get and dpkg-deb; as root it installs
# what is missing. Takes about ten minutes and a few GB of memory.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")

missing=()
for tool in dash:dash shfmt:shfmt m4:m4 /usr/bin/time:time dpkg-deb:dpkg; do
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
else
	cmake -S "$repo" -B "$repo/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DBUILD_TESTING=OFF >/dev/null
	cmake --build "$repo/build-bench" --target shlink >/dev/null
	shlink=$repo/build-bench/shlink
	origin="shlink built from commit $(git -C "$repo" rev-parse --short HEAD)"
	git -C "$repo" diff --quiet HEAD || origin+=" with uncommitted changes"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$here/corpus.sh" "$shlink" "$work/corpus"
mapfile -t scripts <"$work/corpus/accepted"
((${#scripts[@]})) || { echo "run.sh: no script accepted" >&2; exit 1; }

# Writes whole scripts, each followed by a newline, cycling through the
# accepted ones until the text holds at least BYTES bytes.
make_input() { # bytes out
	local size=0 i=0 f
	if [[ ! -f $work/cycle.sh ]]; then
		for f in "${scripts[@]}"; do cat "$f"; echo; done >"$work/cycle.sh"
	fi
	local cycle
	cycle=$(stat -c %s "$work/cycle.sh")
	: >"$2"
	while ((size + cycle <= $1)); do
		cat "$work/cycle.sh" >>"$2"
		size=$((size + cycle))
	done
	while ((size < $1)); do
		f=${scripts[i++]}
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

peak_kb() { # cmd...
	/usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1 </dev/null ||
		{ echo "run.sh: failed: $*" >&2; return 1; }
	cat "$work/peak"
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
	shlink-m-map) cmd=("$shlink" -C -m --line-map "$work/out.map") ;;
	bash-shlink) cmd=("$shlink" -C --bash) ;;
	bash-shlink-m) cmd=("$shlink" -C -m --bash) ;;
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

load_start=$(cut -d' ' -f1 /proc/loadavg)
declare -A us kb
declare -a bytes
sizes=(1 5 20 100)
for mb in "${sizes[@]}"; do
	input=$work/in-$mb.sh
	make_input $((mb * 1000000)) "$input"
	bytes[mb]=$(stat -c %s "$input")
	names=(shlink shlink-m)
	((mb != 20)) || names=(cat dash bash shfmt shfmt-mn shlink shlink-m shlink-map shlink-m-map
		bash-shlink bash-shlink-m)
	time_rounds 5 "$mb" "$input" "${names[@]}"
	for name in "${names[@]}"; do
		command_of "$name"
		kb[$name,$mb]=$(peak_kb "${cmd[@]}" "$input")
	done
	rm "$input"
done

# Millions of one-line commands: the cost of each command, apart from the
# size of the text.
input=$work/short.sh
make_short_commands 100000000 "$input"
short_bytes=$(stat -c %s "$input")
short_commands=$(wc -l <"$input")
time_rounds 1 short "$input" dash shlink shlink-m
for name in dash shlink shlink-m; do
	command_of "$name"
	kb[$name,short]=$(peak_kb "${cmd[@]}" "$input")
done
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
	"the best of 5 rounds that run each tool in turn (11 for the tree, 1 for the short commands);" \
	"memory is peak RSS."
echo
echo "| 20 MB | time (s) | MB/s | time ÷ dash -n | peak memory (MB) | memory ÷ input |"
echo "|---|---:|---:|---:|---:|---:|"
for name in cat dash bash shfmt shfmt-mn shlink shlink-m shlink-map shlink-m-map bash-shlink bash-shlink-m; do
	t=${us[$name,20]} m=${kb[$name,20]}
	printf '| %s | %s | %s | %s | %s | %s |\n' "$(label_of "$name")" \
		"$(calc %.3f "$t / 1e6")" "$(calc %.1f "${bytes[20]} / $t")" \
		"$(calc %.2f "$t / ${us[dash,20]}")" "$(calc %.1f "$m / 1024")" \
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
echo
echo "| target | shlink | shlink -m | target | met |"
echo "|---|---:|---:|---|---|"
row "time ÷ dash -n time (20 MB)" "$(calc %.2f "${us[shlink,20]} / ${us[dash,20]}")" \
	"$(calc %.2f "${us[shlink-m,20]} / ${us[dash,20]}")" "<=" 1
row "shfmt -mn time ÷ time (20 MB)" "$(calc %.2f "${us[shfmt-mn,20]} / ${us[shlink,20]}")" \
	"$(calc %.2f "${us[shfmt-mn,20]} / ${us[shlink-m,20]}")" ">=" 2
row "time per MB, worst rise from 1 to 100 MB" "$(growth us shlink)" "$(growth us shlink-m)" "<=" 1.2
row "memory per MB, worst rise from 1 to 100 MB" "$(growth kb shlink)" "$(growth kb shlink-m)" "<=" 1.2
row "peak memory ÷ input (20 MB)" "$(calc %.2f "${kb[shlink,20]} * 1024 / ${bytes[20]}")" \
	"$(calc %.2f "${kb[shlink-m,20]} * 1024 / ${bytes[20]}")" "<=" 3
row "peak memory ÷ input (short commands)" "$(calc %.2f "${kb[shlink,short]} * 1024 / $short_bytes")" \
	"$(calc %.2f "${kb[shlink-m,short]} * 1024 / $short_bytes")" "<=" 3
row "include tree time ÷ m4 time" "$(calc %.2f "${us[shlink,tree]} / ${us[m4,tree]}")" \
	"$(calc %.2f "${us[shlink-m,tree]} / ${us[m4,tree]}")" "<=" 1.5
row "--bash time ÷ default time (20 MB)" "$(calc %.2f "${us[bash-shlink,20]} / ${us[shlink,20]}")" \
	"$(calc %.2f "${us[bash-shlink-m,20]} / ${us[shlink-m,20]}")" "<=" 1.1
