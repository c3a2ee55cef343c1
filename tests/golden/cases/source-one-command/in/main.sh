. ./one.sh || exit 1
. ./single.sh | cat
