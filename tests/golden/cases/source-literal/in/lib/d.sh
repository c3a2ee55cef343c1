d() {
	echo d
}
