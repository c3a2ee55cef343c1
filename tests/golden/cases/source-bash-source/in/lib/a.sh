echo a
. "${BASH_SOURCE%/*}"/b.sh
source $(dirname $BASH_SOURCE)/c.sh
. "$(dirname -- "${BASH_SOURCE}")/b.sh"
