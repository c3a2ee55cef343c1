cat <<E
doc
E
