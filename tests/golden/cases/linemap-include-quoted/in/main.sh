v=$(%include -d inc.sh)
echo "$v"
