echo a
cat <<E
body
E
echo b
