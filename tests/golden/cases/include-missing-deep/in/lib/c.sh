f() {
	%include lib/x.sh
}
