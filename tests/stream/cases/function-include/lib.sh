lib() {
	echo lib
	%include inner.sh
} | cat
