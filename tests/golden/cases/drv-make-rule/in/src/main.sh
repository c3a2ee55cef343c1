%include lib/a.sh
%include util.sh
%resolve -p cat more.txt
