false
. ./comments.sh
echo "top $?"
f() {
	false
	. ./empty.sh
	echo "function $?"
}
f
false
. ./comments.sh >/dev/null
echo "redirected $?"
false
if true; then . ./empty.sh; fi
echo "then $?"
