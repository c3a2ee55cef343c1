#!/bin/sh
# Greets everyone named on the command line, in alphabetical order.
# Link it with: shlink examples/hello/main.sh

greet() {
	for name in "$@"; do
		case $name in
			-*) echo "unknown option: $name" >&2; return 1 ;;
			*) echo "Hello, $name!" ;;
		esac
	done
}

[ $# -gt 0 ] || set -- world
greet "$@" | sort
