. ./lib.sh one two
. "$LIB"
. ~/lib.sh
. ./lib*.sh
. ./missing.sh
. ./guard.sh
. ./sourced.sh
. -- ./lib.sh
. ./dir
.
