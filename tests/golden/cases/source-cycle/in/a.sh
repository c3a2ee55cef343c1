f() {
	source ./b.sh
}
