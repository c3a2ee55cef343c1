f() {
	. ./lib.sh
}
x=$(. ./lib.sh)
. ./lib.sh || exit 1
. ./lib.sh | cat
. ./lib.sh &
if true; then . ./lib.sh; fi
case $1 in
a) . ./lib.sh ;;
esac
