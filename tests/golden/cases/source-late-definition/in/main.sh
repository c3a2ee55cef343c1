. ./lib.sh
%resolve -p echo ".() { :; }"
. ./lib.sh
