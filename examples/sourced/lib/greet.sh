# A greeting; its helpers sit beside it.
source "${BASH_SOURCE%/*}"/words.sh

greet() {
	echo "hello, $(trim "$1")!"
}
