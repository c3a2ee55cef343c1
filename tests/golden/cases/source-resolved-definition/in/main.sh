%resolve -p echo "source() { :; }"
. ./lib.sh
source ./lib.sh
