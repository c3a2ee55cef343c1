#!/usr/bin/env bash
# Corpus check: links the shell scripts of a set of Debian packages in both
# modes and fails when any of them comes out meaning something else, as judged
# by shfmt (see compare.py beside this script). Needs apt-get, dpkg-deb,
# shfmt and python3; the packages are only downloaded and unpacked, not
# installed.
#
#   run.sh SHLINK
set -euo pipefail
(( $# == 1 )) || { echo "usage: $0 SHLINK" >&2; exit 2; }
shlink=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

# Packages that ship many POSIX and bash scripts.
packages=(console-setup debootstrap devscripts dracut-core grub-common ifupdown
	initramfs-tools initramfs-tools-core live-build os-prober xdg-utils)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! (cd "$tmp" && apt-get download -q "${packages[@]}") >"$tmp/download.log" 2>&1; then
	cat "$tmp/download.log" >&2
	exit 1
fi
for deb in "$tmp"/*.deb; do
	name=$(basename "$deb"); name=${name%%_*}
	dpkg-deb -x "$deb" "$tmp/tree"
	mkdir -p "$tmp/tree/DEBIAN/$name"
	dpkg-deb -e "$deb" "$tmp/tree/DEBIAN/$name"
done
(cd "$tmp" && python3 "$here/compare.py" "$shlink" tree)
