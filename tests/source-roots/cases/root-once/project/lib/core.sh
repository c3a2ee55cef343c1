HERE=${BASH_SOURCE[0]%/*}
. "$HERE/util/numbers.sh"
core() { echo "core $(twice 21)"; }
