echo main
%include util.sh
