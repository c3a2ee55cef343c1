. "${BASH_SOURCE%/*}"/b.sh
