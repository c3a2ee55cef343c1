# Compounds of reserved words nested, with here-documents in their conditions
# and bodies, redirections after "done" and "fi", in substitutions and in functions.
n=0
while [ "$n" -lt 2 ]; do
	if [ "$n" = 0 ]; then echo zero; elif [ "$n" = 1 ]; then
		for w in a b; do until true; do :; done; echo "$n$w"; done
	else echo never; fi
	n=$((n + 1))
done >out 2>&1
cat out
if read -r l <<E; then cat <<F; else echo no; fi
cond
E
body $l
F
cat <<E && for k in x y; do echo "k=$k"; done
before for
E
while read -r a; do echo "read $a"; done <<E
one
two
E
v=$(for i in 1 2; do if [ "$i" = 2 ]; then echo "in $i"; fi; done)
echo "$v"
f() { while :; do case $1 in a) echo "f $1"; break ;; esac; done; }
f a
if
	true
	false
then echo wrong; else echo right; fi | tr a-z A-Z
echo start && while false; do :; done || echo unreached
if true; then echo to-file; fi >g; cat g
