# A list run in the background with a here-document, joined by ';' to the list
# before it in a substitution: bash writes the substitution again before it
# runs it, and without the ';' puts the body before the '&'.
x=$(echo a; cat <<E &
b
E
wait)
echo "x=$x"
