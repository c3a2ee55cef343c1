. "${BASH_SOURCE%/*}/y.bash"
x_main() { echo "x: $*"; y_status; }
