#!/bin/sh
# Greets everyone named on the command line, in alphabetical order.
# Link it with: shlink examples/hello/main.sh

%include lib/*.sh

version=$(%resolve cat VERSION)
banner "hello $version"
[ $# -gt 0 ] || set -- world
greet "$@" | sort
