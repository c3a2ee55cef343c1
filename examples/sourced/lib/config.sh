name=${1:-world}
name=$(trim "$name")
