f() {
	echo before
	%include lib.sh
	true && %include inner.sh
	echo after
}
f
