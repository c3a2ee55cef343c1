echo "a  b"   'c  d'  e\ f
echo "x $(echo  "y  z")" '$(not a sub)' "\"$(q)"
ls 2>&1 >&2 a>&b <&0
echo "it's" 'say "hi"' a"b c"d
echo x >| f
