echo b
%include main.sh lib.sh
