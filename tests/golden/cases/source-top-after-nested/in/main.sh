if while false; do :; done; then :; fi
. ./lib.sh
echo after
