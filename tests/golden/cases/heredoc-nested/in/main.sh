f() {
	cat <<EOF
	in function $1
EOF
}
x=$(cat <<EOF
in substitution
EOF
)
case $1 in
a)
	cat <<EOF
in case
EOF
	;;
esac
( cat <<EOF
in subshell
EOF
)
{ cat <<EOF; } >&2
in brace, body after the group's line
EOF
