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
cat <<E; case x in (y) ;; x)
body of a quote ' before the pattern's line
E
echo after-pattern;; esac
