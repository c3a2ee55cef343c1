#!/usr/bin/env bash
# Collects real shell scripts from Debian packages: downloads the packages
# (without installing them), unpacks their files and maintainer scripts into
# DIR/tree, and lists in DIR/accepted the scripts that every benchmarked tool
# parses: `dash -n`, `shfmt -ln bash` and `shlink -C` in both modes. Scripts
# that name a linker command are left out, since linking would run them.
#
#   corpus.sh SHLINK DIR
set -euo pipefail
(( $# == 2 )) || { echo "usage: $0 SHLINK DIR" >&2; exit 2; }
shlink=$1 dir=$2

# Packages that ship many POSIX and bash scripts.
packages=(apt ca-certificates console-setup cryptsetup-initramfs debconf
	debianutils debootstrap devscripts dh-autoreconf dkms dracut-core gettext-base
	grub-common ifupdown init-system-helpers initramfs-tools initramfs-tools-core
	kbd keyboard-configuration libtool live-build lvm2 man-db mdadm open-iscsi
	os-prober quilt sysvinit-utils ucf udev x11-common xdg-utils xinit)

mkdir -p "$dir/debs"
chmod 755 "$dir" "$dir/debs"  # apt-get download may fetch as an unprivileged user
(cd "$dir/debs" && apt-get download -q "${packages[@]}" >/dev/null 2>&1)
rm -rf "$dir/tree"
for deb in "$dir"/debs/*.deb; do
	name=$(basename "$deb")
	dpkg-deb -x "$deb" "$dir/tree"
	mkdir -p "$dir/tree/DEBIAN/${name%%_*}"
	dpkg-deb -e "$deb" "$dir/tree/DEBIAN/${name%%_*}"
done

accepts() { # file
	dash -n "$1" 2>/dev/null &&
		shfmt -ln bash "$1" >/dev/null 2>&1 &&
		! grep -q '%include\|%resolve' "$1" &&
		timeout 10 "$shlink" -C "$1" >/dev/null 2>&1 &&
		timeout 10 "$shlink" -C -m "$1" >/dev/null 2>&1
}

: >"$dir/accepted"
find "$dir/tree" -type f -size -2M -print0 | sort -z |
	while IFS= read -r -d '' file; do
		head -n 1 "$file" | grep -qE '^#! ?(/usr)?/bin/(env )?(sh|dash|bash)( |$)' || continue
		! accepts "$file" || printf '%s\n' "$file" >>"$dir/accepted"
	done
