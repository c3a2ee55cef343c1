. "${BASH_SOURCE%/*}/../lib2/words.sh"
greet() { printf '%s, %s\n' "$(hello_word)" "$1"; }
