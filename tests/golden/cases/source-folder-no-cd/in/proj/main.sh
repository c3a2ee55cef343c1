. "$(dirname "$0")/lib/a.sh"
