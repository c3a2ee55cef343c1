x=$(date)y
echo "$(a | b)" $(c; d)
echo $() $((1+2))
