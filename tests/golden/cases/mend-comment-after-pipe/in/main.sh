echo hi | # don't
cat
echo 'a;   b'
echo a && # c
echo b
