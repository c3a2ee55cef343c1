# A body waits for the first line end of its list outside words, quotes and
# substitutions, which may hold newlines and here-documents of their own.
cat <<E && x=$(echo a; echo b) && if true; then echo "x=$x"; fi
one
E
cat <<E && y="p
q" && while false; do :; done && echo "y=$y"
two
E
cat <<E && z=$(cat <<F
inner
F
) && if true; then echo "z=$z"; fi
three
E
cat <<A && cat <<B && if true; then cat <<C; fi
a
A
b
B
c
C
cat <<E && w=`echo 1
echo 2` && while false; do :; done && echo "w=$w"
four
E
cat <<E && if true; then v=$(cat <<F
nest
F
); echo "v=$v"; fi
five
E
cat <<E - "$(cat <<F
/dev/null
F
)" && if true; then echo "after six"; fi
six
E
cat <<A; cat <<B && if true; then echo "after seven"; fi
seven a
A
seven b
B
cat <<E && for i in 1 2; do echo "i=$i"; done
eight
E
cat <<E && for i in 1 2; do cat <<F; done
nine
E
in loop
F
