# greet NAME... prints one greeting per name; options are refused.
greet() {
	for name in "$@"; do
		case $name in
			-*) echo "unknown option: $name" >&2; return 1 ;;
			*) echo "Hello, $name!" ;;
		esac
	done
}
