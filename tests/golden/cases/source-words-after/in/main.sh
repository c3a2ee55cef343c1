. ./lib.sh <(echo a)
. ./lib.sh >(cat)
. ./lib.sh 0<(echo a)
. ./lib.sh < <(echo from-substitution)
