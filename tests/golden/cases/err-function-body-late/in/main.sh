echo before
f() {
	echo one
	%include lib.sh
	echo two
	echo (
}
