usage() {
	cat <<E
usage: $0
E
}
