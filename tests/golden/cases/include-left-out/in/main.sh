# A file included already is left out; where its text was wanted as a value,
# a warning names the include that took it.
D=$(%include -d usage.txt)
E=$(%include -d usage.txt)
F=$(%include -s ./usage.txt)
%include -s usage.txt
G=$(%include -r usage.txt)
H=$(%include -df usage.txt)
%include lib.sh
%include lib.sh
M=$(%include -d data.txt)
I=$(%include main.sh)
