. ./lib.sh
source ./lib.sh
. ./defs.sh
source ./lib.sh
