%include -f lib.sh
%include lib.sh
%include lib.sh
%include -f lib.sh lib.sh
