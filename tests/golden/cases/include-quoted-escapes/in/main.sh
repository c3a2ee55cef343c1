# A data file stays data: -s and -d make it one word, whatever it holds.
s=$(%include -s data.txt)
d=$(%include -df data.txt)
