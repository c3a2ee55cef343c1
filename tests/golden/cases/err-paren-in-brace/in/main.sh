f() {
	echo $(a )) b
}
