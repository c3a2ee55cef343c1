if [ -n "$x" ]; then
  echo yes
else echo no; fi
while read -r l; do echo "$l"; done < f
for i in 1 2; do :; done
f() {
  if a; then b; fi
}
