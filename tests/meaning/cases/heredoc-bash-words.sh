# shells: bash
# Bash words that hold newlines before the compound that follows a body.
cat <<E && diff <(echo a
echo b) <(printf 'a\nb\n') && if true; then echo same; fi
one
E
cat <<E && x=$'p
q' && [[ $x == p* ]] && for ((i = 0; i < 2; i++)); do echo "i=$i"; done
two
E
cat <<E && a=(1 "2
3") && while false; do :; done && echo "${a[1]}"
three
E
cat <<E && function f { echo "f $1"; } && f x
four
E
cat <<E | y=$(cat <<F | tr a-z A-Z
inner
F
) && if true; then echo "y=$y"; fi
five
E
cat <<E && cat <(cat <<F
in proc
F
) && if true; then echo "after six"; fi
six
E
