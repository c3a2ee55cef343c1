! a | b
time c
case $1 in -h) help;; *) run "$@";; esac
f() { x; } 2>/dev/null
