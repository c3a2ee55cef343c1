g() { return 3; }
[ -z "$x" ] && [[ -z $x ]] && echo functions
