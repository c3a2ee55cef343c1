finish() { echo "done"; return "$1"; }
