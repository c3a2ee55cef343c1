#!/bin/bash
# Runs as it is (bash main.sh NAME) and links into one script with
# shlink --bash --inline-source main.sh
. "$(dirname "$0")"/lib/log.sh
source "$(dirname "${BASH_SOURCE[0]}")"/lib/greet.sh

main() {
	source "$(dirname "$0")/lib/config.sh"
	log "starting for $name"
	greet "$name" | tr '[:lower:]' '[:upper:]'
	local count
	count=$(. "$(dirname "$0")"/lib/count.sh)
	log "$count letters"
	if ! . "$(dirname "$0")"/lib/check.sh; then
		log "no check for $name"
	fi
	. "$(dirname "$0")"/lib/check.sh || log "check failed again"
}

main "$@"
