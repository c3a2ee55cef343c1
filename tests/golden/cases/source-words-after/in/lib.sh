echo "lib: $# ${1:+operand}"
read -r line && echo "read $line"
