A=1
a() {
	:
}
test -d "$ROOT/share" && echo a
