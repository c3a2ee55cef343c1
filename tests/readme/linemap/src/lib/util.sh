# Helpers of the main script.

greet() {
	echo "Hello, ${1:-world}!"
}

tidy() {
	frobnicate --all
}
