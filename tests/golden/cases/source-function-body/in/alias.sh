h() {
	alias x=y
}
