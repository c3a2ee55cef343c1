echo $((1 + 2)) $(( $(%resolve echo 3) * 2 ))
(( i += 1 ))
x=$(( (1+2) * 3 ))
y=$((echo a) | cat)
