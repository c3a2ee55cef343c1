# Messages to standard output, marked.
log() {
	printf '[log] %s\n' "$*"
}
