# Succeeds for a name that is known; a here-document lists them.
known=$(cat <<'NAMES'
world
Bob
NAMES
)
case $'\n'"$known"$'\n' in
*$'\n'"$name"$'\n'*) log "known name" ;;
*) false ;;
esac
