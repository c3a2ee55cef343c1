echo main
%include lib.sh
