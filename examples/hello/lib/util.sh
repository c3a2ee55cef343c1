# underline TEXT prints as many '=' as TEXT has characters.
underline() {
	printf '%s\n' "$1" | sed 's/./=/g'
}
