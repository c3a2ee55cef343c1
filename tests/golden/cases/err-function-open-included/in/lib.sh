g() { echo g; }
f() {
	echo one
	g
