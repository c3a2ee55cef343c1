x=$(echo a; < f)
y=$(echo b
< f)
