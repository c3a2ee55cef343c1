cat <<E "$x"
'$0' is read here
E
: done
