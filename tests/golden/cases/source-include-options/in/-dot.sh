.() { echo "own dot $1"; }
