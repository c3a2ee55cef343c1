echo a
%include -r raw.txt
%include -r -s -f raw.txt
echo b
