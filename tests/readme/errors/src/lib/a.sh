echo a
%include b.sh
