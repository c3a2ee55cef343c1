x=$(%include -s data.txt)
y=$(%include -df data.txt)
z=$(%include -f -s -d data.txt)
