echo $'it\'s a;   b'
echo "$'" x
