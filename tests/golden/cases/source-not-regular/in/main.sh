. /dev/stdin
. /dev/fd/0
. ./input.sh
. /dev/null
