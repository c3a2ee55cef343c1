. ./lib.sh
source ./lib.sh || exit 1
