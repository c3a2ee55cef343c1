echo a
%include main.sh
%include lib.sh
