. lib.sh
source lib.sh
