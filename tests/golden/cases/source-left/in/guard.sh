f() {
	return 1
}
[ -n "$G" ] && return
G=1
