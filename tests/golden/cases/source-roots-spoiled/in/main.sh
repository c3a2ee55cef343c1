#!/bin/sh
# What may set any variable at the top level makes unknown the roots set
# before it, -D's among them, and none set after it, until the next such command.
A=$(dirname "$0")
eval "$1"
B=$(dirname "$0")
. "$A/lib/a.sh"
. "$B/lib/b.sh"
. "$D/lib/d.sh"
read -r "$2"
. "$B/lib/b2.sh"
echo "$X"
