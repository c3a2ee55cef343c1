echo a >| f
echo b>|f   &>/dev/null
