echo main
f() {
	. ./lib.sh
}
