#!/usr/bin/env bash
# Downloads the Debian packages named in `packages` beside this script (without
# installing them) into DIR/debs and unpacks their files, with the maintainer
# scripts of each under DEBIAN/PACKAGE/, into DIR/tree. Used by the corpus
# check and by the benchmark.
#
#   unpack.sh DIR
set -euo pipefail
(( $# == 1 )) || { echo "usage: $0 DIR" >&2; exit 2; }
dir=$1
mapfile -t packages < <(grep -v '^#' "$(dirname "$0")/packages")

mkdir -p "$dir/debs"
chmod 755 "$dir" "$dir/debs"  # apt-get download may fetch as an unprivileged user
if ! (cd "$dir/debs" && apt-get download -q "${packages[@]}") >"$dir/download.log" 2>&1; then
	cat "$dir/download.log" >&2
	exit 1
fi
rm -rf "$dir/tree"
for deb in "$dir"/debs/*.deb; do
	name=$(basename "$deb"); name=${name%%_*}
	dpkg-deb -x "$deb" "$dir/tree"
	mkdir -p "$dir/tree/DEBIAN/$name"
	dpkg-deb -e "$deb" "$dir/tree/DEBIAN/$name"
done
