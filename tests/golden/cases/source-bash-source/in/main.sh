source "$(dirname "${BASH_SOURCE[0]}")"/lib/a.sh
