L=$(%include -d data.txt)
lib=1
