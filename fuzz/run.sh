#!/usr/bin/env bash
# Runs the fuzz target for a bounded time, seeded with the committed corpus and
# the inputs of the golden cases; new inputs it finds go to a scratch copy.
#
#   fuzz/run.sh FUZZ_TARGET SECONDS [JOBS] [ARTIFACT-DIR]
#
# A finding (crash-*, timeout-*, leak-*) is written to ARTIFACT-DIR (default: a
# temporary folder that is kept and named when the run fails); the status is
# libFuzzer's, 0 when nothing was found.
set -u
if (( $# < 2 )); then
	echo "usage: $0 FUZZ_TARGET SECONDS [JOBS] [ARTIFACT-DIR]" >&2
	exit 2
fi
bin=$(realpath "$1") secs=$2 jobs=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
artifacts=${4:-$work/artifacts}
corpus=${FUZZ_CORPUS:-$work/corpus}  # FUZZ_CORPUS keeps what the run adds
mkdir -p "$corpus" "$artifacts"

cp "$here"/corpus/* "$corpus/" 2>/dev/null
n=0
while IFS= read -r -d '' f; do
	cp "$f" "$corpus/golden-$((n += 1))"
done < <(find "$here/../tests/golden/cases" -path '*/in/*' -type f -print0)

flags=(-max_total_time="$secs" -max_len=4096 -timeout=10 -rss_limit_mb=2048
	-dict="$here/shell.dict" -artifact_prefix="$artifacts/" -print_final_stats=1)
(( jobs > 1 )) && flags+=(-fork="$jobs" -ignore_crashes=1)
"$bin" "${flags[@]}" "$corpus"
status=$?
found=$(ls "$artifacts" | wc -l)
if (( status != 0 || found > 0 )); then
	echo "fuzz: $found findings in $artifacts, such as:"
	ls "$artifacts" | head -5
	(( status != 0 )) || status=1
	rm -rf "$work/corpus"
else
	echo "fuzz: no finding in ${secs} s"
	rm -rf "$work"
fi
exit "$status"
