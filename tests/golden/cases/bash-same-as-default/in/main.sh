if a; then b; elif c; then d; else e; fi > out
while read x; do echo "$x"; done < f
for i in 1 2; do
	echo $i
done
! a | b
time c
case $1 in -h) help;; *) run "$@";; esac
f() { if x; then y; fi; }
function g { echo b; } >/dev/null
function h {
	echo c
}
