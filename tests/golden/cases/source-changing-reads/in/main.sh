echo "$0 $LINENO"
. ./lib.sh
. ./lib.sh
. ./doc.sh
