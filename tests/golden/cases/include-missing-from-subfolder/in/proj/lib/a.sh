echo a
%include nope.sh
