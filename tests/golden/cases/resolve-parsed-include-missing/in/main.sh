echo a
x=$( %resolve -p echo "%include nope.sh")
