if a; then b; elif c; then d; else e; fi > out
while read x; do echo "$x"; done < f
for i in 1 2; do
	echo $i
done
f() { if x; then y; fi; }
function g { echo b; } >/dev/null
function h {
	echo c
}
if
	a
	b
then
	while c; do for j in 1; do until d; do :; done; done; done 2>&1 | cat
fi
if a; b; then c; fi
cat <<E && if read v; then cat <<F; fi
one
E
two
F
cat <<E && for k in a b; do echo "$k"; done
three
E
v=$(if a; then select s in x y; do break; done; fi)
for ((n = 0; n < 2; n++)) { echo "$n"; }
k() while false; do :; done
a && while b; do c; done || d
if a; then case $1 in x) y ;; esac; fi
if true; then %resolve true; fi
