g() {
	:
}; return 1
