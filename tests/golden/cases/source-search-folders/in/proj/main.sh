. lib/a.sh
. ./helper.sh
. ./missing.sh
