f() {
	echo one
	g() {
		echo two
	}
