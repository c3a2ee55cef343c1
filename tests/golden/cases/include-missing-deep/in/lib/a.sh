echo a
%include lib/b.sh
