function greet {
	echo hi
}
greet
