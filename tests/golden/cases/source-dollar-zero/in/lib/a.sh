. "$(dirname "$0")"/lib/b.sh
. "${0%/*}/lib/c.sh"
. ${0%/*}/lib/b.sh
. "`dirname "$0"`"/lib/c.sh
