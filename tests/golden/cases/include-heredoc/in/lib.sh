cat <<E
body
E
