here=${BASH_SOURCE[0]}
f() {
	echo "${FUNCNAME[1]} $LINENO $LINENO"
}
echo "$0"
LINENOS=1
