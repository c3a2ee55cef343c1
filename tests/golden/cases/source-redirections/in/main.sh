. ./lib.sh > /dev/null 2>&1
. ./lib.sh 2>/dev/null || echo failed
. ./lib.sh <<E
input
E
. ./empty.sh >&2
. ./lib.sh x >/dev/null
