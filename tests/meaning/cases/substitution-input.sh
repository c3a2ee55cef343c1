# shells: bash
echo data >f
x=$(echo a; < f)
echo "[$x]"
