#!/usr/bin/env bash
# The file that sets up the paths runs a loop over the root; another root
# comes from the environment, or else from the script's place.
. "$(dirname "$0")/../lib/setup.sh"
TOP=$(dirname "$0")
. "$TOP/../lib/a.sh"
SHARE=${SHARE_DIR:-$(dirname "$0")/../lib}
. "$SHARE/b.sh"
echo "$A $B"
