#!/bin/sh
echo start
f() {
	echo one
	cat <<A; cat <<B
a body
A
b body
B
	g() { echo inner; } | cat
	# a comment

	x=1 y=2; echo "$x" &
	h() {
		echo deeper
	}
	cat <<'C'
c
C
}
k() { cat <<D; }
d
D
f | tr a-z A-Z
m() { :; } >/dev/null 2>&1 && echo and
n() { echo n; } &
q() {
	echo q
}; < /dev/null
r() { echo r; } <<E
e
E
echo end
s() { echo last; }
t() { echo t; } &
>/dev/null echo after
u()
{
	echo u
} 2>&1 | cat | cat || echo or
v() { w() { x() { echo three; }; }; }
y() {
	for i in a b; do echo "$i"; done
	case $1 in
	a) echo a ;;
	*) echo other ;;
	esac
	echo "$(echo sub)" `echo back`
} # a comment
z() { echo z; }; < /dev/null
