echo a; < f
echo b; < g
