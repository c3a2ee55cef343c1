# shells: bash
cat <<E | while read -r x; do echo "w $x"; done
hello
E
cat <<E | {
multi
E
	read -r a
	echo "a=$a"
}
