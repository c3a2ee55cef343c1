if true; then
	. ./alias.sh
fi
. ./shopt.sh || exit 1
{ . ./alias.sh; }
f() {
	. ./shopt.sh
}
f
while false; do
	. ./set.sh
done
{ . ./glob.sh; }
. ./set.sh
. ./alias.sh
