echo a
%include lib/bad.sh
