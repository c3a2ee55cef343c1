source() { echo "own source $1"; }
