echo a
%include -f a.sh
