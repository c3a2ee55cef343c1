echo a
%include lib.sh
