. ./lib.sh
. ./trap.sh
. ./lib.sh
