# A body before a group, a subshell or a function waits for the line end that
# opens it.
cat <<E | { read -r v; echo "v=$v"; }
one
E
cat <<E && (echo sub) && w=`echo 1
echo 2` && { echo "w=$w"; }
two
E
cat <<E && g() { echo g; } && g
three
E
cat <<A | while read -r l; do cat <<B; echo "l=$l"; done
a
A
b
B
cat <<E && case x in x) echo "case";; esac
four
E
