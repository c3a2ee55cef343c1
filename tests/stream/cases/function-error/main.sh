echo before
f() {
	echo one
	echo two
	echo (
	echo three
}
