%include lib.sh
echo next
v=$(%include_s -f lib.sh)
