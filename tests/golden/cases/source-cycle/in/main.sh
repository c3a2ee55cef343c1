echo main
. ./a.sh
