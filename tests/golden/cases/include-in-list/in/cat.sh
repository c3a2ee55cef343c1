cat
echo b
