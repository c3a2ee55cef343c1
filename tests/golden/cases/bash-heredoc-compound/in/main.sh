# A here-document before a compound command: each body follows the output line of its operator.
cat <<E | while read x; do echo "w $x"; done
hello
E
cat <<E | { read x; echo "b $x"; }
brace
E
cat <<E && if true; then echo if; fi
text
E
while read x; do echo "t $x"; done <<E
trail
E
{ read y; echo "g $y"; } <<E; echo after
group
E
cat <<A | (cat; cat <<B)
one
A
two
B
f() { cat; }
f <<E | case x in x) cat ;; esac
case
E
cat <<A | { cat; cat <<B; } | cat - <<C | while read -r l; do echo "[$l]"; done
one
A
two
B
three
C
cat <<E | {
multi
E
	read a
	echo "a=$a"
}
cat <<-E | if read v; then echo "v=$v"; fi; cat <<F
	tabbed
	E
same line
F
