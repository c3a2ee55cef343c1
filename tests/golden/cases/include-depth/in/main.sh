f() {
	%include lib.sh two.sh
	{ %include three.sh; }
}
