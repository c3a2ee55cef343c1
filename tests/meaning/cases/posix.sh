greet() { echo "hello $1"; }
greet world
for w in a b; do echo "$w"; done
x=$(echo sub) && echo "$x"
case x in x) echo case ;; esac
{ echo group; } > g; cat g
( exit 3 ); echo "status $?"
cat <<EOF
body $x
EOF
exit 4
