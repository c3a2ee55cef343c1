%include lib.sh
%include -f lib.sh
x=$(%include -s data.txt)
%include -r raw.sh
. ./src.sh
. ./src.sh
