echo before
%include lib.sh
echo after
