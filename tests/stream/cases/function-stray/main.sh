f() {
	echo one )
}
