. ./missing.sh
%include lib.sh
echo main
