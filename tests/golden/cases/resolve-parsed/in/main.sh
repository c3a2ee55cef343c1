g() {
	%resolve -p cat gen.txt
}
