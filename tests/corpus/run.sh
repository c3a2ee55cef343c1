#!/usr/bin/env bash
# Corpus check: links the shell scripts of a set of Debian packages (listed in
# `packages` beside this script) in both modes, in the default grammar and with
# --bash, and fails when any of them comes out meaning something else, as judged by shfmt (see compare.py). Needs
# apt-get, dpkg-deb, shfmt and python3; the packages are only downloaded and
# unpacked, not installed.
#
#   run.sh SHLINK
set -euo pipefail
(( $# == 1 )) || { echo "usage: $0 SHLINK" >&2; exit 2; }
shlink=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bash "$here/unpack.sh" "$tmp"
status=0
(cd "$tmp" && python3 "$here/compare.py" "$shlink" tree) || status=1
(cd "$tmp" && python3 "$here/compare.py" "$shlink" tree --bash) || status=1
exit "$status"
